/*
 * Lays an order out as a flat table for an ERP to import. erpColumns turns the chosen format into
 * a list of columns, and buildErpXlsx fills one cell for each row and column through valueOf,
 * which looks the column's id up in the row or in the order's details. The ids therefore tie the
 * column tables, valueOf and the keys of the details together, while the headers are only text for
 * the sheet. The date is worked out once and repeated on each line.
 */
#include "app/orders/erp_columns.h"

#include "app/orders/order_workbook.h"
#include "app/orders/workbook.h"
#include "engine/strict_number.h"
#include "engine/white_space.h"

#include <algorithm>

namespace app {

namespace {

// None when the quantity does not parse as a number; the two callers treat that case differently.
std::optional<engine::Number> writtenNumber(const engine::Row &row)
{
    return engine::parseDecimalNumber(engine::trimmed(row.qty));
}

// The written quantity counts as pieces only on a line of pieces: three boxes
// must never reach the ERP as three pieces.
CellValue piecesOf(const engine::Row &row)
{
    // A converted count wins over the written quantity, whatever the unit.
    if (row.pieces)
        return engine::Number::of(*row.pieces);
    if (row.unit == engine::unitBoxes)
        return {};
    // Any unit but boxes gets here, an empty one too. "12" gives the number 12, while text that
    // does not parse leaves the cell empty, so this column never holds text.
    const auto written = writtenNumber(row);
    return written ? CellValue(*written) : CellValue();
}

// Unlike piecesOf, this keeps a quantity that does not parse as the text that was written, so
// nothing the customer wrote is lost.
CellValue qtyOf(const engine::Row &row)
{
    const auto written = writtenNumber(row);
    return written ? CellValue(*written) : CellValue(row.qty);
}

// Ids of the row's own fields are answered here, and the rest are looked up in the details. The
// date comes in ready made because the details hold it as ISO text, not in the form the table
// shows.
CellValue valueOf(const QString &id, const engine::Row &row, const QString &date, const OrderDetails &details)
{
    if (id == u"date")
        return date;
    if (id == u"itemCode")
        return row.code;
    if (id == u"itemName")
        return row.name;
    if (id == u"pieces")
        return piecesOf(row);
    if (id == u"boxes")
        return numberCell(row.boxes);
    if (id == u"qty")
        return qtyOf(row);
    if (id == u"unit")
        return row.unit;
    // An id that the details lack gives an empty text, not an error, so a misspelt id in a column
    // table shows up only as an empty column.
    return details.value(id);
}

// The details' ISO 8601 time as a local date; a time without offset is local already.
QString dateText(const OrderDetails &details, const platform::Clock &clock)
{
    QDateTime time = QDateTime::fromString(details.value(QStringLiteral("date")), Qt::ISODateWithMs);
    // A missing or unreadable date falls back to now. For a time without offset, setTimeZone keeps
    // the written hour and only changes the zone it belongs to; otherwise the conversion below
    // would start from the machine's zone and could end on another day.
    if (!time.isValid())
        time = clock.now();
    else if (time.timeSpec() == Qt::LocalTime)
        time.setTimeZone(clock.timeZone());
    // A time with an offset can change its day here: 2025-06-04T22:30:00Z at UTC+3 gives
    // 05/06/2025.
    return time.toTimeZone(clock.timeZone()).toString(QStringLiteral("dd/MM/yyyy"));
}

}  // namespace

// In each preset the column headed "Ποσότητα" has the id "pieces", so it carries the piece count
// and stays empty for boxes that could not be converted. A new column needs an id that valueOf
// handles or that is a key of the details.
const QList<ErpPreset> &erpPresets()
{
    static const QList<ErpPreset> presets{
        {QStringLiteral("softone"),
         QStringLiteral("SoftOne"),
         {{QStringLiteral("date"), QStringLiteral("Ημερομηνία")},
          {QStringLiteral("customerCode"), QStringLiteral("Κωδ. συναλλασσόμενου")},
          {QStringLiteral("itemCode"), QStringLiteral("Κωδ. είδους")},
          {QStringLiteral("pieces"), QStringLiteral("Ποσότητα")},
          {QStringLiteral("orderNo"), QStringLiteral("Αρ. παραγγελίας")},
          {QStringLiteral("note"), QStringLiteral("Σχόλια")}}},
        {QStringLiteral("entersoft"),
         QStringLiteral("Entersoft"),
         {{QStringLiteral("customerCode"), QStringLiteral("Κωδικός πελάτη")},
          {QStringLiteral("date"), QStringLiteral("Ημερομηνία")},
          {QStringLiteral("itemCode"), QStringLiteral("Κωδικός είδους")},
          {QStringLiteral("itemName"), QStringLiteral("Περιγραφή")},
          {QStringLiteral("pieces"), QStringLiteral("Ποσότητα")},
          {QStringLiteral("note"), QStringLiteral("Παρατηρήσεις")}}},
        {QStringLiteral("epsilon"),
         QStringLiteral("Epsilon (Pylon)"),
         {{QStringLiteral("customerCode"), QStringLiteral("Κωδικός πελάτη")},
          {QStringLiteral("afm"), QStringLiteral("ΑΦΜ")},
          {QStringLiteral("itemCode"), QStringLiteral("Κωδικός είδους")},
          {QStringLiteral("itemName"), QStringLiteral("Περιγραφή")},
          {QStringLiteral("pieces"), QStringLiteral("Ποσότητα")},
          {QStringLiteral("date"), QStringLiteral("Ημερομηνία")}}},
    };
    return presets;
}

// The same id can have another header here than in a preset: "pieces" is headed "Τεμάχια", since
// the written quantity is offered beside it as "qty".
const QList<ErpColumn> &customColumns()
{
    static const QList<ErpColumn> columns{
        {QStringLiteral("date"), QStringLiteral("Ημερομηνία")},
        {QStringLiteral("customerCode"), QStringLiteral("Κωδικός πελάτη")},
        {QStringLiteral("customer"), QStringLiteral("Πελάτης")},
        {QStringLiteral("afm"), QStringLiteral("ΑΦΜ")},
        {QStringLiteral("orderNo"), QStringLiteral("Αρ. παραγγελίας")},
        {QStringLiteral("delivery"), QStringLiteral("Ημερομηνία παράδοσης")},
        {QStringLiteral("itemCode"), QStringLiteral("Κωδικός είδους")},
        {QStringLiteral("itemName"), QStringLiteral("Περιγραφή είδους")},
        {QStringLiteral("pieces"), QStringLiteral("Τεμάχια")},
        {QStringLiteral("boxes"), QStringLiteral("Κιβώτια")},
        {QStringLiteral("qty"), QStringLiteral("Ποσότητα όπως γράφτηκε")},
        {QStringLiteral("unit"), QStringLiteral("Μονάδα")},
        {QStringLiteral("salesName"), QStringLiteral("Πωλητής")},
        {QStringLiteral("note"), QStringLiteral("Σχόλιο")},
    };
    return columns;
}

QList<ErpColumn> erpColumns(const QString &format, const QStringList &customIds)
{
    if (format == u"custom") {
        QList<ErpColumn> chosen;
        // Walking the user's ids rather than the known columns is what keeps their order and
        // repeats. An unknown id is skipped: "unit", "x", "date" gives the unit and date columns.
        for (const QString &id : customIds) {
            const auto known = std::find_if(customColumns().begin(), customColumns().end(),
                                            [&](const ErpColumn &column) { return column.id == id; });
            if (known != customColumns().end())
                chosen.append(*known);
        }
        return chosen;
    }
    const auto preset =
        std::find_if(erpPresets().begin(), erpPresets().end(), [&](const ErpPreset &p) { return p.format == format; });
    // An unknown format gives an empty list, just as a custom choice without any known id does, so
    // a caller cannot tell the two apart.
    return preset != erpPresets().end() ? preset->columns : QList<ErpColumn>();
}

QByteArray buildErpXlsx(const QList<ErpColumn> &columns, const OrderDetails &details, const QList<engine::Row> &rows,
                        const platform::Clock &clock)
{
    // Taken once, before the loop, so that all lines carry the same day even if the clock passes
    // midnight meanwhile.
    const QString date = dateText(details, clock);
    QStringList headers;
    for (const ErpColumn &column : columns)
        headers.append(column.header);
    QList<CellRow> cells;
    cells.reserve(rows.size());
    for (const engine::Row &row : rows) {
        CellRow line;
        line.reserve(columns.size());
        // Follows the same column order as the headers and adds a cell even when there is no
        // value, so that later cells do not slip under the wrong header.
        for (const ErpColumn &column : columns)
            line.append(valueOf(column.id, row, date, details));
        cells.append(line);
    }
    return buildTableXlsx(orderSheetName(), headers, cells);
}

}  // namespace app
