/*
 * Pins down how the lines of an order become rows: which catalog item a line names, by which route
 * (description, code or learned line), with what score, and which quantity and unit are read.
 * Small catalogs built in memory stand behind the tests, and two helpers run analyze on given
 * lines and compare the one row that should come out. Many scores are exact, mostly 100 or 89, so
 * a change in scoring shows up here. The last tests cover finding the rows of a mail line, the
 * word helpers behind the matching, and a worker that runs while the store changes.
 */
#include "engine/analysis.h"
#include "engine/fuzzy_description_p.h"
#include "engine/greek_to_latin_p.h"
#include "engine/text_keys.h"

#include "tests/support/qt_printers.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace engine;

namespace {

// Sets only the code and the name of each item. The result is shared and const, so one catalog can
// serve several tests and a second thread.
std::shared_ptr<const Catalog> catalogOfPairs(const QList<std::pair<QString, QString>> &codesAndNames)
{
    QList<Item> items;
    for (const auto &[code, name] : codesAndNames)
        items.append(Item(Item::Fields{code, name}));
    return Catalog::fromItems(items);
}

// The catalog of the description examples.
std::shared_ptr<const Catalog> drinks()
{
    // Built on the first call and kept for all later ones. Codes 1 to 8 also look like quantities:
    // in "3 βότκα classic 70cl" the 3 must be read as the quantity, although code 3 is ΠΟΤΗΡΙ
    // CLASSIC. Likewise 1234 is the beginning of 12345, so a code must match as a whole.
    static const auto catalog = catalogOfPairs({
        {QStringLiteral("1"), QStringLiteral("ΒΟΤΚΑ CLASSIC 700ML")},
        {QStringLiteral("2"), QStringLiteral("ΒΟΤΚΑ CLASSIC 1L")},
        {QStringLiteral("3"), QStringLiteral("ΠΟΤΗΡΙ CLASSIC")},
        {QStringLiteral("4"), QStringLiteral("ΣΙΡΟΠΙ BARISTA ΦΡΑΟΥΛΑ 700ML")},
        {QStringLiteral("5"), QStringLiteral("ΣΙΡΟΠΙ BARISTA ΒΑΝΙΛΙΑ 700ML")},
        {QStringLiteral("6"), QStringLiteral("ΤΕΚΙΛΑ SILVER 700ML")},
        {QStringLiteral("7"), QStringLiteral("ΠΟΥΡΕΣ ΜΑΝΓΚΟ 1KG")},
        {QStringLiteral("8"), QStringLiteral("BANANA LIQUEUR 700ML")},
        {QStringLiteral("12345"), QStringLiteral("ΒΟΤΚΑ ORIGINAL 700ML")},
        {QStringLiteral("1234"), QStringLiteral("ΤΖΙΝ LONDON DRY")},
        {QStringLiteral("A-77"), QStringLiteral("ΛΙΚΕΡ ΚΑΦΕ")},
    });
    return catalog;
}

// A null qty or unit is not checked.
struct Expected {
    QString name;
    int score = 0;
    QString how;
    QString qty = {};
    QString unit = {};
};

// Gives nothing unless there is exactly one row, so a line that yields two rows fails as clearly
// as one that yields none.
std::optional<Expected> only(const QList<Row> &rows)
{
    if (rows.size() != 1)
        return std::nullopt;
    const Row &r = rows[0];
    return Expected{r.name, r.score, r.how, r.qty, r.unit};
}

// Runs analyze against drinks() and expects one row, or no row when expected is nullopt. Name,
// score and route are compared in each case with a row.
void expectRow(const QStringList &lines, const std::optional<Expected> &expected, const Store &store = Store(),
               const QString &orderNo = {}, const std::optional<QString> &customer = {})
{
    const QList<Row> rows = analyze(lines, customer, *drinks(), store, orderNo);
    SCOPED_TRACE(lines.join(u" / ").toStdString());
    if (!expected) {
        // value(0) gives a default Row for an empty list, so building the failure message cannot
        // index out of range.
        EXPECT_TRUE(rows.isEmpty()) << rows.value(0).name.toStdString();
        return;
    }
    const auto got = only(rows);
    // The assertion guards the dereferences below. It leaves only this helper, so a loop in the
    // calling test goes on with its next case.
    ASSERT_TRUE(got) << rows.size() << " rows";
    EXPECT_EQ(got->name, expected->name);
    EXPECT_EQ(got->score, expected->score);
    EXPECT_EQ(got->how, expected->how);
    if (!expected->qty.isNull()) {
        EXPECT_EQ(got->qty, expected->qty);
    }
    if (!expected->unit.isNull()) {
        EXPECT_EQ(got->unit, expected->unit);
    }
}

}  // namespace

