#include "engine/catalog.h"
#include "engine/format_error.h"
#include "engine/xlsx_reader.h"

#include "tests/support/qt_printers.h"
#include "tests/support/xlsx_builder.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace engine;

namespace {

using Rows = QList<QStringList>;
using Number = std::optional<double>;
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

std::shared_ptr<const Catalog> catalogOf(const Rows &rows)
{
    return Catalog::fromSheet(readXlsx(testsupport::xlsxFromRows(rows)));
}

QString refusal(const std::function<void()> &read)
{
    try {
        read();
    } catch (const FormatError &error) {
        return error.message();
    }
    return u"(accepted)"_qs;
}

QStringList codesOf(const QList<Item> &items)
{
    QStringList codes;
    for (const Item &item : items)
        codes.append(item.code());
    return codes;
}

QStringList codesOf(const ItemsView &items)
{
    QStringList codes;
    for (const Item &item : items)
        codes.append(item.code());
    return codes;
}

std::shared_ptr<const Catalog> catalogOfNames(const QList<std::pair<QString, QString>> &codesAndNames,
                                              const QStringList &inactive = {})
{
    QList<Item> items;
    for (const auto &[code, name] : codesAndNames)
        items.append(Item({.code = code, .name = name, .active = !inactive.contains(code)}));
    return Catalog::fromItems(items);
}

const QString itemsRefusal = u"Δεν βρέθηκαν στήλες για κωδικό και περιγραφή είδους.\n"
                             u"Χρειάζεται στήλη «Κωδικός» και στήλη «Όνομα» ή «Περιγραφή».\n\n"
                             u"Στήλες του αρχείου: "_qs;
const QString boxesRefusal =
    u"Το αρχείο χρειάζεται στήλη «Κωδικός» και στήλη «Τεμ/Κιβώτιο».\n\nΣτήλες του αρχείου: "_qs;

}  // namespace

TEST(CatalogFile, ColumnsAreFoundByExactNamesFirstThenByWords)
{
    struct Case {
        QStringList headers;
        QString code, name, aux;  // the header each field must come from ("" for none)
    };
    const Case cases[] = {
        {{u"Κωδ. Είδους"_qs, u"Περιγραφή"_qs}, u"Κωδ. Είδους"_qs, u"Περιγραφή"_qs, {}},
        {{u"Βοηθητικός Κωδικός"_qs, u"Κωδικός"_qs, u"Όνομα"_qs}, u"Κωδικός"_qs, u"Όνομα"_qs, u"Βοηθητικός Κωδικός"_qs},
        // The order of the exact names decides, not the order of the columns.
        {{u"SKU"_qs, u"Περιγραφή Είδους"_qs, u"Code"_qs}, u"Code"_qs, u"Περιγραφή Είδους"_qs, {}},
        {{u" κωδικός"_qs, u"ΠΕΡΙΓΡΑΦΉ "_qs}, u" κωδικός"_qs, u"ΠΕΡΙΓΡΑΦΉ "_qs, {}},
        // Excluded words pass over a header that holds a wanted word.
        {{u"Κωδικός Πελάτη"_qs, u"Κωδ Προϊόντος"_qs, u"Οικογένεια Περιγραφή"_qs, u"Περιγραφή Προϊόντος"_qs},
         u"Κωδ Προϊόντος"_qs,
         u"Περιγραφή Προϊόντος"_qs,
         {}},
        {{u"Κωδικός Εργοστασίου"_qs, u"Item Code"_qs, u"Descr."_qs, u"Βοηθ. Κωδ."_qs},
         u"Item Code"_qs,
         u"Descr."_qs,
         u"Βοηθ. Κωδ."_qs},
    };
    for (const Case &c : cases) {
        QStringList values;
        for (qsizetype i = 0; i < c.headers.size(); ++i)
            values.append(QStringLiteral("v%1").arg(i));
        const auto valueOf = [&](const QString &header) { return values.value(c.headers.indexOf(header)); };
        const auto catalog = catalogOf({c.headers, values});
        const std::string what = c.headers.join(u", ").toStdString();
        ASSERT_EQ(catalog->items().size(), 1) << what;
        const Item &item = catalog->items().first();
        EXPECT_EQ(item.code(), valueOf(c.code)) << what;
        EXPECT_EQ(item.name(), valueOf(c.name)) << what;
        EXPECT_EQ(item.aux(), valueOf(c.aux)) << what;
    }
}

