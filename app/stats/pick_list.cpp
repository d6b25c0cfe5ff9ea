/*
 * Turns the recorded orders of one day into a collecting list and writes it out as a workbook or a
 * printable page. ordersOn chooses the records, and linesOf folds their items into one line per
 * code, holding a total and a share per customer. Lines keep pieces and unsized boxes apart,
 * because the pieces per box are asked for only when a list is written out. Workbook and page both
 * get their numbers from pickFigures and pickCustomers, so for the same sizes they agree.
 */
#include "app/stats/pick_list.h"

#include "app/orders/delivery_date.h"
#include "app/orders/workbook.h"
#include "app/orders/workbook_xml_p.h"
#include "app/stats/report_numbers.h"
#include "app/stats/stats_queries.h"
#include "app/storage/translation.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace app {

namespace {

const QString unknownCustomer = QStringLiteral("Άγνωστος πελάτης");

QList<PickLine> linesOf(const QList<OrderStat> &orders)
{
    engine::InsertionOrderedMap<QString, PickLine> byCode;
    for (const OrderStat &record : orders) {
        // Both operands are lasting const strings, so the reference binds to one of them without a
        // copy or a temporary.
        const QString &label = record.customer.isEmpty() ? unknownCustomer : record.customer;
        for (const StatItem &item : record.items) {
            // The name comes from the first item met with the code; a later item under another
            // name only adds to the amounts.
            if (!byCode.contains(item.code))
                byCode.insert(item.code, {item.code, item.name, {}, {}});
            PickLine &line = byCode[item.code];
            // 24 pieces on one order and 3 boxes of unknown size on another add up to {24, 3}, not
            // 27.
            const PickAmount amount{quantityValue(item.piecesOrZero()), item.unsizedBoxes().value_or(0)};
            // Total and share get the same addition in one pass, so the shares of a line add up to
            // its total.
            for (PickAmount *sum : {&line.total, &line.perCustomer[label]}) {
                sum->pieces += amount.pieces;
                sum->unsizedBoxes += amount.unsizedBoxes;
            }
        }
    }
    QList<PickLine> lines;
    lines.reserve(byCode.size());
    for (const auto &[code, line] : byCode)
        lines.append(line);
    // QString's operator< compares UTF-16 code units: "100" < "20" < "A1".
    std::sort(lines.begin(), lines.end(), [](const PickLine &a, const PickLine &b) { return a.code < b.code; });
    return lines;
}

// A customer's share: its boxes where they are known, else its pieces; both
// with their units where boxes of unknown size meet pieces.
QString shareText(const PickFigures &figures, bool sized)
{
    // With a known size both figures state the same whole quantity, so joining them with a plus
    // would count it twice: 24 pieces and 1 box at 12 per box are 3 boxes or 36 pieces. Only
    // without a size are they separate parts.
    if (!sized && figures.boxes && figures.pieces)
        return i18n::trf(QStringLiteral("{0} κιβ."), oneDecimalText(*figures.boxes)) + QStringLiteral(" + ")
               + i18n::trf(QStringLiteral("{0} τεμ."), oneDecimalText(*figures.pieces));
    // pickFigures sets at least one of the two, so the pieces are there whenever the boxes are
    // not.
    return oneDecimalText(figures.boxes ? *figures.boxes : *figures.pieces);
}

// The class names n, ck and c are the ones pickHtml hands to htmlCell and must change together
// with it. The break rules on tr keep a product and its customers on one sheet.
const char pageStyle[] = "@page { size: A4; margin: 12mm; }\n"
                         "body { font-family: 'Segoe UI', Arial, sans-serif; color: #111; font-size: 12.5px; }\n"
                         "h1 { font-size: 20px; margin: 0; }\n"
                         ".sub { color: #555; margin: 2px 0 12px; }\n"
                         "table { width: 100%; border-collapse: collapse; }\n"
                         "th { text-align: left; font-size: 11px; text-transform: uppercase; color: #555;"
                         " border-bottom: 2px solid #333; padding: 6px; }\n"
                         "th.n { text-align: right; }\n"
                         "td { padding: 7px 6px; border-bottom: 1px solid #ccc; vertical-align: top; }\n"
                         "td.n { text-align: right; font-weight: 700; white-space: nowrap; }\n"
                         "td.ck { font-size: 18px; width: 22px; }\n"
                         "td.c { color: #444; font-size: 11.5px; }\n"
                         "tr { page-break-inside: avoid; break-inside: avoid; }\n"
                         ".foot { margin-top: 14px; color: #555; font-size: 11px; }\n";

// The text goes in as it is, so the caller escapes it first. Only the fixed opening tag passes
// through arg, so a "%1" within the text stays untouched.
QString htmlCell(const QString &text, const char *cellClass = nullptr)
{
    const QString open =
        cellClass ? QStringLiteral("<td class=\"%1\">").arg(QLatin1String(cellClass)) : QStringLiteral("<td>");
    return open + text + QStringLiteral("</td>");
}

}  // namespace