TEST(Analysis, DescriptionExamples)
{
    // 70cl equals 700 ml, which picks item 1 over the 1L bottle of the same name. "classic 2" fits
    // three items and is therefore only an 89, while the extra words in brackets bring a full
    // match down to 81. The two QChar values are the halves of one surrogate pair, one left at the
    // end of a line and the other at the start of one.
    const std::pair<QString, Expected> cases[] = {
        {QStringLiteral("3 βότκα classic 70cl"),
         {QStringLiteral("ΒΟΤΚΑ CLASSIC 700ML"), 100, how::description, QStringLiteral("3"), QStringLiteral("ΤΕΜ")}},
        {QStringLiteral("classic 2"), {QStringLiteral("ΒΟΤΚΑ CLASSIC 700ML"), 89, how::description}},
        {QStringLiteral("ποτήρι classic 10"), {QStringLiteral("ΠΟΤΗΡΙ CLASSIC"), 100, how::description}},
        {QStringLiteral("2 κιβ φράουλα barista"),
         {QStringLiteral("ΣΙΡΟΠΙ BARISTA ΦΡΑΟΥΛΑ 700ML"), 100, how::description, QStringLiteral("2"),
          QStringLiteral("ΚΙΒ")}},
        {QStringLiteral("μάνγκο πουρές 3"), {QStringLiteral("ΠΟΥΡΕΣ ΜΑΝΓΚΟ 1KG"), 100, how::description}},
        {QStringLiteral("2 βότκα classic (για το μπαρ)"),
         {QStringLiteral("ΒΟΤΚΑ CLASSIC 700ML"), 81, how::description}},
        // Found through transliteration: capped, and the line stays the source.
        {QStringLiteral("μπανάνα λικέρ 2"), {QStringLiteral("BANANA LIQUEUR 700ML"), 89, how::description}},
        // Half of a cut emoji does not hide the rest of the line.
        {QStringLiteral("3 βότκα classic 70cl ") + QChar(0xD83C),
         {QStringLiteral("ΒΟΤΚΑ CLASSIC 700ML"), 100, how::description, QStringLiteral("3")}},
        {QChar(0xDF7A) + QStringLiteral(" 12345 3"),
         {QStringLiteral("ΒΟΤΚΑ ORIGINAL 700ML"), 100, how::code, QStringLiteral("3")}},
        // Invisible characters do not split or hide words.
        {QStringLiteral("2 τεκ\u200Bίλα silver"),
         {QStringLiteral("ΤΕΚΙΛΑ SILVER 700ML"), 100, how::description, QStringLiteral("2")}},
        {QStringLiteral("\u200F3 βότ\u00ADκα classic 70cl\uFEFF"),
         {QStringLiteral("ΒΟΤΚΑ CLASSIC 700ML"), 100, how::description, QStringLiteral("3")}},
        {QStringLiteral("123\u200D45 3") + QChar(0),
         {QStringLiteral("ΒΟΤΚΑ ORIGINAL 700ML"), 100, how::code, QStringLiteral("3")}},
    };
    // Each line is analyzed by itself, so no case can serve as heading or context for the next.
    for (const auto &[line, expected] : cases)
        expectRow({line}, expected);
    EXPECT_EQ(analyze({QStringLiteral("μπανάνα λικέρ 2")}, {}, *drinks(), Store(), {}).value(0).src,
              QStringLiteral("μπανάνα λικέρ 2"));
}

