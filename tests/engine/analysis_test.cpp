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

std::shared_ptr<const Catalog> catalogOf(const QList<std::pair<QString, QString>> &codesAndNames)
{
    QList<Item> items;
    for (const auto &[code, name] : codesAndNames)
        items.append(Item(Item::Fields{code, name}));
    return Catalog::fromItems(items);
}

// The catalog of the description examples.
std::shared_ptr<const Catalog> drinks()
{
    static const auto catalog = catalogOf({
        {u"1"_qs, u"ΒΟΤΚΑ CLASSIC 700ML"_qs},
        {u"2"_qs, u"ΒΟΤΚΑ CLASSIC 1L"_qs},
        {u"3"_qs, u"ΠΟΤΗΡΙ CLASSIC"_qs},
        {u"4"_qs, u"ΣΙΡΟΠΙ BARISTA ΦΡΑΟΥΛΑ 700ML"_qs},
        {u"5"_qs, u"ΣΙΡΟΠΙ BARISTA ΒΑΝΙΛΙΑ 700ML"_qs},
        {u"6"_qs, u"ΤΕΚΙΛΑ SILVER 700ML"_qs},
        {u"7"_qs, u"ΠΟΥΡΕΣ ΜΑΝΓΚΟ 1KG"_qs},
        {u"8"_qs, u"BANANA LIQUEUR 700ML"_qs},
        {u"12345"_qs, u"ΒΟΤΚΑ ORIGINAL 700ML"_qs},
        {u"1234"_qs, u"ΤΖΙΝ LONDON DRY"_qs},
        {u"A-77"_qs, u"ΛΙΚΕΡ ΚΑΦΕ"_qs},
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

std::optional<Expected> only(const QList<Row> &rows)
{
    if (rows.size() != 1)
        return std::nullopt;
    const Row &r = rows[0];
    return Expected{r.name, r.score, r.how, r.qty, r.unit};
}

void expectRow(const QStringList &lines, const std::optional<Expected> &expected, const Store &store = Store(),
               const QString &orderNo = {}, const std::optional<QString> &customer = {})
{
    const QList<Row> rows = analyze(lines, customer, *drinks(), store, orderNo);
    SCOPED_TRACE(lines.join(u" / ").toStdString());
    if (!expected) {
        EXPECT_TRUE(rows.isEmpty()) << rows.value(0).name.toStdString();
        return;
    }
    const auto got = only(rows);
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
    const std::pair<QString, Expected> cases[] = {
        {u"3 βότκα classic 70cl"_qs, {u"ΒΟΤΚΑ CLASSIC 700ML"_qs, 100, how::description, u"3"_qs, u"ΤΕΜ"_qs}},
        {u"classic 2"_qs, {u"ΒΟΤΚΑ CLASSIC 700ML"_qs, 89, how::description}},
        {u"ποτήρι classic 10"_qs, {u"ΠΟΤΗΡΙ CLASSIC"_qs, 100, how::description}},
        {u"2 κιβ φράουλα barista"_qs, {u"ΣΙΡΟΠΙ BARISTA ΦΡΑΟΥΛΑ 700ML"_qs, 100, how::description, u"2"_qs, u"ΚΙΒ"_qs}},
        {u"μάνγκο πουρές 3"_qs, {u"ΠΟΥΡΕΣ ΜΑΝΓΚΟ 1KG"_qs, 100, how::description}},
        {u"2 βότκα classic (για το μπαρ)"_qs, {u"ΒΟΤΚΑ CLASSIC 700ML"_qs, 81, how::description}},
        // Found through transliteration: capped, and the line stays the source.
        {u"μπανάνα λικέρ 2"_qs, {u"BANANA LIQUEUR 700ML"_qs, 89, how::description}},
        // Half of a cut emoji does not hide the rest of the line.
        {u"3 βότκα classic 70cl "_qs + QChar(0xD83C), {u"ΒΟΤΚΑ CLASSIC 700ML"_qs, 100, how::description, u"3"_qs}},
        {QChar(0xDF7A) + u" 12345 3"_qs, {u"ΒΟΤΚΑ ORIGINAL 700ML"_qs, 100, how::code, u"3"_qs}},
        // Invisible characters do not split or hide words.
        {u"2 τεκ\u200Bίλα silver"_qs, {u"ΤΕΚΙΛΑ SILVER 700ML"_qs, 100, how::description, u"2"_qs}},
        {u"\u200F3 βότ\u00ADκα classic 70cl\uFEFF"_qs, {u"ΒΟΤΚΑ CLASSIC 700ML"_qs, 100, how::description, u"3"_qs}},
        {u"123\u200D45 3"_qs + QChar(0), {u"ΒΟΤΚΑ ORIGINAL 700ML"_qs, 100, how::code, u"3"_qs}},
    };
    for (const auto &[line, expected] : cases)
        expectRow({line}, expected);
    EXPECT_EQ(analyze({u"μπανάνα λικέρ 2"_qs}, {}, *drinks(), Store(), {}).value(0).src, u"μπανάνα λικέρ 2"_qs);
}

TEST(Analysis, LinesThatAreNotMatched)
{
    for (const QString &line : {u""_qs, u"   "_qs, u"βότκα classic"_qs /* no quantity */, u"12"_qs,
                                u"Τηλ. 2101234567"_qs, u"ΣΥΝΟΛΟ 12 ΚΙΒΩΤΙΑ"_qs, u"Κωδικός | Περιγραφή | Ποσότητα"_qs,
                                u"2 τεμ"_qs, u"2 βότκα silver"_qs /* each item shares one of two words */})
        expectRow({line}, std::nullopt);
    EXPECT_TRUE(analyze({}, {}, *drinks(), Store(), {}).isEmpty());
}

TEST(Analysis, HeadingContextPrefersItsItems)
{
    const auto syrups = catalogOf({{u"S1"_qs, u"ΣΙΡΟΠΙ BARISTA ΦΡΑΟΥΛΑ 700ML"_qs},
                                   {u"S2"_qs, u"ΣΙΡΟΠΙ HOUSE ΦΡΑΟΥΛΑ 1L"_qs},
                                   {u"P1"_qs, u"ΠΟΥΡΕΣ ΦΡΑΟΥΛΑ 1KG"_qs}});
    const QList<Row> withHeading = analyze({u"Σιρόπια Barista"_qs, u"Φράουλα 2"_qs}, {}, *syrups, Store(), {});
    ASSERT_EQ(withHeading.size(), 1);
    EXPECT_EQ(withHeading[0].code, u"S1"_qs);
    EXPECT_EQ(withHeading[0].score, 89);
    const QList<Row> without = analyze({u"Φράουλα 2"_qs}, {}, *syrups, Store(), {});
    ASSERT_EQ(without.size(), 1);
    EXPECT_EQ(without[0].code, u"P1"_qs);
    EXPECT_EQ(without[0].score, 89);
}

TEST(Analysis, ProductCodes)
{
    expectRow({u"2 ΚΙΒ 12345 ΒΟΤΚΑ"_qs}, Expected{u"ΒΟΤΚΑ ORIGINAL 700ML"_qs, 100, how::code, u"2"_qs, u"ΚΙΒ"_qs});
    expectRow({u"12345 3"_qs}, Expected{u"ΒΟΤΚΑ ORIGINAL 700ML"_qs, 100, how::code, u"3"_qs, u"ΤΕΜ"_qs});
    expectRow({u"a77 x 2"_qs}, Expected{u"ΛΙΚΕΡ ΚΑΦΕ"_qs, 100, how::code, u"2"_qs});
    // An all-digit token that shares no word with its item, in a long line, is no code.
    const QList<Row> rows = analyze({u"ΣΤΕΙΛΤΕ 1234 ΤΕΜ ΠΑΡΑΚΑΛΩ ΑΥΡΙΟ"_qs}, {}, *drinks(), Store(), {});
    EXPECT_TRUE(rows.isEmpty() || rows[0].how != how::code);
    // The order number is never read as a product code.
    expectRow({u"12345 3"_qs}, std::nullopt, Store(), u"12345"_qs);
}

TEST(Analysis, LearnedLinesComeFirst)
{
    Store store;
    store.learn(u"Καφέ Άλφα"_qs, norm(u"2 το γνωστό μας"_qs), u"1"_qs);
    store.learn(u""_qs, norm(u"2 το γνωστό μας"_qs), u"6"_qs);
    store.learn(u""_qs, norm(u"3 χαμένο"_qs), u"999"_qs);
    expectRow({u"2 το γνωστό μας"_qs}, Expected{u"ΤΕΚΙΛΑ SILVER 700ML"_qs, 100, how::learned}, store);
    expectRow({u"2 το γνωστό μας"_qs}, Expected{u"ΒΟΤΚΑ CLASSIC 700ML"_qs, 100, how::learned}, store, {},
              u"Καφέ Άλφα"_qs);
    // A taught code that left the catalog is passed over.
    expectRow({u"3 χαμένο"_qs}, std::nullopt, store);
}

TEST(Analysis, RepeatsStockTablesAndQuantityColumns)
{
    const QList<Row> repeated =
        analyze({u"3 βότκα classic 70cl"_qs, u"3 βότκα classic 0,7L"_qs, u"4 βότκα classic 70cl"_qs}, {}, *drinks(),
                Store(), {});
    ASSERT_EQ(repeated.size(), 2);
    EXPECT_EQ(repeated[1].qty, u"4"_qs);

    const QList<Row> stock = analyze(
        {u"ΑΚΙΝΗΣΙΑ ΑΠΟΘΗΚΗΣ"_qs, u"12345 | ΒΟΤΚΑ ORIGINAL | 5"_qs, u"6\tΤΕΚΙΛΑ SILVER\t7"_qs, u"ποτήρι classic 10"_qs},
        {}, *drinks(), Store(), {});
    ASSERT_EQ(stock.size(), 1);
    EXPECT_EQ(stock[0].code, u"3"_qs);

    const QList<Row> table = analyze({u"Κωδικός | Περιγραφή | Ποσότητα"_qs, u"12345 | ΒΟΤΚΑ ORIGINAL | 4"_qs,
                                      u"6 | ΤΕΚΙΛΑ SILVER | 0"_qs, u"1 | ΒΟΤΚΑ CLASSIC | "_qs},
                                     {}, *drinks(), Store(), {});
    ASSERT_EQ(table.size(), 1);
    EXPECT_EQ(table[0].code, u"12345"_qs);
    EXPECT_EQ(table[0].qty, u"4"_qs);
}

TEST(Analysis, RowsOfLine)
{
    Row marked;
    marked.src = u"2 κιβ βότκα"_qs;
    Row shortRow;
    shortRow.src = u"ΓΚ"_qs;
    Row empty;
    const QList<Row> rows = {marked, shortRow, empty};
    // The mail line still carries the bullet that preparation removed.
    EXPECT_EQ(rowsOfLine(u"- 2 κιβ βότκα"_qs, rows).size(), 1);
    EXPECT_EQ(rowsOfLine(u"- 2 κιβ βό\u200Bτκα"_qs, rows).size(), 1);
    EXPECT_EQ(rowsOfLine(u"  2 κιβ βότκα και 3 τζιν"_qs, rows).size(), 1);
    EXPECT_TRUE(rowsOfLine(u"ΓΚΟΡΝΤΟΝΣ 2"_qs, rows).isEmpty());
    ASSERT_EQ(rowsOfLine(u"ΓΚ"_qs, rows).size(), 1);
    EXPECT_EQ(rowsOfLine(u"ΓΚ"_qs, rows)[0].src, u"ΓΚ"_qs);
    // A line with half of a surrogate pair still finds the row made from it.
    const QString broken = u"- 3 βότκα classic 70cl "_qs + QChar(0xD83C);
    EXPECT_EQ(rowsOfLine(broken, analyze({broken}, {}, *drinks(), Store(), {})).size(), 1);
}

TEST(FuzzyDescription, WordsAndRetries)
{
    EXPECT_TRUE(_sameWord(u"SYRUP"_qs, u"SYRUPS"_qs));
    EXPECT_FALSE(_sameWord(u"GIN"_qs, u"GINGER"_qs));
    EXPECT_TRUE(_sameWord(u"CHARTRUSE"_qs, u"CHARTREUSE"_qs));
    EXPECT_EQ(_common({u"VODKA"_qs, u"GIN"_qs}, {u"VODKAS"_qs}), QStringList{u"VODKA"_qs});
    EXPECT_EQ(_description(u"2 κιβ δύο βότκα x6"_qs), u"VODKA"_qs);
    EXPECT_EQ(_translit(u"ΦΡΑΟΥΛΑ"_qs), u"FRAOULA"_qs);
    EXPECT_EQ(_translit(u"ΜΠΑΝΑΝΑ"_qs), u"BANANA"_qs);
    EXPECT_EQ(_translit(u"ΓΚΡΕΝΑΝΤΙΝ"_qs), u"GRENADIN"_qs);
    EXPECT_EQ(greekToLatin(u"2 μπανάνα λικέρ"_qs), u"2 BANANA λικέρ"_qs);
    const auto catalog = catalogOf({{u"C"_qs, u"CHARTREUSE GREEN 700ML"_qs}});
    EXPECT_EQ(_vocabFix(u"2 chartruse"_qs, *catalog), u"2 CHARTREUSE"_qs);
    EXPECT_FALSE(_vocabFix(u"2 green"_qs, *catalog));
}

// The worker reads the shared catalog and its own snapshot of the store while
// the UI thread searches the same catalog and keeps learning on the original.
TEST(Analysis, WorkerOnASnapshotIsUndisturbedByTheUiThread)
{
    Store store;
    store.learn(u"Καφέ Άλφα"_qs, norm(u"2 το γνωστό μας"_qs), u"6"_qs);
    const auto catalog = drinks();
    const QStringList lines = {u"2 το γνωστό μας"_qs, u"3 βότκα classic 70cl"_qs, u"12345 3"_qs, u"μάνγκο πουρές 3"_qs};
    const QList<Row> expected = analyze(lines, u"Καφέ Άλφα"_qs, *catalog, store, {});
    std::atomic<bool> done = false;
    bool allEqual = true;
    std::thread worker([snapshot = store, catalog, lines, expected, &done, &allEqual] {
        for (int round = 0; round < 40; ++round) {
            const QList<Row> rows = analyze(lines, u"Καφέ Άλφα"_qs, *catalog, snapshot, {});
            allEqual &= rows.size() == expected.size() && rows[0].code == expected[0].code;
        }
        done = true;
    });
    for (int i = 0; !done; ++i) {
        store.learn(u"Καφέ Άλφα"_qs, norm(u"2 το γνωστό μας"_qs), QString::number(i % 2 ? 1 : 6));
        catalog->search(u"βότκα"_qs, 10);
    }
    worker.join();
    EXPECT_TRUE(allEqual);
}
