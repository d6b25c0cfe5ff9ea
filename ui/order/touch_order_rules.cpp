/*
 * Turns orders, rows and mail reads into the texts, colours and layout choices of the touch views.
 * The functions keep no state between calls, and only applyRowEditor writes to what it is given.
 * Optional parts of a text are gathered in a list and then joined, so a missing customer code or
 * order number leaves no separator behind. Phone and tablet wording differ through a TouchLayout
 * parameter or through separate functions.
 */
#include "ui/order/touch_order_rules.h"

#include "app/storage/counts.h"
#include "app/storage/translation.h"
#include "engine/row.h"
#include "ui/common/short_texts.h"
#include "ui/order/desk_row_commands.h"

#include <algorithm>

namespace ui {

using app::i18n::tr;
using app::i18n::trf;

namespace {

constexpr qsizetype phoneMissLines = 3;
constexpr qsizetype tabletMissLines = 2;

QString joined(const QStringList &parts)
{
    return parts.join(QStringLiteral(" · "));
}

}  // namespace

// The pane goes before a one-line bar. With content 600, barTwoLines 400 and barOneLine 700, a
// view of 1000 leaves 1000 - 334 = 666 beside the pane: enough for the card, so the pane shows,
// but the bar takes two lines. A view of 900 would leave 566, so the pane goes and the full 900
// fits the bar on one line.
TabletFit tabletFit(int viewWidth, bool paneWanted, const TabletCardNeeds &needs)
{
    const int paneTakes = tabletMailPaneGap + tabletMailPaneWidth;
    const int cardAtLeast = std::max(needs.content, needs.barTwoLines);
    const bool pane = paneWanted && viewWidth - paneTakes >= cardAtLeast;
    const int card = pane ? viewWidth - paneTakes : viewWidth;
    return {pane, card >= needs.barOneLine};
}

bool countedInBoxes(const engine::Row &row)
{
    return row.unit == engine::unitBoxes;
}

RowCardTexts rowCardTexts(const engine::Row &row)
{
    // The box shows the counted unit and the details the other one. With 4 boxes, 48 pieces and 12
    // per box, a row in boxes reads 4 "κιβ." and "48 τεμ · 12/κιβ" after its code; a row in pieces
    // reads 48 "τεμ." and "4 κιβ · 12/κιβ".
    const bool boxes = countedInBoxes(row);
    RowCardTexts texts;
    texts.number = fmt(boxes ? row.boxes : row.pieces);
    texts.numberUnit = tr(boxes ? QStringLiteral("κιβ.") : QStringLiteral("τεμ."));
    texts.name = row.name;
    if (row.score < engine::sureScore)
        texts.checkPill = trf(QStringLiteral("έλεγχος {0}%"), row.score);
    QStringList details{row.code};
    details << (boxes ? trf(QStringLiteral("{0} τεμ"), fmt(row.pieces))
                      : trf(QStringLiteral("{0} κιβ"), fmt(row.boxes)));
    // An item with zero pieces per box gets no such part.
    if (row.piecesPerBox)
        details << trf(QStringLiteral("{0}/κιβ"), fmt(row.piecesPerBox));
    texts.details = joined(details);
    if (!row.src.isEmpty())
        texts.source = u'«' + row.src + u'»';
    return texts;
}

// Uses the same threshold as the check pill in rowCardTexts, so the pill and the colours agree.
// The reference points into the app's colours, not into the row.
const CardColors &rowCardColors(const engine::Row &row, Brightness brightness)
{
    const AppColors &colors = appColors(brightness);
    return row.score < engine::sureScore ? colors.rowToCheckCard : colors.rowCard;
}

int sureRows(const QList<engine::Row> &rows)
{
    return int(
        std::count_if(rows.begin(), rows.end(), [](const engine::Row &row) { return row.score >= engine::sureScore; }));
}

QString sureText(int sure)
{
    return trf(QStringLiteral("{0} σίγουρα"), sure);
}

QString checkText(int toCheck, TouchLayout layout)
{
    if (layout == TouchLayout::tablet)
        return trf(QStringLiteral("{0} έλεγχος"), toCheck);
    return rowsToCheckText(toCheck);
}

QString phoneTitle(const app::Order &order)
{
    return order.customer && !order.customer->name.isEmpty() ? order.customer->name : order.read.fromName;
}

QString phoneSubtitle(const app::Order &order)
{
    QStringList parts;
    if (order.customer && !order.customer->code.isEmpty())
        parts << order.customer->code;
    if (!order.orderNo.isEmpty())
        parts << trf(QStringLiteral("Αρ. {0}"), order.orderNo);
    parts << order.read.subject;
    return joined(parts);
}

QString tabletSubtitle(const app::Order &order, const QString &timeAgoText)
{
    QStringList parts;
    if (order.customer && !order.customer->code.isEmpty())
        parts << order.customer->code;
    if (!order.orderNo.isEmpty())
        parts << trf(QStringLiteral("Αρ. {0}"), order.orderNo);
    parts << timeAgoText;
    return joined(parts);
}

// Unlike phoneTitle, this has no fallback to the sender: without a customer it asks for one.
QString customerTitle(const app::Order &order)
{
    return order.customer ? order.customer->name : tr(QStringLiteral("Διαλέξτε πελάτη"));
}

QString customerSubtitle(const app::Order &order, TouchLayout layout)
{
    const QString known =
        tr(order.customerSure ? QStringLiteral("γνωστός πελάτης") : QStringLiteral("πατήστε για επιβεβαίωση"));
    if (layout == TouchLayout::tablet)
        return known;
    QStringList parts;
    if (order.customer && !order.customer->code.isEmpty())
        parts << trf(QStringLiteral("Κωδ. {0}"), order.customer->code);
    parts << known;
    if (!order.orderNo.isEmpty())
        parts << trf(QStringLiteral("Αρ. {0}"), order.orderNo);
    return joined(parts);
}

QString missTitle(qsizetype missed)
{
    return app::i18n::trCount(missed, QStringLiteral("{0} γραμμή του email δεν πέρασε"),
                              QStringLiteral("{0} γραμμές του email δεν πέρασαν"));
}

QString missSubtitle(const QStringList &missed, TouchLayout layout)
{
    const bool phone = layout == TouchLayout::phone;
    QStringList quoted;
    // The minimum keeps first() within the list, which may be shorter than the limit. Of five
    // missed lines the phone quotes three and the tablet two, while missTitle still counts five.
    for (const QString &line : missed.first(std::min(missed.size(), phone ? phoneMissLines : tabletMissLines)))
        quoted << u'«' + line + u'»';
    return quoted.join(phone ? QStringLiteral("\n") : QStringLiteral("  "));
}

QString mailSheetHeader(const mail::MailRead &read)
{
    // The sender line is dropped when both name and address are empty, and the angle brackets come
    // only with an address.
    QStringList lines;
    if (!read.fromName.isEmpty() || !read.fromEmail.isEmpty())
        lines << trf(QStringLiteral("Από: {0}{1}"), read.fromName,
                     read.fromEmail.isEmpty() ? QString() : QStringLiteral(" <") + read.fromEmail + u'>');
    lines << trf(QStringLiteral("Θέμα: {0}"), read.subject);
    return lines.join(u'\n');
}

QString mailSheetLegend()
{
    return tr(QStringLiteral("πράσινο: είδος · κίτρινο: έλεγχος · κόκκινο: δεν βρέθηκε"));
}

// The changed flag is left at its default, false.
RowEditorState rowEditorState(const engine::Row &row)
{
    return {row.qty, row.unit, row.code, row.name};
}

// A quantity that quantityAnswer does not accept empties the row's quantity. The changed flag is
// not consulted: confirming the item as it was also raises the score to 100 and marks the row as a
// correction.
void applyRowEditor(engine::Row &row, const RowEditorState &editor, RowEditorResult result)
{
    row.qty = quantityAnswer(editor.qty).value_or(QString());
    row.unit = editor.unit;
    if (result != RowEditorResult::learn)
        return;
    row.code = editor.code;
    row.name = editor.name;
    row.score = 100;
    row.how = engine::how::correction;
}

QString rowEditorSaveLabel(bool changed)
{
    return tr(changed ? QStringLiteral("Αποθήκευση") : QStringLiteral("Σωστό"));
}

}  // namespace ui