TEST(Analysis, LinesThatAreNotMatched)
{
    // Several of these lines hold a number, and the total even has a number with a unit. That must
    // not be enough: a row also needs words or a code that name an item.
    for (const QString &line :
         {QStringLiteral(""), QStringLiteral("   "), QStringLiteral("βότκα classic") /* no quantity */,
          QStringLiteral("12"), QStringLiteral("Τηλ. 2101234567"), QStringLiteral("ΣΥΝΟΛΟ 12 ΚΙΒΩΤΙΑ"),
          QStringLiteral("Κωδικός | Περιγραφή | Ποσότητα"), QStringLiteral("2 τεμ"),
          QStringLiteral("2 βότκα silver") /* each item shares one of two words */})
        expectRow({line}, std::nullopt);
    // An empty list of lines is valid input and gives no rows.
    EXPECT_TRUE(analyze({}, {}, *drinks(), Store(), {}).isEmpty());
}

namespace {

// Beers and soft drinks whose items differ only by pack or by size.
std::shared_ptr<const Catalog> beers()
{
    // B1 and B3 differ only by the pack word, B1 and B2 only by the size. AMSTEL exists only as a
    // 330ML ΦΙΑΛΗ and a 500ML ΚΟΥΤΙ, so there the size alone settles the item.
    static const auto catalog = catalogOfPairs({
        {QStringLiteral("B1"), QStringLiteral("ΑΛΦΑ 330ML ΚΟΥΤΙ")},
        {QStringLiteral("B2"), QStringLiteral("ΑΛΦΑ 500ML ΚΟΥΤΙ")},
        {QStringLiteral("B3"), QStringLiteral("ΑΛΦΑ 330ML ΦΙΑΛΗ")},
        {QStringLiteral("B4"), QStringLiteral("ΜΥΘΟΣ 500ML ΦΙΑΛΗ")},
        {QStringLiteral("B5"), QStringLiteral("ΜΥΘΟΣ 330ML ΚΟΥΤΙ")},
        {QStringLiteral("B6"), QStringLiteral("HEINEKEN 330ML ΦΙΑΛΗ ΚΙΒ24ΤΜΧ")},
        {QStringLiteral("B7"), QStringLiteral("HEINEKEN 330ML ΚΟΥΤΙ ΚΙΒ24ΤΜΧ")},
        {QStringLiteral("B8"), QStringLiteral("HEINEKEN 500ML ΦΙΑΛΗ")},
        {QStringLiteral("B9"), QStringLiteral("HEINEKEN 500ML ΚΟΥΤΙ")},
        {QStringLiteral("B10"), QStringLiteral("AMSTEL 330ML ΦΙΑΛΗ")},
        {QStringLiteral("B11"), QStringLiteral("AMSTEL 500ML ΚΟΥΤΙ")},
        {QStringLiteral("B12"), QStringLiteral("STELLA ARTOIS 330ML ΦΙΑΛΗ")},
        {QStringLiteral("B13"), QStringLiteral("COCA COLA 500ML PET")},
        {QStringLiteral("B14"), QStringLiteral("COCA COLA 250ML ΓΥΑΛΙ")},
    });
    return catalog;
}

// score demands an exact value, while mostScore sets only a ceiling, for cases where the number
// may vary but must stay below a sure match.
struct BeerCase {
    QString line;
    QString code;
    QString qty;
    QString unit;
    int score = 0;  // 0: not checked
    int mostScore = 100;
};

void expectBeers(const BeerCase &c, const Catalog &catalog)
{
    const QList<Row> rows = analyze({c.line}, {}, catalog, Store(), {});
    SCOPED_TRACE(c.line.toStdString());
    // Stops here when the count is wrong, since the checks below index the first row. Only this
    // helper ends; the caller's remaining cases still run.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].code, c.code) << rows[0].name.toStdString();
    EXPECT_EQ(rows[0].qty, c.qty);
    EXPECT_EQ(rows[0].unit, c.unit);
    if (c.score) {
        EXPECT_EQ(rows[0].score, c.score);
    }
    EXPECT_LE(rows[0].score, c.mostScore);
}

}  // namespace

