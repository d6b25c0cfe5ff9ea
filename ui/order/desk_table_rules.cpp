/*
 * Works out the desktop table's behaviour as plain functions of their arguments, without touching
 * a widget; text widths come in through a measure function. Column widths are found in steps:
 * deskColumns gives the columns, naturalWidths and leastWidths the range of each, and tableLayout
 * fits them into the available width. The lists of columns, natural and least widths run in
 * parallel by index, so they must be built from the same columns. Separate functions split the
 * width between card and mail pane, and the rest compose texts, filter customers and map keys.
 */
#include "ui/order/desk_table_rules.h"

#include "app/storage/translation.h"
#include "engine/row.h"
#include "engine/text_keys.h"
#include "ui/common/short_texts.h"
#include "ui/order/mail_pane_rules.h"

#include <algorithm>

namespace ui {

using app::i18n::tr;
using app::i18n::trf;

namespace {

constexpr int cardMinimum = 640;
constexpr int splitterWidth = 14;
constexpr int naturalLeast = 80;
constexpr int naturalMost = 1200;
constexpr int cellSpacing = 18;
constexpr qsizetype suggestionsListed = 200;
constexpr qsizetype bannerLines = 3;

}  // namespace

// With no selection the position is -1, so down selects row 0 if there is one, while up, enter and
// delete are ignored. At the first or last row the arrows are ignored too rather than wrapping.
// Delete and enter do not check the position against count.
TableKeyAction tableKeyAction(TableKey key, qsizetype position, qsizetype count)
{
    using Kind = TableKeyAction::Kind;
    switch (key) {
    case TableKey::deleteRow:
        if (position >= 0)
            return {Kind::deleteRow, position};
        break;
    case TableKey::down:
        if (position + 1 < count)
            return {Kind::select, position + 1};
        break;
    case TableKey::up:
        if (position > 0)
            return {Kind::select, position - 1};
        break;
    case TableKey::enter:
        if (position >= 0)
            return {Kind::changeItem, position};
        break;
    case TableKey::other:
        break;
    }
    return {};
}

QList<DeskColumn> deskColumns(bool paneShown)
{
    // Titles stay in Greek here and are translated when shown or measured, so the same list serves
    // after a change of language. A width of 0 makes a column flexible, with the next number as
    // its weight.
    QList<DeskColumn> columns{
        {DeskColumnKind::code, 96, 0, QStringLiteral("Κωδικός"), false},
        {DeskColumnKind::name, 0, 5, QStringLiteral("Όνομα είδους"), false},
        {DeskColumnKind::pieces, 74, 0, QStringLiteral("Τεμάχια"), true},
        {DeskColumnKind::boxes, 74, 0, QStringLiteral("Κιβώτια"), true},
        {DeskColumnKind::perBox, 66, 0, QStringLiteral("Τεμ/κιβ"), true},
        {DeskColumnKind::confidence, 0, 2, QStringLiteral("Βεβαιότητα"), false},
    };
    if (!paneShown)
        columns << DeskColumn{DeskColumnKind::mailText, 0, 3, QStringLiteral("Κείμενο email"), false};
    return columns;
}

qsizetype columnOf(const QList<DeskColumn> &columns, DeskColumnKind kind)
{
    const auto found =
        std::find_if(columns.begin(), columns.end(), [kind](const DeskColumn &column) { return column.kind == kind; });
    return found == columns.end() ? -1 : found - columns.begin();
}

bool unitColumn(DeskColumnKind kind, const engine::Row &row)
{
    return (kind == DeskColumnKind::pieces && row.unit == engine::unitPieces)
           || (kind == DeskColumnKind::boxes && row.unit == engine::unitBoxes);
}

QString cellText(DeskColumnKind kind, const engine::Row &row)
{
    // Empty except in the column of the row's own unit; a row with some other unit gets no mark in
    // either column.
    const QString mark = unitColumn(kind, row) ? QStringLiteral("• ") : QString();
    switch (kind) {
    case DeskColumnKind::code:
        return row.code;
    case DeskColumnKind::name:
        return row.name;
    case DeskColumnKind::pieces:
        return mark + fmt(row.pieces);
    case DeskColumnKind::boxes:
        return mark + fmt(row.boxes);
    case DeskColumnKind::perBox:
        // Zero pieces per box leaves the cell blank instead of showing 0.
        return row.piecesPerBox ? fmt(row.piecesPerBox) : QString();
    case DeskColumnKind::confidence:
        return QString::number(row.score) + QStringLiteral("% ") + tr(row.how);
    case DeskColumnKind::mailText:
        return row.src;
    }
    return {};
}

QString headerText(const DeskColumn &column)
{
    return engine::plainUpper(tr(column.greekTitle));
}

int flexibleNaturalWidth(int widestText)
{
    // The spacing is added after the clamp, so results run from 98 to 1218. Its 18 pixels cover
    // the cell's padding of 8 on both sides with 2 to spare.
    return std::clamp(widestText, naturalLeast, naturalMost) + cellSpacing;
}

QList<int> naturalWidths(const QList<DeskColumn> &columns, const QList<engine::Row> &rows,
                         const std::function<int(const QString &, bool)> &measure,
                         const std::function<int(DeskColumnKind, const engine::Row &)> &beside)
{
    QList<int> widths;
    for (const DeskColumn &column : columns) {
        if (column.width > 0) {
            widths << column.width;
            continue;
        }
        const int dot = column.kind == DeskColumnKind::confidence ? confidenceDotSpace : 0;
        // The title sets the floor, so a table without rows still gets usable widths. With a title
        // of 90 and a widest score text of 100, the confidence column comes to 14 + 100 + 18 =
        // 132.
        int widest = measure(tr(column.greekTitle), true);
        for (const engine::Row &row : rows) {
            const int adorned = beside ? beside(column.kind, row) : 0;
            widest = std::max(widest, dot + measure(cellText(column.kind, row), false) + adorned);
        }
        widths << flexibleNaturalWidth(widest);
    }
    return widths;
}

QList<int> leastWidths(const QList<DeskColumn> &columns, const QList<engine::Row> &rows, const QList<int> &natural,
                       const std::function<int(const QString &, bool)> &measure,
                       const std::function<int(DeskColumnKind, const engine::Row &)> &beside)
{
    QList<int> least;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const DeskColumn &column = columns[i];
        int widest = 0;
        switch (column.kind) {
        case DeskColumnKind::name:
            for (const engine::Row &row : rows) {
                const int adorned = beside ? beside(column.kind, row) : 0;
                // A badge and its link beside the name are never cut, nor the name before them.
                if (adorned > 0) {
                    // One such name settles the column: its least becomes its natural width, which
                    // tableLayout takes as a sign not to narrow it further.
                    widest = natural[i];
                    break;
                }
                const QString shown = row.name.size() > nameCharactersKept
                                          ? row.name.left(nameCharactersKept) + QStringLiteral("…")
                                          : row.name;
                widest = std::max(widest, measure(shown, false) + cellSpacing);
            }
            break;
        case DeskColumnKind::confidence:
            widest = measure(tr(column.greekTitle), true);
            for (const engine::Row &row : rows)
                widest = std::max(widest, confidenceDotSpace
                                              + measure(QString::number(row.score) + QStringLiteral("%"), false));
            widest += cellSpacing;
            break;
        default:
            break;
        }
        // The mail text measures nothing above, so its 0 is raised to 98. A flexible natural width
        // is at least 98 as well, which keeps the clamp's bounds in order.
        least << (column.width > 0 ? column.width : std::clamp(widest, flexibleNaturalWidth(0), natural[i]));
    }
    return least;
}

