/*
 * Builds one real workbook per layout through the app's own builders and pairs the bytes with a
 * hand-written expectation of its cells, widths, heights and merges. Each layout function fills a
 * WorkbookLayout and workbookLayouts() returns them as one list, which the reader tests write to
 * disk or parse. The expected values are typed out, not computed by the builders, so a change in a
 * builder shows up as a mismatch. Expected numbers carry their kind as well: 24 stands for a whole
 * number and 3.0 for a fraction.
 */
#include "tests/app/orders/workbook_layouts.h"

#include "app/orders/erp_columns.h"
#include "app/orders/order_workbook.h"
#include "app/orders/workbook.h"
#include "app/stats/pick_list.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace testsupport {

namespace {

using Json = nlohmann::ordered_json;

// Fills are compared as text with the colour string openpyxl reports, so they need all eight hex
// digits, alpha first. Blue belongs to header cells, yellow to general order rows with a low
// score.
const QString blue = QStringLiteral("FFD9E1F2");
const QString yellow = QStringLiteral("FFFFF2A8");

// The item name is derived from the code, so "1001" becomes "Είδος 1001", which the custom columns
// layout expects in H2. An empty optional means the amount is not known, which is different from
// zero.
engine::Row row(const QString &code, const QString &qty, const QString &unit, int score, std::optional<double> pieces,
                std::optional<double> boxes, std::optional<double> perBox, const QString &src = {})
{
    engine::Row r;
    r.code = code;
    r.name = QStringLiteral("Είδος ") + code;
    r.qty = qty;
    r.unit = unit;
    r.score = score;
    r.pieces = pieces;
    r.boxes = boxes;
    r.piecesPerBox = perBox;
    r.src = src;
    return r;
}

// JSON strings hold UTF-8, so the text is converted here once. Expected texts thereby get the JSON
// string type, which the tests use to choose how to compare a cell.
Json text(const QString &value)
{
    return value.toStdString();
}

// Expects the headers in row 1, bold on blue. The letter is a single character counted from A, so
// this works for at most 26 headers; wideTable() goes further and names its header cell AB1
// itself.
QList<ExpectedCell> headerCells(const QStringList &headers)
{
    QList<ExpectedCell> cells;
    for (int k = 0; k < headers.size(); ++k)
        cells.append({QChar(u'A' + k) + QStringLiteral("1"), text(headers[k]), true, blue});
    return cells;
}

// One-digit day, month, hour and minute, so that the padding is tested: the sheet must show
// 05/03/2025 09:07.
const QDateTime orderTime(QDate(2025, 3, 5), QTime(9, 7));

// The full general order sheet: title in row 1, seven labelled lines in rows 2 to 8, an empty row
// 9, headers in row 10 and items from row 11. The spaces around the subject must be gone from the
// title.
WorkbookLayout generalWithDelivery()
{
    // Holds markup characters that need escaping, a form feed that XML cannot carry and a tab that
    // it can. F12 below therefore expects the same text without the form feed but with the tab.
    const QString mailText = QStringLiteral("Α&Β <σιρόπι> \"x\"\f\tτέλος");
    WorkbookLayout layout{
        QStringLiteral("general, delivery"),
        app::buildOrderXlsx(app::orderInfo(QStringLiteral("Κάβα Αθήνα"), QStringLiteral("Π001"), orderTime,
                                           QStringLiteral("07/03/2025"), QStringLiteral("kava@example.gr"),
                                           QStringLiteral("55"), QStringLiteral("Νίκος"),
                                           QStringLiteral("  Παραγγελία Δευτέρας  ")),
                            {row(QStringLiteral("1001"), QStringLiteral("2"), engine::unitBoxes, 95, 24, 2, 12,
                                 QStringLiteral("2 κιβ ούζο")),
                             row(QStringLiteral("2002"), QStringLiteral("2,5"), engine::unitPieces, 89, 2.5,
                                 std::nullopt, std::nullopt, mailText)}),
        QStringLiteral("Παραγγελία")};
    // The amount in the unit that was ordered is bold: D11 for two boxes, C12 for 2.5 pieces. Row
    // 12 is yellow because its score is 89, while the next layout has a score of 90 and no fill.
    // Its unknown boxes and pieces per box are null but still filled, so the cells must exist
    // without a value. The whole amounts 24, 2 and 12 come in as doubles and must still be written
    // as whole numbers.
    layout.cells = {
        {QStringLiteral("A1"), text(QStringLiteral("Παραγγελία Δευτέρας")), true, {}, 14},
        {QStringLiteral("A2"), text(QStringLiteral("Κωδικός πελάτη")), true},
        {QStringLiteral("B2"), text(QStringLiteral("Π001"))},
        {QStringLiteral("B3"), text(QStringLiteral("Κάβα Αθήνα"))},
        {QStringLiteral("A4"), text(QStringLiteral("Email")), true},
        {QStringLiteral("B5"), text(QStringLiteral("05/03/2025 09:07"))},
        {QStringLiteral("B6"), text(QStringLiteral("55"))},
        {QStringLiteral("A7"), text(QStringLiteral("Παράδοση")), true},
        {QStringLiteral("B7"), text(QStringLiteral("07/03/2025"))},
        {QStringLiteral("A8"), text(QStringLiteral("Πωλητής")), true},
        {QStringLiteral("B8"), text(QStringLiteral("Νίκος"))},
        {QStringLiteral("A10"), text(QStringLiteral("Κωδικός")), true, blue},
        {QStringLiteral("D10"), text(QStringLiteral("Κιβώτια")), true, blue},
        {QStringLiteral("F10"), text(QStringLiteral("Κείμενο email")), true, blue},
        {QStringLiteral("A11"), text(QStringLiteral("1001"))},
        {QStringLiteral("C11"), 24},
        {QStringLiteral("D11"), 2, true},
        {QStringLiteral("E11"), 12},
        {QStringLiteral("F11"), text(QStringLiteral("2 κιβ ούζο"))},
        {QStringLiteral("A12"), text(QStringLiteral("2002")), false, yellow},
        {QStringLiteral("C12"), 2.5, true, yellow},
        {QStringLiteral("D12"), nullptr, false, yellow},
        {QStringLiteral("E12"), nullptr, false, yellow},
        {QStringLiteral("F12"), text(QStringLiteral("Α&Β <σιρόπι> \"x\"\tτέλος")), false, yellow},
    };
    // B1 lies under the merged title, C2 is beyond the label and value pair, and A9 is in the
    // empty row before the headers. None of them may leave a cell behind.
    layout.absent = {QStringLiteral("B1"), QStringLiteral("C2"), QStringLiteral("A9")};
    layout.widths = {{QStringLiteral("A"), 16}, {QStringLiteral("B"), 50}, {QStringLiteral("C"), 10},
                     {QStringLiteral("D"), 10}, {QStringLiteral("E"), 9},  {QStringLiteral("F"), 70}};
    layout.heights = {{1, 24}};
    layout.merged = {QStringLiteral("A1:F1")};
    return layout;
}

// Leaves out the delivery date and gives a subject of spaces only. The blank subject counts as
// none and becomes the placeholder title. The delivery line disappears completely, so what follows
// moves up by one: the salesperson to row 7, headers to row 9 and the item to row 10.
WorkbookLayout generalWithoutDelivery()
{
    WorkbookLayout layout{
        QStringLiteral("general, blank subject"),
        app::buildOrderXlsx(
            app::orderInfo({}, {}, orderTime, {}, QStringLiteral("a@b.gr"), {}, {}, QStringLiteral("   ")),
            {row(QStringLiteral("1001"), QStringLiteral("6"), engine::unitPieces, 90, 6, 0.5, 12)}),
        QStringLiteral("Παραγγελία")};
    layout.cells = {
        {QStringLiteral("A1"), text(QStringLiteral("(χωρίς θέμα)")), true, {}, 14},
        {QStringLiteral("A2"), text(QStringLiteral("Κωδικός πελάτη")), true},
        {QStringLiteral("A7"), text(QStringLiteral("Πωλητής")), true},
        {QStringLiteral("A9"), text(QStringLiteral("Κωδικός")), true, blue},
        {QStringLiteral("C10"), 6, true},
        {QStringLiteral("D10"), 0.5},
    };
    // Unlike the delivery line, the other lines keep their label when their value is empty: A2 is
    // expected but B2 is not. A8 is the empty row before the headers.
    layout.absent = {QStringLiteral("B2"), QStringLiteral("B3"), QStringLiteral("B6"), QStringLiteral("B7"),
                     QStringLiteral("A8")};
    layout.heights = {{1, 24}};
    layout.merged = {QStringLiteral("A1:F1")};
    return layout;
}

// The SoftOne preset has a single quantity column, which counts pieces, so the three rows cover
// the ways to arrive at pieces or to fail at it.
WorkbookLayout softOne()
{
    // The keys are the ids the columns look up. The date is an ISO text without a zone and comes
    // out as a plain day, 05/03/2025.
    const app::OrderDetails details{{QStringLiteral("date"), QStringLiteral("2025-03-05T10:00:00")},
                                    {QStringLiteral("customerCode"), QStringLiteral("Π001")},
                                    {QStringLiteral("orderNo"), QStringLiteral("55")},
                                    {QStringLiteral("note"), QStringLiteral("Θέμα")}};
    WorkbookLayout layout{
        QStringLiteral("SoftOne preset"),
        app::buildErpXlsx(app::erpColumns(QStringLiteral("softone"), {}), details,
                          {row(QStringLiteral("1001"), QStringLiteral("2"), engine::unitBoxes, 95, 24, 2, 12),
                           // boxes without pieces per box: three boxes are not three pieces
                           row(QStringLiteral("3003"), QStringLiteral("3"), engine::unitBoxes, 95, {}, 3, {}),
                           row(QStringLiteral("2002"), QStringLiteral("2,5"), engine::unitPieces, 80, {}, {}, {})}),
        QStringLiteral("Παραγγελία")};
    layout.cells = headerCells({QStringLiteral("Ημερομηνία"), QStringLiteral("Κωδ. συναλλασσόμενου"),
                                QStringLiteral("Κωδ. είδους"), QStringLiteral("Ποσότητα"),
                                QStringLiteral("Αρ. παραγγελίας"), QStringLiteral("Σχόλια")});
    // D2 takes the known 24 pieces, not the two boxes written in the order. D4 has no piece count,
    // but its unit is pieces, so the written "2,5" is read as 2.5. D4 also expects no fill despite
    // the score of 80: these import sheets do not mark low scores.
    layout.cells += {
        {QStringLiteral("A2"), text(QStringLiteral("05/03/2025"))},
        {QStringLiteral("B2"), text(QStringLiteral("Π001"))},
        {QStringLiteral("C2"), text(QStringLiteral("1001"))},
        {QStringLiteral("D2"), 24},
        {QStringLiteral("E2"), text(QStringLiteral("55"))},
        {QStringLiteral("F2"), text(QStringLiteral("Θέμα"))},
        {QStringLiteral("C3"), text(QStringLiteral("3003"))},
        {QStringLiteral("D4"), 2.5},
    };
    // D3 has to stay without a cell, since a 3 there would order three pieces instead of three
    // boxes. G2 proves that the table ends after six columns.
    layout.absent = {QStringLiteral("D3"), QStringLiteral("G2")};
    layout.widths = {{QStringLiteral("A"), 14}, {QStringLiteral("B"), 24}, {QStringLiteral("C"), 14},
                     {QStringLiteral("D"), 14}, {QStringLiteral("E"), 19}, {QStringLiteral("F"), 14}};
    return layout;
}

// Asks for every custom column in the order the app lists them. The headers follow that list, but
// the cell letters below are fixed, so inserting or moving a column means changing them.
WorkbookLayout allCustomColumns()
{
    QStringList ids;
    for (const app::ErpColumn &column : app::customColumns())
        ids.append(column.id);
    // The date has milliseconds here, a second ISO form that must give the same day as in the
    // SoftOne layout.
    const app::OrderDetails details{
        {QStringLiteral("date"), QStringLiteral("2025-03-05T10:00:00.000")},
        {QStringLiteral("customerCode"), QStringLiteral("Π001")},
        {QStringLiteral("customer"), QStringLiteral("Κάβα Αθήνα")},
        {QStringLiteral("afm"), QStringLiteral("123456789")},
        {QStringLiteral("orderNo"), QStringLiteral("55")},
        {QStringLiteral("delivery"), QStringLiteral("07/03/2025")},
        {QStringLiteral("salesName"), QStringLiteral("Νίκος")},
        {QStringLiteral("note"), QStringLiteral("Θέμα")},
    };
    // The three rows differ in what can be read from the quantity: a word that is no number, a
    // decimal in pieces, and boxes with all amounts known.
    WorkbookLayout layout{
        QStringLiteral("all custom columns"),
        app::buildErpXlsx(app::erpColumns(QStringLiteral("custom"), ids), details,
                          {row(QStringLiteral("1001"), QStringLiteral("δύο"), engine::unitPieces, 95, {}, {}, {}),
                           row(QStringLiteral("2002"), QStringLiteral("3,0"), engine::unitPieces, 95, {}, {}, {}),
                           row(QStringLiteral("3003"), QStringLiteral("2"), engine::unitBoxes, 95, 24, 2, 12)}),
        QStringLiteral("Παραγγελία")};
    QStringList headers;
    for (const app::ErpColumn &column : app::customColumns())
        headers.append(column.header);
    layout.cells = headerCells(headers);
    layout.cells += {
        {QStringLiteral("A2"), text(QStringLiteral("05/03/2025"))},
        {QStringLiteral("C2"), text(QStringLiteral("Κάβα Αθήνα"))},
        {QStringLiteral("D2"), text(QStringLiteral("123456789"))},
        {QStringLiteral("F2"), text(QStringLiteral("07/03/2025"))},
        {QStringLiteral("G2"), text(QStringLiteral("1001"))},
        {QStringLiteral("H2"), text(QStringLiteral("Είδος 1001"))},
        {QStringLiteral("K2"), text(QStringLiteral("δύο"))},
        {QStringLiteral("L2"), text(QStringLiteral("ΤΕΜ"))},
        {QStringLiteral("M2"), text(QStringLiteral("Νίκος"))},
        {QStringLiteral("N2"), text(QStringLiteral("Θέμα"))},
        {QStringLiteral("I3"), 3.0},
        {QStringLiteral("K3"), 3.0},
        {QStringLiteral("I4"), 24},
        {QStringLiteral("J4"), 2},
        {QStringLiteral("K4"), 2},
        {QStringLiteral("L4"), text(QStringLiteral("ΚΙΒ"))},
    };
    // "δύο" yields neither pieces nor boxes, so I2 and J2 are left out. The second row has pieces
    // only, which leaves J3 out.
    layout.absent = {QStringLiteral("I2"), QStringLiteral("J2"), QStringLiteral("J3")};
    layout.widths = {{QStringLiteral("A"), 14}, {QStringLiteral("F"), 24}, {QStringLiteral("K"), 26}};
    return layout;
}

// Past column Z, and the values that must not reach the XML as they are.
WorkbookLayout wideTable()
{
    // 28 headers reach column AB, two past Z, where references need a second letter.
    QStringList headers;
    for (int k = 1; k <= 28; ++k)
        headers.append(QStringLiteral("Στήλη %1").arg(k));
    // Excel allows 32767 characters in a cell, counted in UTF-16 units. The emoji takes two units,
    // 32767 and 32768, so the cut would fall inside it. The whole pair must go, which leaves 32766
    // letters in A2.
    const QString longText = QString(32766, u'x') + QStringLiteral("😀") + QString(100, u'y');
    // Indexes 7 to 26 are never set and must produce no cells, so AB2 has to be placed by its own
    // reference and not by counting the cells before it.
    app::CellRow values(28);
    values[0] = longText;
    // A control character, half of a surrogate pair, a noncharacter and a C1 control stand between
    // the letters. They are dropped without a replacement, so B2 reads αβγδε.
    values[1] = QStringLiteral("α\u0001β") + QChar(0xD800) + QStringLiteral("γ\uFFFEδ\u0085ε");
    // NaN has no form in a sheet, so C2 must be missing rather than hold an error or a text.
    values[2] = engine::Number{std::numeric_limits<double>::quiet_NaN(), true};
    // Very small and very large fractions tempt a formatter into exponents or rounding. The
    // readers must get back exactly the same double.
    values[3] = engine::Number{1e-7, true};
    values[4] = engine::Number{1e20, true};
    // The flag alone decides the kind: 3 marked as a fraction must read as 3.0, and -7 without the
    // mark as a whole number.
    values[5] = engine::Number{3, true};
    values[6] = engine::Number{-7, false};
    values[27] = QStringLiteral("τέλος");
    // The title needs escaping as a sheet name too. The second, empty row of values must not
    // create A3.
    WorkbookLayout layout{QStringLiteral("wide table"),
                          app::buildTableXlsx(QStringLiteral("Λίστα & <συλλογή>"), headers, {values, {}}),
                          QStringLiteral("Λίστα & <συλλογή>")};
    layout.cells = {
        {QStringLiteral("AB1"), text(QStringLiteral("Στήλη 28")), true, blue},
        {QStringLiteral("A2"), text(QString(32766, u'x'))},
        {QStringLiteral("B2"), text(QStringLiteral("αβγδε"))},
        {QStringLiteral("D2"), 1e-7},
        {QStringLiteral("E2"), 1e20},
        {QStringLiteral("F2"), 3.0},
        {QStringLiteral("G2"), -7},
        {QStringLiteral("AB2"), text(QStringLiteral("τέλος"))},
    };
    layout.absent = {QStringLiteral("C2"), QStringLiteral("H2"), QStringLiteral("A3"), QStringLiteral("AC1")};
    layout.widths = {{QStringLiteral("A"), 14}, {QStringLiteral("Z"), 14}, {QStringLiteral("AB"), 14}};
    return layout;
}

// The picking list: boxes where the pieces per box are known, fractional totals.
WorkbookLayout pickingList()
{
    // The ouzo total of 36 is the sum of its two customers, 24 and 12. The customers are inserted
    // with Β first, yet E2 expects Α first.
    app::PickLine ouzo{QStringLiteral("1001"), QStringLiteral("Ούζο & <Τσίπουρο>"), {36, 0}, {}};
    ouzo.perCustomer.insert(QStringLiteral("Κάβα Β"), {12, 0});
    ouzo.perCustomer.insert(QStringLiteral("Κάβα Α"), {24, 0});
    app::PickLine syrup{QStringLiteral("2002"), QStringLiteral("Σιρόπι"), {2.5, 0}, {}};
    syrup.perCustomer.insert(QStringLiteral("Άγνωστος πελάτης"), {2.5, 0});
    // Only 1001 has a known box size. The syrup gets nullopt, so its amounts stay in pieces and C3
    // has no cell.
    const app::PerBoxOf perBox = [](const QString &code) {
        return code == u"1001" ? std::optional<double>(12) : std::nullopt;
    };
    WorkbookLayout layout{QStringLiteral("picking list"), app::pickXlsx({ouzo, syrup}, perBox),
                          QStringLiteral("Λίστα συλλογής")};
    layout.cells = headerCells({QStringLiteral("Κωδικός"), QStringLiteral("Είδος"), QStringLiteral("Κιβώτια"),
                                QStringLiteral("Τεμάχια"), QStringLiteral("Πελάτες")});
    // With 12 per box, 36 pieces make 3 boxes in C2, and the customers' 24 and 12 become (2) and
    // (1). Without a box size the customer's share is in pieces, written with a decimal comma:
    // (2,5).
    layout.cells += {
        {QStringLiteral("A2"), text(QStringLiteral("1001"))},
        {QStringLiteral("B2"), text(QStringLiteral("Ούζο & <Τσίπουρο>"))},
        {QStringLiteral("C2"), 3},
        {QStringLiteral("D2"), 36},
        {QStringLiteral("E2"), text(QStringLiteral("Κάβα Α (2), Κάβα Β (1)"))},
        {QStringLiteral("A3"), text(QStringLiteral("2002"))},
        {QStringLiteral("D3"), 2.5},
        {QStringLiteral("E3"), text(QStringLiteral("Άγνωστος πελάτης (2,5)"))},
    };
    layout.absent = {QStringLiteral("C3"), QStringLiteral("A4"), QStringLiteral("F1")};
    layout.widths = {{QStringLiteral("A"), 16},
                     {QStringLiteral("B"), 46},
                     {QStringLiteral("C"), 10},
                     {QStringLiteral("D"), 10},
                     {QStringLiteral("E"), 70}};
    return layout;
}

}  // namespace

// Gives {-1, -1} for a text that is not capital letters followed by digits, so pass plain
// references without $ signs or ranges.
std::pair<int, int> cellPosition(const QString &ref)
{
    static const QRegularExpression pattern(QStringLiteral("^([A-Z]+)(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(ref);
    int column = 0;
    // Letters count in base 26 with digits from 1 to 26, as there is no zero letter. For "AB12", A
    // gives 1, then B gives 1 * 26 + 2 = 28. Less one that is column 27, and row 12 becomes 11.
    for (const QChar letter : match.captured(1))
        column = column * 26 + (letter.unicode() - u'A' + 1);
    return {match.captured(2).toInt() - 1, column - 1};
}

// The tests name files by position in this list and match results back by the same index, so a new
// layout only needs to be added here to be covered by all of them.
QList<WorkbookLayout> workbookLayouts()
{
    return {generalWithDelivery(), generalWithoutDelivery(), softOne(), allCustomColumns(), wideTable(), pickingList()};
}

}  // namespace testsupport