// The pack word and the size of the line choose among items that differ only
// by them; a size beside the pack word is no quantity.
TEST(Analysis, PackAndSizeChooseTheItem)
{
    const QString boxes = QStringLiteral("ΚΙΒ");
    const QString pieces = QStringLiteral("ΤΕΜ");
    // In "ΑΛΦΑ 330 κουτι 5κιβ" the 330 is a size and the 5 is the quantity. In "24 κουτιά ΑΛΦΑ
    // 330" one word does two jobs: it makes the unit ΚΙΒ and picks B1 over the bottle B3. Sizes
    // and packs may be written differently from the catalog: "0,5" has to reach 500ML and "can"
    // has to reach ΚΟΥΤΙ. A line without a unit, such as "ΑΜΣΤΕΛ 500 3", counts in ΤΕΜ.
    const BeerCase cases[] = {
        {QStringLiteral("ΑΛΦΑ 330 κουτι 5κιβ"), QStringLiteral("B1"), QStringLiteral("5"), boxes},
        {QStringLiteral("ΜΥΘΟΣ 330 κουτι 5κιβ"), QStringLiteral("B5"), QStringLiteral("5"), boxes},
        {QStringLiteral("24 κουτιά ΑΛΦΑ 330"), QStringLiteral("B1"), QStringLiteral("24"), boxes},
        {QStringLiteral("3 κουτια ΑΜΣΤΕΛ 500"), QStringLiteral("B11"), QStringLiteral("3"), boxes},
        {QStringLiteral("3 κιβ ΑΜΣΤΕΛ 500"), QStringLiteral("B11"), QStringLiteral("3"), boxes},
        {QStringLiteral("ΑΜΣΤΕΛ 500 3"), QStringLiteral("B11"), QStringLiteral("3"), pieces},
        {QStringLiteral("ΑΛΦΑ 330 φιάλη 2 κιβ"), QStringLiteral("B3"), QStringLiteral("2"), boxes},
        {QStringLiteral("8 κιβ HEINEKEN 330ML ΚΟΥΤΙ ΚΙΒ24ΤΜΧ"), QStringLiteral("B7"), QStringLiteral("8"), boxes, 100},
        {QStringLiteral("8 κιβ HEINEKEN 330ML ΦΙΑΛΗ ΚΙΒ24ΤΜΧ"), QStringLiteral("B6"), QStringLiteral("8"), boxes, 100},
        // One word names the item: a guess, but the right one.
        {QStringLiteral("8 κιβ HEINEKEN 500ML ΚΟΥΤΙ"), QStringLiteral("B9"), QStringLiteral("8"), boxes, 89},
        {QStringLiteral("8 κιβ HEINEKEN 500 can"), QStringLiteral("B9"), QStringLiteral("8"), boxes},
        {QStringLiteral("2 κιβ heineken 0,5 φιαλη"), QStringLiteral("B8"), QStringLiteral("2"), boxes},
        {QStringLiteral("COCA COLA 500 PET 4 κιβ"), QStringLiteral("B13"), QStringLiteral("4"), boxes},
        {QStringLiteral("COCA COLA γυαλί 2 κιβ"), QStringLiteral("B14"), QStringLiteral("2"), boxes},
        // No longer taken for contact lines.
        {QStringLiteral("8 κιβ AMSTEL 500ML ΚΟΥΤΙ"), QStringLiteral("B11"), QStringLiteral("8"), boxes, 89},
        {QStringLiteral("8 κιβ STELLA ARTOIS 330ML ΦΙΑΛΗ"), QStringLiteral("B12"), QStringLiteral("8"), boxes, 100},
    };
    for (const BeerCase &c : cases)
        expectBeers(c, *beers());
}