TableLayout tableLayout(const QList<DeskColumn> &columns, const QList<int> &natural, const QList<int> &least,
                        int available)
{
    int total = 0;
    for (int width : natural)
        total += width;
    if (total > available) {
        // The long texts give way, cut with an ellipsis: the mail text first,
        // then the confidence's how, the name last, each down to its least; on
        // a narrow card the name gives the rest down to a flexible column's
        // least. The numbers stay whole; only what still does not fit scrolls.
        QList<int> widths = natural;
        const auto narrow = [&](DeskColumnKind kind, bool belowLeast) {
            const qsizetype at = columnOf(columns, kind);
            // The mail text column is missing while the pane is shown, and a step with nothing
            // left to save does nothing.
            if (at < 0 || total <= available)
                return;
            // A name with a badge beside it keeps its least: the badge is never cut.
            const int floor = belowLeast && least[at] < natural[at] ? flexibleNaturalWidth(0) : least[at];
            // Takes off just the excess, down to the floor. With 900 wanted and 800 available, a
            // mail text of 250 becomes 150 and the later steps do nothing; one of 150 stops at 98
            // and leaves 48 for the confidence. The inner min keeps a floor above the current
            // width from widening the column.
            const int narrowed = std::max(std::min(floor, widths[at]), widths[at] - (total - available));
            total -= widths[at] - narrowed;
            widths[at] = narrowed;
        };
        for (const DeskColumnKind kind : {DeskColumnKind::mailText, DeskColumnKind::confidence, DeskColumnKind::name})
            narrow(kind, false);
        // Changes nothing when the name's least equals its natural width, as it does beside a
        // badge.
        narrow(DeskColumnKind::name, true);
        return {widths, total > available};
    }
    int fixed = 0;
    for (const DeskColumn &column : columns)
        fixed += column.width;
    // A share below a column's natural width would cut its texts while the
    // table has room for them: such a column keeps its natural width and the
    // others share the rest, until no share is short.
    QList<bool> pinned(columns.size(), false);
    TableLayout layout{{}, false};
    // Each unsettled pass pins at least one more column and none is released, so the loop ends.
    // Say 810 is available, the fixed columns take 310 and the weights are 5 and 2: the shares are
    // 357 and 143. If the second column needs 200 it is pinned, and the next pass gives the first
    // the remaining 300.
    for (bool settled = false; !settled;) {
        int free = available - fixed;
        int flex = 0;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (pinned[i])
                free -= natural[i];
            else if (columns[i].width == 0)
                flex += columns[i].flex;
        }
        layout.widths.clear();
        settled = true;
        int given = 0;
        int flexSeen = 0;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (columns[i].width > 0 || pinned[i]) {
                layout.widths << (pinned[i] ? natural[i] : columns[i].width);
                continue;
            }
            // Shares by running totals, so the rounding leaves no pixel unused.
            flexSeen += columns[i].flex;
            // With 101 free and weights 5 and 2 the running totals are 72 and 101, so the widths
            // are 72 and 29 and add up exactly. The test on flex avoids dividing by zero.
            const int upTo = flex ? std::max(0, free) * flexSeen / flex : 0;
            layout.widths << upTo - given;
            given = upTo;
            if (layout.widths.last() < natural[i]) {
                pinned[i] = true;
                settled = false;
            }
        }
    }
    return layout;
}