TEST(CatalogFile, ReadsEveryFieldOfTheErpExport)
{
    const auto catalog = catalogOf({
        {u"Κωδικός"_qs, u"Περιγραφή"_qs, u"Βοηθητικός Κωδικός"_qs, u"Κωδικός Εργοστασίου"_qs, u"Barcode"_qs,
         u"Όνομα - Προμηθευτής"_qs, u"Ενεργό"_qs, u"1η Μ.Μ."_qs, u"2η Μ.Μ."_qs, u"Σχέση"_qs},
        {u" A-12 "_qs, u" Ούζο Πλωμάρι 6X0.7LT "_qs, u"AUX 1"_qs, u"F-77"_qs, u"5201234567890"_qs, u"Πλωμάρι ΑΕ"_qs,
         u"Ναι"_qs, u"ΤΕΜ"_qs, u"ΚΙΒ"_qs, u"12"_qs},
        {u""_qs, u"Χωρίς κωδικό"_qs},
        {u"B"_qs, u""_qs, u""_qs, u""_qs, u""_qs, u""_qs, u"Όχι"_qs},
    });
    ASSERT_EQ(catalog->items().size(), 2);
    const Item &item = catalog->items()[0];
    EXPECT_EQ(item.code(), u"A-12"_qs);
    EXPECT_EQ(item.name(), u"Ούζο Πλωμάρι 6X0.7LT"_qs);
    EXPECT_EQ(item.aux(), u"AUX 1"_qs);
    EXPECT_EQ(item.factory(), u"F-77"_qs);
    EXPECT_EQ(item.barcode(), u"5201234567890"_qs);
    EXPECT_EQ(item.supplier(), u"Πλωμάρι ΑΕ"_qs);
    EXPECT_TRUE(item.active());
    EXPECT_EQ(item.piecesPerBox(), 12);  // the ratio column wins over the name's 6
    EXPECT_EQ(item.nname(), u"ΟΥΖΟ ΠΛΩΜΑΡΙ 6X0 7LT"_qs);
    EXPECT_EQ(catalog->items()[1].code(), u"B"_qs);
    EXPECT_FALSE(catalog->items()[1].active());
    EXPECT_EQ(codesOf(catalog->active()), QStringList{u"A-12"_qs});
}

TEST(CatalogFile, AFileWithoutCodeOrNameIsRefusedWithItsHeaders)
{
    struct Case {
        QStringList headers;
        QString listed;
    };
    QStringList thirteen;
    for (int i = 1; i <= 13; ++i)
        thirteen.append(QStringLiteral("Στήλη %1").arg(i));
    const Case cases[] = {
        // BARCODE holds CODE but is excluded from the code column.
        {{u"Barcode"_qs, u"Περιγραφή"_qs}, u"Barcode, Περιγραφή"_qs},
        // The supplier's column holds ΟΝΟΜΑ but also ΠΡΟΜΗΘ.
        {{u"Κωδικός"_qs, u"Όνομα - Προμηθευτής"_qs}, u"Κωδικός, Όνομα - Προμηθευτής"_qs},
        {thirteen, thirteen.mid(0, 12).join(u", ")},
        {{}, {}},
    };
    for (const Case &c : cases) {
        const QByteArray bytes = testsupport::xlsxFromRows(c.headers.isEmpty() ? Rows{} : Rows{c.headers});
        EXPECT_EQ(refusal([&] { Catalog::fromSheet(readXlsx(bytes)); }), itemsRefusal + c.listed);
    }
}