// An item whose pack or size is not the line's is at best a guess to check.
TEST(Analysis, AContradictedPackOrSizeIsNeverSure)
{
    // Has neither a can nor a 500ML item, so each line below contradicts the only HEINEKEN there
    // is.
    const auto bottlesOnly = catalogOfPairs({{QStringLiteral("B6"), QStringLiteral("HEINEKEN 330ML ΦΙΑΛΗ ΚΙΒ24ΤΜΧ")},
                                             {QStringLiteral("B10"), QStringLiteral("AMSTEL 330ML ΦΙΑΛΗ")}});
    const QString boxes = QStringLiteral("ΚΙΒ");
    // The item, quantity and unit must still come out, because a guess is useful to a person
    // checking it. The 0 leaves the exact score open and the 89 keeps it below 100. The first and
    // third lines ask for a can, the second for 500ML.
    const BeerCase cases[] = {
        {QStringLiteral("8 κιβ HEINEKEN 330ML ΚΟΥΤΙ ΚΙΒ24ΤΜΧ"), QStringLiteral("B6"), QStringLiteral("8"), boxes, 0,
         89},
        {QStringLiteral("8 κιβ HEINEKEN 500ML ΦΙΑΛΗ ΚΙΒ24ΤΜΧ"), QStringLiteral("B6"), QStringLiteral("8"), boxes, 0,
         89},
        {QStringLiteral("8 κιβ HEINEKEN 330 can ΚΙΒ24ΤΜΧ"), QStringLiteral("B6"), QStringLiteral("8"), boxes, 0, 89},
    };
    for (const BeerCase &c : cases)
        expectBeers(c, *bottlesOnly);
}

// A workbook or CSV row becomes a row when its description names an item,
// whether or not its header is one the reader knows.
TEST(Analysis, TableRowsWithDescriptionQuantityAndUnit)
{
    // The two headers differ only in the word over the description column, and both must lead to
    // the same three rows.
    for (const QString &header :
         {QStringLiteral("Περιγραφή | Ποσότητα | Μονάδα"), QStringLiteral("Είδος | Ποσότητα | Μονάδα")}) {
        SCOPED_TRACE(header.toStdString());
        const QList<Row> rows =
            analyze({header, QStringLiteral("AMSTEL 500ML ΚΟΥΤΙ | 8 | ΚΙΒ"),
                     QStringLiteral("HEINEKEN 330ML ΚΟΥΤΙ | 12 | ΤΕΜ"), QStringLiteral("ΑΛΦΑ 330 ΚΟΥΤΙ | 5 | ΚΙΒ")},
                    {}, *beers(), Store(), {});
        // Four lines go in and three rows come out: the header itself must not become a row.
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows[0].code, QStringLiteral("B11"));
        // Joining quantity and unit lets one comparison check both.
        EXPECT_EQ(rows[0].qty + rows[0].unit, QStringLiteral("8ΚΙΒ"));
        EXPECT_EQ(rows[1].code, QStringLiteral("B7"));
        // The description says ΚΟΥΤΙ, yet the unit column says ΤΕΜ, and the column wins.
        EXPECT_EQ(rows[1].qty + rows[1].unit, QStringLiteral("12ΤΕΜ"));
        EXPECT_EQ(rows[2].code, QStringLiteral("B1"));
        EXPECT_EQ(rows[2].qty + rows[2].unit, QStringLiteral("5ΚΙΒ"));
    }
}

TEST(Analysis, HeadingContextPrefersItsItems)
{
    // All three items contain ΦΡΑΟΥΛΑ, so "Φράουλα 2" alone cannot tell them apart. The heading
    // adds two words: S1 has both of them, S2 only the syrup word and P1 neither.
    const auto syrups = catalogOfPairs({{QStringLiteral("S1"), QStringLiteral("ΣΙΡΟΠΙ BARISTA ΦΡΑΟΥΛΑ 700ML")},
                                        {QStringLiteral("S2"), QStringLiteral("ΣΙΡΟΠΙ HOUSE ΦΡΑΟΥΛΑ 1L")},
                                        {QStringLiteral("P1"), QStringLiteral("ΠΟΥΡΕΣ ΦΡΑΟΥΛΑ 1KG")}});
    const QList<Row> withHeading =
        analyze({QStringLiteral("Σιρόπια Barista"), QStringLiteral("Φράουλα 2")}, {}, *syrups, Store(), {});
    // The heading has no quantity and gives no row of its own; it only steers the line below it.
    ASSERT_EQ(withHeading.size(), 1);
    EXPECT_EQ(withHeading[0].code, QStringLiteral("S1"));
    EXPECT_EQ(withHeading[0].score, 89);
    // The same line without its heading goes to P1, which shows that the heading made the
    // difference. Both results stay at 89, since the context does not turn a guess into a sure
    // match.
    const QList<Row> without = analyze({QStringLiteral("Φράουλα 2")}, {}, *syrups, Store(), {});
    ASSERT_EQ(without.size(), 1);
    EXPECT_EQ(without[0].code, QStringLiteral("P1"));
    EXPECT_EQ(without[0].score, 89);
}