PickDay PickDay::of(const QList<OrderStat> &records, const QDate &day, bool byDelivery, const platform::Clock &clock)
{
    PickDay pick;
    pick.day = day;
    pick.byDelivery = byDelivery;
    pick.orders = ordersOn(records, day, byDelivery, clock);
    pick.lines = linesOf(pick.orders);
    QSet<QString> names;
    // Names are compared as written, so two spellings count as two customers, just as they get two
    // shares in linesOf.
    for (const OrderStat &record : pick.orders)
        names.insert(record.customer);
    pick.customers = int(names.size());
    return pick;
}

QList<PickLine> pickList(const QList<OrderStat> &records, const QDate &day, bool byDelivery,
                         const platform::Clock &clock)
{
    return linesOf(ordersOn(records, day, byDelivery, clock));
}

PickFigures pickFigures(const PickAmount &amount, std::optional<double> perBox)
{
    // A size of zero or less is treated as unknown, which also keeps the division below from
    // dividing by zero. At 12 per box, 50 pieces and 1 unsized box make 62 pieces, and 62 / 12 =
    // 5.17 is given as 5.2 boxes; the pieces are not rounded.
    if (perBox && *perBox > 0) {
        const double pieces = amount.pieces + amount.unsizedBoxes * *perBox;
        return {std::round(pieces / *perBox * 10) / 10, pieces};
    }
    PickFigures figures;
    if (amount.unsizedBoxes > 0)
        figures.boxes = amount.unsizedBoxes;
    // An amount of nothing still yields 0 pieces, so that callers find a figure. {0, 4} gives 4
    // boxes and no pieces, {24, 3} gives both.
    if (amount.pieces > 0 || !figures.boxes)
        figures.pieces = amount.pieces;
    return figures;
}

QString pickCustomers(const PickLine &line, std::optional<double> perBox)
{
    QList<std::pair<QString, PickAmount>> customers(line.perCustomer.begin(), line.perCustomer.end());
    const bool sized = perBox && *perBox > 0;
    // Without a size one box weighs as much as one piece, for the sorting only: 5 boxes then come
    // before 4 pieces. At 12 per box the same 5 boxes weigh 60.
    const double boxSize = sized ? *perBox : 1;
    const auto size = [boxSize](const PickAmount &amount) { return amount.pieces + amount.unsizedBoxes * boxSize; };
    // The list starts in the order customers were met, and only a stable sort keeps that order
    // among equal quantities.
    std::stable_sort(customers.begin(), customers.end(),
                     [&size](const auto &a, const auto &b) { return size(a.second) > size(b.second); });
    QStringList parts;
    for (const auto &[name, amount] : customers)
        parts.append(name + QStringLiteral(" (") + shareText(pickFigures(amount, perBox), sized) + u')');
    return parts.join(QStringLiteral(", "));
}

QString pickFileName(const QDate &day, const QString &extension)
{
    // The day is written with dashes, as a slash cannot stand in a file name. pickHtml relies on
    // the name ending in a dot and the extension.
    return QStringLiteral("Λίστα συλλογής ") + day.toString(QStringLiteral("dd-MM-yyyy")) + u'.' + extension;
}

