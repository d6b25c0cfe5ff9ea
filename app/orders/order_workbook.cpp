/*
 * Lays out the general order workbook as numbered rows and hands them to workbookOf. orderInfo
 * makes the label and value pairs, and buildOrderXlsx turns the leading subject into a title, the
 * others into detail rows, and the order's rows into a table below. Column order is shared between
 * the widths, the header and the item cells, so a change to one needs the others changed too.
 */
#include "app/orders/order_workbook.h"

#include "app/orders/workbook.h"
#include "app/orders/workbook_xml_p.h"
#include "engine/white_space.h"

namespace app {

namespace {

// orderInfo writes this label and buildOrderXlsx recognises the title by it, so both use the one
// constant.
constexpr char16_t subjectLabel[] = u"Θέμα";
constexpr double titleHeight = 24;

// The item table's columns: code, name, pieces, boxes, pieces per box, mail text.
constexpr int piecesColumn = 2;
// Like piecesColumn, a zero-based index into the cells built in itemRow; it must move with them.
constexpr int boxesColumn = 3;

SheetRow titleRow(const QString &subject)
{
    // A subject of nothing but white space counts as missing and gets the placeholder.
    const QString title = engine::trimmed(subject);
    return {1, {{title.isEmpty() ? QStringLiteral("(χωρίς θέμα)") : title, CellFormat::title}}, titleHeight};
}

SheetRow itemHeader(int number)
{
    QList<SheetCell> cells;
    for (const QString &title : {QStringLiteral("Κωδικός"), QStringLiteral("Όνομα"), QStringLiteral("Τεμάχια"),
                                 QStringLiteral("Κιβώτια"), QStringLiteral("Τεμ/κιβ"), QStringLiteral("Κείμενο email")})
        cells.append({title, CellFormat::header});
    return {number, cells, {}};
}

// A line to check is yellow across all its cells; the cell of the unit it was
// written in is bold.
SheetRow itemRow(int number, const engine::Row &row)
{
    const bool toCheck = row.score < engine::sureScore;
    const CellFormat format = toCheck ? CellFormat::toCheck : CellFormat::plain;
    QList<SheetCell> cells{{row.code, format},
                           {row.name, format},
                           {numberCell(row.pieces), format},
                           {numberCell(row.boxes), format},
                           {numberCell(row.piecesPerBox), format},
                           {row.src, format}};
    // Any unit other than boxes marks the pieces cell. One format holds both shading and weight,
    // so a row to check needs its own bold format to stay yellow.
    cells[row.unit == engine::unitBoxes ? boxesColumn : piecesColumn].format =
        toCheck ? CellFormat::toCheckBold : CellFormat::bold;
    return {number, cells, {}};
}

}  // namespace

QString orderSheetName()
{
    return QStringLiteral("Παραγγελία");
}

OrderInfo orderInfo(const QString &customerName, const QString &customerCode, const QDateTime &date,
                    const QString &deliveryText, const QString &senderEmail, const QString &orderNo,
                    const QString &salesName, const QString &subject)
{
    // The subject must come first, because only the first entry can become the title. Empty values
    // keep their row, so the labels up to the order number stay in fixed places.
    OrderInfo info{
        {QString::fromUtf16(subjectLabel), subject},
        {QStringLiteral("Κωδικός πελάτη"), customerCode},
        {QStringLiteral("Πελάτης"), customerName},
        {QStringLiteral("Email"), senderEmail},
        {QStringLiteral("Ημερομηνία"), date.toString(QStringLiteral("dd/MM/yyyy HH:mm"))},
        {QStringLiteral("Αρ. παραγγελίας"), orderNo},
    };
    // When present, this moves the salesperson and the item table down by one row.
    if (!deliveryText.isEmpty())
        info.append({QStringLiteral("Παράδοση"), deliveryText});
    info.append({QStringLiteral("Πωλητής"), salesName});
    return info;
}

QByteArray buildOrderXlsx(const OrderInfo &info, const QList<engine::Row> &rows)
{
    SheetLayout sheet;
    sheet.name = orderSheetName();
    // One width for each item column, from the code to the mail text.
    sheet.widths = {16, 50, 10, 10, 9, 70};
    for (int k = 0; k < info.size(); ++k) {
        const auto &[label, value] = info[k];
        // Both position and label are checked, so a list starting with another detail gets
        // ordinary rows and no merged title.
        if (k == 0 && label == QStringView(subjectLabel)) {
            sheet.rows.append(titleRow(value));
            sheet.mergedRange = QStringLiteral("A1:F1");
        } else {
            sheet.rows.append({k + 1, {{label, CellFormat::bold}, {value, CellFormat::plain}}, {}});
        }
    }
    // Eight details fill rows 1 to 8, row 9 stays empty, the header is row 10 and the first item
    // row 11. Without a delivery all of these move up by one.
    const int headerNumber = int(info.size()) + 2;  // after one empty row
    sheet.rows.append(itemHeader(headerNumber));
    for (int i = 0; i < rows.size(); ++i)
        sheet.rows.append(itemRow(headerNumber + 1 + i, rows[i]));
    return workbookOf(sheet);
}

}  // namespace app