TEST(Analysis, ProductCodes)
{
    // The code stands between the quantity with its unit and a word of the item; 12345 must not be
    // taken for the quantity.
    expectRow({QStringLiteral("2 ΚΙΒ 12345 ΒΟΤΚΑ")}, Expected{QStringLiteral("ΒΟΤΚΑ ORIGINAL 700ML"), 100, how::code,
                                                              QStringLiteral("2"), QStringLiteral("ΚΙΒ")});
    // Nothing but a code and a number: in so short a line the code needs no word of its item
    // beside it.
    expectRow({QStringLiteral("12345 3")}, Expected{QStringLiteral("ΒΟΤΚΑ ORIGINAL 700ML"), 100, how::code,
                                                    QStringLiteral("3"), QStringLiteral("ΤΕΜ")});
    // Case and the hyphen do not matter: "a77" finds the item with code A-77. The x before the 2
    // is no part of the quantity.
    expectRow({QStringLiteral("a77 x 2")}, Expected{QStringLiteral("ΛΙΚΕΡ ΚΑΦΕ"), 100, how::code, QStringLiteral("2")});
    // An all-digit token that shares no word with its item, in a long line, is no code.
    const QList<Row> rows = analyze({QStringLiteral("ΣΤΕΙΛΤΕ 1234 ΤΕΜ ΠΑΡΑΚΑΛΩ ΑΥΡΙΟ")}, {}, *drinks(), Store(), {});
    // Only the route is ruled out, so a match by description would still pass. The isEmpty test
    // comes first and keeps rows[0] from being read on an empty list.
    EXPECT_TRUE(rows.isEmpty() || rows[0].how != how::code);
    // The order number is never read as a product code.
    expectRow({QStringLiteral("12345 3")}, std::nullopt, Store(), QStringLiteral("12345"));
}

TEST(Analysis, LearnedLinesComeFirst)
{
    Store store;
    // The same line is taught twice, once for a customer and once under an empty customer name as
    // the general answer. It shares no word with any item in drinks(), so only the learned route
    // can find it.
    store.learn(QStringLiteral("Καφέ Άλφα"), norm(QStringLiteral("2 το γνωστό μας")), QStringLiteral("1"));
    store.learn(QStringLiteral(""), norm(QStringLiteral("2 το γνωστό μας")), QStringLiteral("6"));
    store.learn(QStringLiteral(""), norm(QStringLiteral("3 χαμένο")), QStringLiteral("999"));
    // Without a customer the general entry applies, which is code 6.
    expectRow({QStringLiteral("2 το γνωστό μας")}, Expected{QStringLiteral("ΤΕΚΙΛΑ SILVER 700ML"), 100, how::learned},
              store);
    // With the customer given, the customer's own entry, code 1, wins over the general one.
    expectRow({QStringLiteral("2 το γνωστό μας")}, Expected{QStringLiteral("ΒΟΤΚΑ CLASSIC 700ML"), 100, how::learned},
              store, {}, QStringLiteral("Καφέ Άλφα"));
    // A taught code that left the catalog is passed over.
    expectRow({QStringLiteral("3 χαμένο")}, std::nullopt, store);
}