TEST(CatalogFile, PiecesPerBoxComeFromTheColumnOrElseFromTheName)
{
    struct Case {
        QString header;  // empty: the file has no such column
        QString cell;
        QString name;
        Number expected;
    };
    const Case cases[] = {
        {u"Τεμ/Κιβώτιο"_qs, u"1"_qs, u"ΟΥΖΟ 6X0.7LT"_qs, 1},  // a column naming boxes may say 1
        {u"Pieces per case"_qs, u"1"_qs, u"ΟΥΖΟ 6X0.7LT"_qs, 1},
        {u"Συντελεστής"_qs, u"1"_qs, u"ΟΥΖΟ 6X0.7LT"_qs, 6},  // a ratio of 1 says nothing
        {u"Συντελεστής"_qs, u"1"_qs, u"ΟΥΖΟ"_qs, std::nullopt},
        {u"Συντελεστής"_qs, u"2"_qs, u"ΟΥΖΟ 6X0.7LT"_qs, 2},
        {u"Τεμ/Κιβώτιο"_qs, u"6,5"_qs, u""_qs, 6.5},
        {u"Τεμ/Κιβώτιο"_qs, u" 12 "_qs, u""_qs, 12},
        {u"Τεμ/Κιβώτιο"_qs, u"0"_qs, u"ΚΙΒ 24 ΤΜΧ"_qs, 24},
        {u"Τεμ/Κιβώτιο"_qs, u"-3"_qs, u""_qs, std::nullopt},
        {u"Τεμ/Κιβώτιο"_qs, u"12 τεμ"_qs, u""_qs, std::nullopt},
        {u"Τεμ/Κιβώτιο"_qs, u"inf"_qs, u"ΟΥΖΟ 6X0.7LT"_qs, 6},
        {u"Τεμ/Κιβώτιο"_qs, u"nan"_qs, u"ΟΥΖΟ 6X0.7LT"_qs, 6},
        {u"Τεμ/Κιβώτιο"_qs, u"1e400"_qs, u""_qs, std::nullopt},
        {u""_qs, u""_qs, u"24 x 330ML"_qs, 24},
    };
    for (const Case &c : cases) {
        Rows rows = {{u"Κωδικός"_qs, u"Περιγραφή"_qs}, {u"A"_qs, c.name}};
        if (!c.header.isEmpty())
            rows[0].append(c.header), rows[1].append(c.cell);
        const auto catalog = catalogOf(rows);
        ASSERT_EQ(catalog->items().size(), 1);
        EXPECT_EQ(catalog->items()[0].piecesPerBox(), c.expected) << (c.header + u' ' + c.cell).toStdString();
    }
}