QByteArray pickXlsx(const QList<PickLine> &lines, const PerBoxOf &perBoxOf)
{
    QList<CellRow> rows;
    rows.reserve(lines.size());
    for (const PickLine &line : lines) {
        // Asked once per line, so the line's figures and its customers' shares rest on the same
        // size.
        const std::optional<double> perBox = perBoxOf(line.code);
        const PickFigures figures = pickFigures(line.total, perBox);
        rows.append(
            {line.code, line.name, numberCell(figures.boxes), numberCell(figures.pieces), pickCustomers(line, perBox)});
    }
    // Headings, widths and the cells of each row are matched by position: a new column needs an
    // entry in all three.
    return buildTableXlsx(QStringLiteral("Λίστα συλλογής"),
                          {QStringLiteral("Κωδικός"), QStringLiteral("Είδος"), QStringLiteral("Κιβώτια"),
                           QStringLiteral("Τεμάχια"), QStringLiteral("Πελάτες")},
                          rows, {16, 46, 10, 10, 70});
}

QString pickHtml(const PickDay &pick, const PerBoxOf &perBoxOf, const QString &companyName)
{
    QString title = pickFileName(pick.day, QStringLiteral("html"));
    // Takes off ".html", five characters; another extension above would need another count.
    title.chop(5);
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"el\">\n<head>\n<meta charset=\"utf-8\">\n<title>")
                   + htmlEscaped(title) + QStringLiteral("</title>\n<style>\n") + QString::fromUtf8(pageStyle)
                   + QStringLiteral("</style>\n</head>\n<body onload=\"window.print()\">\n<h1>Λίστα συλλογής · ");
    if (pick.byDelivery)
        html += QStringLiteral("παράδοση ");
    html += deliveryDmy(pick.day) + QStringLiteral("</h1>\n<div class=\"sub\">");
    if (!companyName.isEmpty())
        html += htmlEscaped(companyName) + QStringLiteral(" · ");
    // arg works on this piece alone, before it joins the page, so percent signs in the style or
    // the company name are never taken for placeholders.
    html += QStringLiteral("%1 παραγγελίες · %2 πελάτες · %3 είδη</div>\n")
                .arg(pick.orders.size())
                .arg(pick.customers)
                .arg(pick.lines.size());
    html += QStringLiteral("<table>\n<thead><tr><th></th><th>Κωδικός</th><th>Είδος</th><th class=\"n\">Κιβώτια</th>"
                           "<th class=\"n\">Τεμάχια</th><th>Πελάτες</th></tr></thead>\n<tbody>\n");
    for (const PickLine &line : pick.lines) {
        const std::optional<double> perBox = perBoxOf(line.code);
        const PickFigures figures = pickFigures(line.total, perBox);
        // A figure that is none leaves its cell empty instead of showing a 0.
        const auto shown = [](const std::optional<double> &figure) {
            return figure ? oneDecimalText(*figure) : QString();
        };
        // The customers are escaped after they are joined, since their names come from the
        // records; the figures hold only digits, a sign or a comma and go in as they are.
        html += QStringLiteral("<tr>") + htmlCell(QStringLiteral("☐"), "ck") + htmlCell(htmlEscaped(line.code))
                + htmlCell(htmlEscaped(line.name)) + htmlCell(shown(figures.boxes), "n")
                + htmlCell(shown(figures.pieces), "n") + htmlCell(htmlEscaped(pickCustomers(line, perBox)), "c")
                + QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</tbody>\n</table>\n<div class=\"foot\">Από τις παραγγελίες που στάλθηκαν με το Brevanto. "
                           "Συλλογή: ____________ &nbsp; Έλεγχος: ____________</div>\n</body>\n</html>\n");
    return html;
}

QString htmlEscaped(const QString &text)
{
    // The same four references as XML, and what neither can carry left out.
    return xmlText(text, std::numeric_limits<qsizetype>::max());
}

}  // namespace app