TEST(Analysis, RepeatsStockTablesAndQuantityColumns)
{
    // 70cl and 0,7L are the same size, so the first two lines ask for the same item in the same
    // quantity and become one row. The third asks for 4 and stays separate, which leaves two rows.
    const QList<Row> repeated = analyze({QStringLiteral("3 βότκα classic 70cl"), QStringLiteral("3 βότκα classic 0,7L"),
                                         QStringLiteral("4 βότκα classic 70cl")},
                                        {}, *drinks(), Store(), {});
    ASSERT_EQ(repeated.size(), 2);
    EXPECT_EQ(repeated[1].qty, QStringLiteral("4"));

    // Under the stock heading, table lines are no orders, whether split by bars or by tabs. The
    // plain line after them is one again, so the only row is the glass with code 3.
    const QList<Row> stock = analyze({QStringLiteral("ΑΚΙΝΗΣΙΑ ΑΠΟΘΗΚΗΣ"), QStringLiteral("12345 | ΒΟΤΚΑ ORIGINAL | 5"),
                                      QStringLiteral("6\tΤΕΚΙΛΑ SILVER\t7"), QStringLiteral("ποτήρι classic 10")},
                                     {}, *drinks(), Store(), {});
    ASSERT_EQ(stock.size(), 1);
    EXPECT_EQ(stock[0].code, QStringLiteral("3"));

    // With a quantity column the quantity comes from there and from nowhere else. A 0 or a blank
    // cell means nothing was ordered, and the 6 or 1 in the code column must not step in, so only
    // the first item remains.
    const QList<Row> table =
        analyze({QStringLiteral("Κωδικός | Περιγραφή | Ποσότητα"), QStringLiteral("12345 | ΒΟΤΚΑ ORIGINAL | 4"),
                 QStringLiteral("6 | ΤΕΚΙΛΑ SILVER | 0"), QStringLiteral("1 | ΒΟΤΚΑ CLASSIC | ")},
                {}, *drinks(), Store(), {});
    ASSERT_EQ(table.size(), 1);
    EXPECT_EQ(table[0].code, QStringLiteral("12345"));
    EXPECT_EQ(table[0].qty, QStringLiteral("4"));
}

TEST(Analysis, RowsOfLine)
{
    // The rows are made by hand with nothing but src, the field that ties a row to its mail line.
    Row marked;
    marked.src = QStringLiteral("2 κιβ βότκα");
    Row shortRow;
    shortRow.src = QStringLiteral("ΓΚ");
    Row empty;
    // An empty src is contained in every line. The counts of 1 below therefore also prove that
    // such a row is never returned.
    const QList<Row> rows = {marked, shortRow, empty};
    // The mail line still carries the bullet that preparation removed.
    EXPECT_EQ(rowsOfLine(QStringLiteral("- 2 κιβ βότκα"), rows).size(), 1);
    // The mail line holds a zero-width space inside a word that the row's src does not have.
    EXPECT_EQ(rowsOfLine(QStringLiteral("- 2 κιβ βό\u200Bτκα"), rows).size(), 1);
    // A row still belongs to its line when the line goes on after it.
    EXPECT_EQ(rowsOfLine(QStringLiteral("  2 κιβ βότκα και 3 τζιν"), rows).size(), 1);
    // ΓΚ is the beginning of this word, but so short a src must not match as a mere part of a
    // line. The next check shows that it does match when it is the whole line.
    EXPECT_TRUE(rowsOfLine(QStringLiteral("ΓΚΟΡΝΤΟΝΣ 2"), rows).isEmpty());
    ASSERT_EQ(rowsOfLine(QStringLiteral("ΓΚ"), rows).size(), 1);
    EXPECT_EQ(rowsOfLine(QStringLiteral("ΓΚ"), rows)[0].src, QStringLiteral("ΓΚ"));
    // A line with half of a surrogate pair still finds the row made from it.
    const QString broken = QStringLiteral("- 3 βότκα classic 70cl ") + QChar(0xD83C);
    // Here the row comes from analyze itself, so both sides must treat the broken character alike.
    EXPECT_EQ(rowsOfLine(broken, analyze({broken}, {}, *drinks(), Store(), {})).size(), 1);
}