int tableNeeds(const QList<DeskColumn> &columns, const QList<int> &natural, const QList<int> &least)
{
    int needs = 0;
    // Can exceed the sum of the least widths, because the confidence is counted at its natural
    // width.
    for (qsizetype i = 0; i < columns.size(); ++i)
        needs += columns[i].kind == DeskColumnKind::confidence ? natural[i] : least[i];
    return needs;
}

int deskMinimumWidth(bool paneShown, int paneWidth)
{
    return paneShown ? cardMinimum + splitterWidth + paneWidth : cardMinimum;
}

DeskWidths deskWidths(int available, int cardNeeds, bool paneOn, int paneWanted)
{
    if (!paneOn)
        return {false, 0, cardMinimum};
    const int card = std::max(cardMinimum, cardNeeds);
    // The card's needs come first and the pane gets the rest, up to what it wants: with 1200
    // available, a card needing 800 and a pane wanting 420, it gets 386, if paneWidthMin is no
    // more than that. The upper bound is raised to paneWidthMin because clamp needs its bounds in
    // order.
    const int pane = std::clamp(available - splitterWidth - card, paneWidthMin, std::max(paneWanted, paneWidthMin));
    // At its narrowest the pane may push the card below cardNeeds, which the table absorbs by
    // narrowing or scrolling; it is hidden only once the card would fall under 640.
    if (available - splitterWidth - pane < cardMinimum)
        return {false, 0, cardMinimum};
    return {true, pane, deskMinimumWidth(true, pane)};
}