TEST(CatalogFile, PiecesPerBoxFromTheName)
{
    struct Case {
        QString name;
        Number expected;
    };
    const Case cases[] = {
        {u"ΟΥΖΟ 6X0.7LT"_qs, 6},
        {u"ΚΙΒ 24 ΤΜΧ"_qs, 24},
        {u"kib24tmx"_qs, 24},
        {u"1X5LT"_qs, std::nullopt},
        {u"ΚΙΒ1ΤΜΧ 6X1L"_qs, 6},
        {u"16X1L"_qs, 16},
        {u"126X1L"_qs, std::nullopt},
        {u"12x1,5L"_qs, 12},
        {u"σιρόπι 6χ700ml"_qs, 6},
        {u"Χ6X1L"_qs, std::nullopt},
        {u"ΚΙΒ 12 ΤΕΜ"_qs, std::nullopt},
        {u"ΒΟΤΚΑ 0,7L"_qs, std::nullopt},
        {u"6X70CLASSIC"_qs, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(perBoxFromName(c.name), c.expected) << c.name.toStdString();
}

TEST(CatalogFile, ActiveCells)
{
    struct Case {
        QString cell;
        bool active;
    };
    const Case cases[] = {
        {u"Όχι"_qs, false}, {u"no"_qs, false}, {u"False"_qs, false}, {u"0"_qs, false},      {u" όχι. "_qs, false},
        {u"ΝΑΙ"_qs, true},  {u"1"_qs, true},   {u""_qs, true},       {u"Όχι πια"_qs, true},
    };
    for (const Case &c : cases) {
        const auto catalog = catalogOf({{u"Κωδικός"_qs, u"Όνομα"_qs, u"Ενεργό"_qs}, {u"A"_qs, u"X"_qs, c.cell}});
        EXPECT_EQ(catalog->items()[0].active(), c.active) << c.cell.toStdString();
    }
    // "Ανενεργό" holds ΕΝΕΡΓ but is no active column: its cells change nothing.
    const auto inverted = catalogOf({{u"Κωδικός"_qs, u"Όνομα"_qs, u"Ανενεργό"_qs}, {u"A"_qs, u"X"_qs, u"Όχι"_qs}});
    EXPECT_TRUE(inverted->items()[0].active());
}

TEST(CatalogIndexes, CodesByRowAndByKey)
{
    const auto catalog = catalogOf({
        {u"Κωδικός"_qs, u"Όνομα"_qs, u"Barcode"_qs, u"Ενεργό"_qs, u"Βοηθητικός Κωδικός"_qs},
        {u"A-12"_qs, u"first"_qs, u""_qs, u""_qs, u"a 12"_qs},
        {u"AB"_qs, u"letters"_qs},
        {u"7"_qs, u"short"_qs},
        {u"OLD"_qs, u"inactive"_qs, u"5201111111111"_qs, u"Όχι"_qs},
        {u"NEW"_qs, u"active"_qs, u"5201111111111"_qs},
        {u"D1"_qs, u"first of two"_qs},
        {u"D1"_qs, u"second of two"_qs},
    });
    EXPECT_EQ(codesOf(catalog->items()),
              (QStringList{u"A-12"_qs, u"AB"_qs, u"7"_qs, u"OLD"_qs, u"NEW"_qs, u"D1"_qs, u"D1"_qs}));
    EXPECT_EQ(codesOf(catalog->active()), (QStringList{u"A-12"_qs, u"AB"_qs, u"7"_qs, u"NEW"_qs, u"D1"_qs, u"D1"_qs}));
    ASSERT_NE(catalog->byCode(u"D1"_qs), nullptr);
    EXPECT_EQ(catalog->byCode(u"D1"_qs)->name(), u"second of two"_qs);
    EXPECT_EQ(catalog->byCode(u"a-12"_qs), nullptr);

    EXPECT_EQ(Catalog::codeKey(u"a-12 b"_qs), u"A12B"_qs);
    // The code and the aux code give the same key: the item is listed once.
    EXPECT_EQ(codesOf(catalog->codeIndex(u"A12"_qs)), QStringList{u"A-12"_qs});
    EXPECT_TRUE(catalog->codeIndex(u"AB"_qs).isEmpty());
    EXPECT_TRUE(catalog->codeIndex(u"7"_qs).isEmpty());
    EXPECT_EQ(codesOf(catalog->codeIndex(u"5201111111111"_qs)), (QStringList{u"NEW"_qs, u"OLD"_qs}));
    EXPECT_EQ(catalog->activeNames().texts().size(), catalog->active().size());
    EXPECT_EQ(catalog->activeNames().texts()[3], catalog->active()[3].cname());
}

TEST(CatalogIndexes, VocabularyHoldsLongCapitalWordsOfActiveItems)
{
    const auto catalog = catalogOfNames(
        {{u"1"_qs, u"Ούζο Πλωμάρι 700ml"_qs}, {u"2"_qs, u"Λικέρ Παξιμάδι ΟΥΖ"_qs}, {u"3"_qs, u"Μαστίχα Χίου"_qs}},
        {u"3"_qs});
    EXPECT_EQ(catalog->vocab().words, (QSet<QString>{u"ΟΥΖΟ"_qs, u"ΠΛΩΜΑΡΙ"_qs, u"LIQUEUR"_qs, u"ΠΑΞΙΜΑΔΙ"_qs}));
    EXPECT_EQ(catalog->vocab().byFirst.value(u'Π'), (QStringList{u"ΠΑΞΙΜΑΔΙ"_qs, u"ΠΛΩΜΑΡΙ"_qs}));
    EXPECT_EQ(catalog->vocab().byFirst.value(u'L'), QStringList{u"LIQUEUR"_qs});
    EXPECT_EQ(catalog->vocab().byFirst.size(), 3);
}

TEST(CatalogPerBox, TheBoxesFile)
{
    const auto perBox = loadPerBox(readXlsx(testsupport::xlsxFromRows({
        {u"Κωδ Είδους"_qs, u"Κιβώτιο (τεμ)"_qs},
        {u"A"_qs, u"12"_qs},
        {u"B"_qs, u"6,5"_qs},
        {u"C"_qs, u"0"_qs},
        {u"D"_qs, u"-3"_qs},
        {u"E"_qs, u"abc"_qs},
        {u""_qs, u"12"_qs},
        {u" F "_qs, u"1"_qs},
        {u"G"_qs, u"inf"_qs},
        {u"H"_qs, u" 8 "_qs},
        {u"A"_qs, u"24"_qs},
    })));
    EXPECT_EQ(perBox, (PerBoxMap{{u"A"_qs, 24}, {u"B"_qs, 6.5}, {u"F"_qs, 1}, {u"H"_qs, 8}}));

    const QStringList refused[] = {
        {u"Κωδικός"_qs, u"Barcode"_qs},
        {u"Βοηθητικός Κωδικός"_qs, u"Τεμ/Κιβώτιο"_qs},
    };
    for (const QStringList &headers : refused) {
        const QByteArray bytes = testsupport::xlsxFromRows({headers});
        EXPECT_EQ(refusal([&] { loadPerBox(readXlsx(bytes)); }), boxesRefusal + headers.join(u", "));
    }
}

TEST(CatalogPerBox, ApplyingGivesANewCatalogAndLeavesTheOldOne)
{
    const auto catalog = catalogOf({
        {u"Κωδικός"_qs, u"Όνομα"_qs},
        {u"A"_qs, u"ΟΥΖΟ 6X0.7LT"_qs},
        {u"B"_qs, u"ΟΥΖΟ"_qs},
        {u"C"_qs, u"ΟΥΖΟ 12X1L"_qs},
    });
    const auto changed =
        catalog->applyPerBox({{u"A"_qs, 24}, {u"B"_qs, 0}, {u"C"_qs, notANumber}, {u"ZZ"_qs, 5}, {u"c"_qs, 3}});
    EXPECT_EQ(changed->byCode(u"A"_qs)->piecesPerBox(), 24);
    EXPECT_EQ(changed->items()[0].piecesPerBox(), 24);
    EXPECT_EQ(changed->active()[0].piecesPerBox(), 24);
    EXPECT_EQ(changed->byCode(u"B"_qs)->piecesPerBox(), std::nullopt);
    EXPECT_EQ(changed->byCode(u"C"_qs)->piecesPerBox(), 12);
    EXPECT_EQ(changed->byCode(u"ZZ"_qs), nullptr);
    EXPECT_EQ(catalog->byCode(u"A"_qs)->piecesPerBox(), 6);

    // The last value applied wins.
    const auto again = changed->applyPerBox({{u"A"_qs, 2.5}, {u"B"_qs, infinity}});
    EXPECT_EQ(again->byCode(u"A"_qs)->piecesPerBox(), 2.5);
    EXPECT_EQ(again->byCode(u"B"_qs)->piecesPerBox(), std::nullopt);
    EXPECT_EQ(again->byCode(u"A"_qs)->cname(), catalog->byCode(u"A"_qs)->cname());

    for (const double invalid : {0.0, -1.0, infinity, notANumber})
        EXPECT_EQ(Item({.code = u"X"_qs, .piecesPerBox = invalid}).piecesPerBox(), std::nullopt);
}

TEST(CatalogPerBox, BoxesAndPiecesOfALine)
{
    const auto catalog = catalogOf({
        {u"Κωδικός"_qs, u"Όνομα"_qs, u"Τεμ/Κιβώτιο"_qs},
        {u"P12"_qs, u"ΟΥΖΟ"_qs, u"12"_qs},
        {u"NONE"_qs, u"ΟΥΖΟ"_qs},
    });
    struct Case {
        QString code, qty, unit;
        BoxesPieces expected;
    };
    const Case cases[] = {
        {u"P12"_qs, u"2"_qs, u"ΚΙΒ"_qs, {2, 24}},
        {u"P12"_qs, u"30"_qs, u"ΤΕΜ"_qs, {2.5, 30}},
        {u"P12"_qs, u"7"_qs, u"ΤΕΜ"_qs, {0.58, 7}},
        {u"P12"_qs, u"1,5"_qs, u"ΚΙΒ"_qs, {1.5, 18}},
        {u"P12"_qs, u" 2 "_qs, u"ΚΙΒ"_qs, {2, 24}},
        {u"P12"_qs, u"0,005"_qs, u"ΚΙΒ"_qs, {0.01, 0.06}},  // halves away from zero
        {u"NONE"_qs, u"3"_qs, u"ΚΙΒ"_qs, {3, std::nullopt}},
        {u"NONE"_qs, u"3"_qs, u"ΤΕΜ"_qs, {std::nullopt, 3}},
        {u"UNKNOWN"_qs, u"2"_qs, u"ΚΙΒ"_qs, {2, std::nullopt}},
        {u"P12"_qs, u"abc"_qs, u"ΚΙΒ"_qs, {}},
        {u"P12"_qs, u"2"_qs, u"ΛΙΤ"_qs, {}},
        {u"P12"_qs, u"inf"_qs, u"ΚΙΒ"_qs, {}},
        // A quantity beyond what a double holds to the hundredth is none.
        {u"P12"_qs, u"1e308"_qs, u"ΚΙΒ"_qs, {}},
        {u"P12"_qs, u"1e13"_qs, u"ΚΙΒ"_qs, {1e13, std::nullopt}},
    };
    for (const Case &c : cases) {
        const BoxesPieces got = catalog->boxesPieces(c.code, c.qty, c.unit);
        EXPECT_EQ(got, c.expected) << (c.code + u' ' + c.qty + u' ' + c.unit).toStdString() << " gave "
                                   << got.boxes.value_or(-1) << ", " << got.pieces.value_or(-1);
    }
}

TEST(CatalogSearch, WordsInTheSearchTextThenFuzzyNames)
{
    const auto catalog = catalogOf({
        {u"Κωδικός"_qs, u"Όνομα"_qs, u"Βοηθητικός Κωδικός"_qs, u"Κωδικός Εργοστασίου"_qs, u"Barcode"_qs,
         u"Όνομα - Προμηθευτής"_qs, u"Ενεργό"_qs},
        {u"V1"_qs, u"Absolut Vodka Lemon 700ml"_qs, u""_qs, u""_qs, u"5200000000011"_qs, u"Pernod"_qs},
        {u"V2"_qs, u"Absolut Βότκα Mango 700ml"_qs, u"AX-9"_qs, u""_qs, u""_qs, u"Pernod"_qs},
        {u"V3"_qs, u"ABSOLUT VODKA MINT 1L"_qs, u""_qs, u"FAB 31"_qs, u""_qs, u"Pernod"_qs},
        {u"S1"_qs, u"Smirnoff Vodka Lemon"_qs},
        {u"G1"_qs, u"Gin Gordons"_qs},
        {u"V0"_qs, u"Absolut Vodka Citron"_qs, u""_qs, u""_qs, u""_qs, u""_qs, u"Όχι"_qs},
    });
    struct Case {
        QString query;
        qsizetype limit;
        bool activeOnly;
        QStringList codes;
    };
    const Case cases[] = {
        {u""_qs, 2, true, {u"V1"_qs, u"V2"_qs}},
        {u"  "_qs, 300, false, {u"V1"_qs, u"V2"_qs, u"V3"_qs, u"S1"_qs, u"G1"_qs, u"V0"_qs}},
        // Three hold every word; SMIRNOFF VODKA LEMON follows on its fuzzy score.
        {u"absolut βότκα"_qs, 300, true, {u"V1"_qs, u"V2"_qs, u"V3"_qs, u"S1"_qs}},
        {u"absolut βότκα"_qs, 300, false, {u"V1"_qs, u"V2"_qs, u"V3"_qs, u"V0"_qs, u"S1"_qs}},
        {u"absolut βότκα"_qs, 2, true, {u"V1"_qs, u"V2"_qs}},
        // Codes, the aux and factory codes and the barcode are searched; the supplier is not.
        {u"ax-9"_qs, 300, true, {u"V2"_qs}},
        {u"fab 31"_qs, 300, true, {u"V3"_qs}},
        {u"00000000011"_qs, 300, true, {u"V1"_qs}},
        {u"pernod"_qs, 300, true, {}},
        // CITRON and GIN GORDON score exactly 50 (they share I, R, O, N); the inactive citron is left out.
        {u"citron"_qs, 300, true, {u"G1"_qs}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(codesOf(catalog->search(c.query, c.limit, c.activeOnly)), c.codes) << c.query.toStdString();
}

TEST(CatalogSearch, FuzzyNamesFollowOnlyFewerThanFifteenHits)
{
    for (const int holders : {14, 15, 20}) {
        QList<std::pair<QString, QString>> items;
        QStringList expected;
        for (int i = 0; i < holders; ++i) {
            items.append({QString::number(i), QStringLiteral("MONIN SYRUP %1").arg(QChar(u'A' + i))});
            expected.append(QString::number(i));
        }
        items.insert(3, {u"near"_qs, u"MONIN SYRU"_qs});
        if (holders < 15)
            expected.append(u"near"_qs);
        const auto catalog = catalogOfNames(items);
        EXPECT_EQ(codesOf(catalog->search(u"monin syrup"_qs, 300)), expected) << holders;
    }
}

TEST(CatalogSearch, ActiveAlternative)
{
    const auto catalog = catalogOfNames({{u"V1"_qs, u"Absolut Vodka Lemon 700ml"_qs},
                                         {u"V2"_qs, u"Absolut Vodka Mango 700ml"_qs},
                                         {u"V0"_qs, u"Absolut Vodka Citron"_qs},
                                         {u"T0"_qs, u"Τεκίλα Olmeca Gold"_qs}},
                                        {u"V0"_qs, u"T0"_qs});
    const Item *alternative = catalog->activeAlternative(u"V0"_qs);
    ASSERT_NE(alternative, nullptr);
    EXPECT_EQ(alternative->code(), u"V1"_qs);  // the first of equal scores
    EXPECT_EQ(catalog->activeAlternative(u"T0"_qs), nullptr);
    EXPECT_EQ(catalog->activeAlternative(u"V1"_qs), nullptr);
    EXPECT_EQ(catalog->activeAlternative(u"XX"_qs), nullptr);

    const auto noneActive = catalogOfNames({{u"V0"_qs, u"Absolut Vodka Citron"_qs}}, {u"V0"_qs});
    EXPECT_EQ(noneActive->activeAlternative(u"V0"_qs), nullptr);
    EXPECT_TRUE(noneActive->search(u"absolut"_qs, 10).isEmpty());
}