TEST(FuzzyDescription, WordsAndRetries)
{
    // A plural ending or one missing letter keeps two words the same. GIN begins GINGER, yet that
    // must not make them one word.
    EXPECT_TRUE(_sameWord(QStringLiteral("SYRUP"), QStringLiteral("SYRUPS")));
    EXPECT_FALSE(_sameWord(QStringLiteral("GIN"), QStringLiteral("GINGER")));
    EXPECT_TRUE(_sameWord(QStringLiteral("CHARTRUSE"), QStringLiteral("CHARTREUSE")));
    // The shared word comes back in the spelling of the first list, VODKA and not VODKAS.
    EXPECT_EQ(_common({QStringLiteral("VODKA"), QStringLiteral("GIN")}, {QStringLiteral("VODKAS")}),
              QStringList{QStringLiteral("VODKA")});
    // The number, the unit, the number word and the x6 all fall away, and what is left is turned
    // into its Latin catalog form.
    EXPECT_EQ(_description(QStringLiteral("2 κιβ δύο βότκα x6")), QStringLiteral("VODKA"));
    // Pairs of Greek letters are converted together: ΟΥ gives OU, ΜΠ gives B, ΓΚ gives G and ΝΤ
    // gives D. Letter by letter, ΜΠΑΝΑΝΑ would never meet BANANA.
    EXPECT_EQ(_translit(QStringLiteral("ΦΡΑΟΥΛΑ")), QStringLiteral("FRAOULA"));
    EXPECT_EQ(_translit(QStringLiteral("ΜΠΑΝΑΝΑ")), QStringLiteral("BANANA"));
    EXPECT_EQ(_translit(QStringLiteral("ΓΚΡΕΝΑΝΤΙΝ")), QStringLiteral("GRENADIN"));
    // Only the first word is replaced here; the other Greek word keeps its spelling and its
    // accent.
    EXPECT_EQ(greekToLatin(QStringLiteral("2 μπανάνα λικέρ")), QStringLiteral("2 BANANA λικέρ"));
    const auto catalog = catalogOfPairs({{QStringLiteral("C"), QStringLiteral("CHARTREUSE GREEN 700ML")}});
    // The misspelled word is replaced by the catalog's own. The line below has a word that is
    // already right, so there is nothing to fix and no result, which spares a pointless retry.
    EXPECT_EQ(_vocabFix(QStringLiteral("2 chartruse"), *catalog), QStringLiteral("2 CHARTREUSE"));
    EXPECT_FALSE(_vocabFix(QStringLiteral("2 green"), *catalog));
}

// The worker reads the shared catalog and its own snapshot of the store while
// the UI thread searches the same catalog and keeps learning on the original.
TEST(Analysis, WorkerOnASnapshotIsUndisturbedByTheUiThread)
{
    Store store;
    store.learn(QStringLiteral("Καφέ Άλφα"), norm(QStringLiteral("2 το γνωστό μας")), QStringLiteral("6"));
    const auto catalog = drinks();
    const QStringList lines = {QStringLiteral("2 το γνωστό μας"), QStringLiteral("3 βότκα classic 70cl"),
                               QStringLiteral("12345 3"), QStringLiteral("μάνγκο πουρές 3")};
    // Computed before the second thread starts, as the undisturbed result that each round must
    // repeat. Its first row is the learned line with code 6.
    const QList<Row> expected = analyze(lines, QStringLiteral("Καφέ Άλφα"), *catalog, store, {});
    // Atomic because the worker writes it while this thread polls it. allEqual can be a plain
    // bool: only the worker touches it until join has returned.
    std::atomic<bool> done = false;
    bool allEqual = true;
    // The capture copies the store before the thread runs, so the later calls to learn work on a
    // different object. The catalog is shared through its pointer, not copied.
    std::thread worker([snapshot = store, catalog, lines, expected, &done, &allEqual] {
        for (int round = 0; round < 40; ++round) {
            const QList<Row> rows = analyze(lines, QStringLiteral("Καφέ Άλφα"), *catalog, snapshot, {});
            // The sizes are compared first, so rows[0] is not read when the list is empty. The
            // first row is the one to watch, as its code is what the other thread keeps changing.
            allEqual &= rows.size() == expected.size() && rows[0].code == expected[0].code;
        }
        done = true;
    });
    for (int i = 0; !done; ++i) {
        // Switches the taught code between 6 and 1. If the worker saw any of this, its first row
        // would sometimes carry code 1 and differ from the expected 6.
        store.learn(QStringLiteral("Καφέ Άλφα"), norm(QStringLiteral("2 το γνωστό μας")),
                    QString::number(i % 2 ? 1 : 6));
        // The result does not matter; the call is there to read the catalog at the same time as
        // the worker.
        catalog->search(QStringLiteral("βότκα"), 10);
    }
    // Must come before allEqual is read, and before the thread object is destroyed, which would
    // end the program if it were still joinable.
    worker.join();
    EXPECT_TRUE(allEqual);
}