int deskWantedWidth(int cardNeeds, bool paneOn, int paneWanted)
{
    const int card = std::max(cardMinimum, cardNeeds);
    // The pane counts at its wanted width, not narrowed as in deskWidths.
    return paneOn ? card + splitterWidth + paneWanted : card;
}

QString deskTitle(const app::Order &order)
{
    // A customer without a name falls through to the sender, so the title does not go blank for
    // that reason.
    if (order.customer && !order.customer->name.isEmpty())
        return order.customer->name;
    return order.read.fromName.isEmpty() ? order.read.fromEmail : order.read.fromName;
}

QString deskSubtitle(const app::Order &order, const QString &timeAgoText)
{
    QStringList parts;
    if (order.customer && !order.customer->code.isEmpty())
        parts << trf(QStringLiteral("Πελάτης {0}"), order.customer->code);
    if (!order.orderNo.isEmpty())
        parts << trf(QStringLiteral("Αρ. παραγγελίας {0}"), order.orderNo);
    // Empty parts are never added, so no separator is left hanging; the time comes last.
    parts << timeAgoText;
    return parts.join(QStringLiteral(" · "));
}

QString customerTooltip(const app::Order &order, const QString &hint)
{
    // The first match wins: a given hint hides the order's own state, and a sure customer is
    // reported before a missing one is looked for.
    if (!hint.isEmpty())
        return hint;
    if (order.customerSure)
        return tr(QStringLiteral("Γνωστός πελάτης (από το email του)"));
    if (!order.customer)
        return tr(QStringLiteral("Διαλέξτε πελάτη"));
    return tr(QStringLiteral("Ελέγξτε τον πελάτη"));
}

QString missedBanner(const QStringList &missed)
{
    if (missed.isEmpty())
        return {};
    QStringList quoted;
    // mid() copes with fewer than three lines. Five missed lines give the count 5, three quotes
    // and a closing ellipsis.
    for (const QString &line : missed.mid(0, bannerLines))
        quoted << u'«' + line + u'»';
    return trf(QStringLiteral("{0}: {1}{2}. Πατήστε την κόκκινη γραμμή στο email για να διαλέξετε είδος."),
               missText(missed.size()), quoted.join(QStringLiteral(", ")),
               missed.size() > bannerLines ? QStringLiteral(" …") : QString());
}

QList<engine::Customer> customerSuggestions(const QList<engine::Customer> &customers, const QString &text,
                                            const std::optional<engine::Customer> &current)
{
    const QString key = engine::norm(text);
    // While the field still holds the current customer's exact name, the list is offered
    // unfiltered, so that another customer can be picked without clearing the text first.
    if (key.isEmpty() || (current && text == current->name))
        return customers.mid(0, suggestionsListed);
    QList<engine::Customer> found;
    for (const engine::Customer &customer : customers) {
        // Code and name are searched as one normalised string, so a part of either matches, and so
        // can a text running from the code into the name. Matches keep the order of the customer
        // list.
        if (engine::norm(QString(customer.code + u' ' + customer.name)).contains(key)) {
            found << customer;
            if (found.size() == suggestionsListed)
                break;
        }
    }
    return found;
}

bool orderNumberFollows(const QString &fieldText, const QString &orderNo, bool clerkTouched)
{
    // Also false when the texts already agree, so the field is not rewritten for nothing.
    return fieldText != orderNo && !clerkTouched;
}

}  // namespace ui
