/*
 * Checks how an item catalog is read from a spreadsheet, indexed, searched and combined with
 * pieces-per-box values. Many tests write rows of text as xlsx bytes in memory and read them back
 * through the same reader the engine offers, so header matching, trimming and number parsing are
 * covered in one pass. Where only codes and names matter, the catalog is made from items directly,
 * without a sheet. Derived keys are held against the plain functions that define them, and
 * refusals against the full message text. The tests share nothing but helpers and constant texts,
 * so they can run alone or in any order.
 */
#include "engine/canon_p.h"
#include "engine/catalog.h"
#include "engine/fuzzy_choices_p.h"
#include "engine/format_error.h"
#include "engine/line_preparation_p.h"
#include "engine/text_keys.h"
#include "engine/xlsx_reader.h"

#include "tests/engine/choice_words_expect.h"
#include "tests/support/order_generator.h"
#include "tests/support/qt_printers.h"
#include "tests/support/xlsx_builder.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace engine;

namespace {

using Rows = QList<QStringList>;
using Number = std::optional<double>;
// Infinity and NaN go in as pieces-per-box values that must be turned down. NaN is unequal to
// itself, so it can serve as input here but not as an expected value in EXPECT_EQ.
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// The first row becomes the headers. A row may be shorter than the header row, and the cells it
// lacks then count as empty. A FormatError is not caught here, so it fails the test that called.
std::shared_ptr<const Catalog> catalogOf(const Rows &rows)
{
    return Catalog::fromSheet(readXlsx(testsupport::xlsxFromRows(rows)));
}

// Gives the message of the FormatError that the call throws. Exceptions of other types pass
// through and fail the test.
QString refusal(const std::function<void()> &read)
{
    try {
        read();
    } catch (const FormatError &error) {
        return error.message();
    }
    // A text that matches none of the expected messages, so a file that is accepted by mistake
    // fails the comparison.
    return QStringLiteral("(accepted)");
}

// Keeps order and repeats, so a comparison of codes also checks the order of the items and whether
// one is listed twice.
QStringList codesOf(const QList<Item> &items)
{
    QStringList codes;
    for (const Item &item : items)
        codes.append(item.code());
    return codes;
}

// The same for a view of items, so that both kinds of result can be compared with a plain list of
// codes.
QStringList codesOf(const ItemsView &items)
{
    QStringList codes;
    for (const Item &item : items)
        codes.append(item.code());
    return codes;
}

// The inactive list holds codes, not names. Fields other than code, name and active keep their
// defaults, so these items have no aux code, barcode or supplier to be found by.
std::shared_ptr<const Catalog> catalogOfNames(const QList<std::pair<QString, QString>> &codesAndNames,
                                              const QStringList &inactive = {})
{
    QList<Item> items;
    for (const auto &[code, name] : codesAndNames)
        items.append(Item({.code = code, .name = name, .active = !inactive.contains(code)}));
    return Catalog::fromItems(items);
}

// Each item's keys are those of its name alone, and the catalog's fuzzy
// choices hold the words that their texts give.
void expectKeysOfTheirNames(const Catalog &catalog)
{
    for (const Item &item : catalog.items()) {
        const QStringView name(item.name());
        EXPECT_EQ(item.nname(), oneScript(name)) << item.name().toStdString();
        EXPECT_EQ(item.cname(), canon(name)) << item.name().toStdString();
        EXPECT_EQ(item.words(), meaningful(name)) << item.name().toStdString();
    }
    // Choices made afresh from the texts alone give a second result to hold the catalog's own
    // words against. The check takes the texts themselves as given; CodesByRowAndByKey compares
    // one of them with its item.
    expectSameChoiceWords(catalog.activeNames().words(), Choices(catalog.activeNames().texts()).words());
}

// The message up to the point where the file's headers are listed. Tests append the headers and
// compare the whole text, so any change of wording, spacing or line breaks in the engine must be
// made here too.
const QString itemsRefusal = QStringLiteral("Δεν βρέθηκαν στήλες για κωδικό και περιγραφή είδους.\n"
                                            "Χρειάζεται στήλη «Κωδικός» και στήλη «Όνομα» ή «Περιγραφή».\n\n"
                                            "Στήλες του αρχείου: ");
// The counterpart for the boxes file, which needs a column for pieces per box instead of one for
// the name.
const QString boxesRefusal =
    QStringLiteral("Το αρχείο χρειάζεται στήλη «Κωδικός» και στήλη «Τεμ/Κιβώτιο».\n\nΣτήλες του αρχείου: ");

}  // namespace

// Each value cell carries the index of its column, so a field's text tells which column it was
// read from. With the headers Βοηθητικός Κωδικός, Κωδικός, Όνομα the values are v0, v1, v2, and
// the item must have code v1, name v2 and aux v0.
TEST(CatalogFile, ColumnsAreFoundByExactNamesFirstThenByWords)
{
    struct Case {
        QStringList headers;
        // A header must be spelled here as it is in the list, outer spaces included, or the lookup
        // of its value finds nothing.
        QString code, name, aux;  // the header each field must come from ("" for none)
    };
    const Case cases[] = {
        {{QStringLiteral("Κωδ. Είδους"), QStringLiteral("Περιγραφή")},
         QStringLiteral("Κωδ. Είδους"),
         QStringLiteral("Περιγραφή"),
         {}},
        {{QStringLiteral("Βοηθητικός Κωδικός"), QStringLiteral("Κωδικός"), QStringLiteral("Όνομα")},
         QStringLiteral("Κωδικός"),
         QStringLiteral("Όνομα"),
         QStringLiteral("Βοηθητικός Κωδικός")},
        // The order of the exact names decides, not the order of the columns.
        {{QStringLiteral("SKU"), QStringLiteral("Περιγραφή Είδους"), QStringLiteral("Code")},
         QStringLiteral("Code"),
         QStringLiteral("Περιγραφή Είδους"),
         {}},
        {{QStringLiteral(" κωδικός"), QStringLiteral("ΠΕΡΙΓΡΑΦΉ ")},
         QStringLiteral(" κωδικός"),
         QStringLiteral("ΠΕΡΙΓΡΑΦΉ "),
         {}},
        // Excluded words pass over a header that holds a wanted word.
        {{QStringLiteral("Κωδικός Πελάτη"), QStringLiteral("Κωδ Προϊόντος"), QStringLiteral("Οικογένεια Περιγραφή"),
          QStringLiteral("Περιγραφή Προϊόντος")},
         QStringLiteral("Κωδ Προϊόντος"),
         QStringLiteral("Περιγραφή Προϊόντος"),
         {}},
        {{QStringLiteral("Κωδικός Εργοστασίου"), QStringLiteral("Item Code"), QStringLiteral("Descr."),
          QStringLiteral("Βοηθ. Κωδ.")},
         QStringLiteral("Item Code"),
         QStringLiteral("Descr."),
         QStringLiteral("Βοηθ. Κωδ.")},
    };
    for (const Case &c : cases) {
        QStringList values;
        for (qsizetype i = 0; i < c.headers.size(); ++i)
            values.append(QStringLiteral("v%1").arg(i));
        // For an empty header indexOf gives -1, and value(-1) gives an empty string. A field
        // without a column is thereby expected to be empty.
        const auto valueOf = [&](const QString &header) { return values.value(c.headers.indexOf(header)); };
        const auto catalog = catalogOf({c.headers, values});
        const std::string what = c.headers.join(u", ").toStdString();
        // Must stop the test on failure, as first() below may not be called on an empty list.
        ASSERT_EQ(catalog->items().size(), 1) << what;
        const Item &item = catalog->items().first();
        EXPECT_EQ(item.code(), valueOf(c.code)) << what;
        EXPECT_EQ(item.name(), valueOf(c.name)) << what;
        EXPECT_EQ(item.aux(), valueOf(c.aux)) << what;
    }
}

// Outer spaces are cut from cells. Of the three data rows two become items: the one without a code
// is dropped although it has a name, while B stays although its name is empty.
TEST(CatalogFile, ReadsEveryFieldOfTheErpExport)
{
    const auto catalog = catalogOf({
        {QStringLiteral("Κωδικός"), QStringLiteral("Περιγραφή"), QStringLiteral("Βοηθητικός Κωδικός"),
         QStringLiteral("Κωδικός Εργοστασίου"), QStringLiteral("Barcode"), QStringLiteral("Όνομα - Προμηθευτής"),
         QStringLiteral("Ενεργό"), QStringLiteral("1η Μ.Μ."), QStringLiteral("2η Μ.Μ."), QStringLiteral("Σχέση")},
        {QStringLiteral(" A-12 "), QStringLiteral(" Ούζο Πλωμάρι 6X0.7LT "), QStringLiteral("AUX 1"),
         QStringLiteral("F-77"), QStringLiteral("5201234567890"), QStringLiteral("Πλωμάρι ΑΕ"), QStringLiteral("Ναι"),
         QStringLiteral("ΤΕΜ"), QStringLiteral("ΚΙΒ"), QStringLiteral("12")},
        {QStringLiteral(""), QStringLiteral("Χωρίς κωδικό")},
        {QStringLiteral("B"), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
         QStringLiteral(""), QStringLiteral("Όχι")},
    });
    ASSERT_EQ(catalog->items().size(), 2);
    const Item &item = catalog->items()[0];
    EXPECT_EQ(item.code(), QStringLiteral("A-12"));
    // The name comes from Περιγραφή, although the supplier's header also holds the word Όνομα.
    EXPECT_EQ(item.name(), QStringLiteral("Ούζο Πλωμάρι 6X0.7LT"));
    EXPECT_EQ(item.aux(), QStringLiteral("AUX 1"));
    EXPECT_EQ(item.factory(), QStringLiteral("F-77"));
    EXPECT_EQ(item.barcode(), QStringLiteral("5201234567890"));
    EXPECT_EQ(item.supplier(), QStringLiteral("Πλωμάρι ΑΕ"));
    EXPECT_TRUE(item.active());
    EXPECT_EQ(item.piecesPerBox(), 12);  // the ratio column wins over the name's 6
    // Accents go, letters become capitals and the dot turns into a space, so 6X0.7LT becomes 6X0
    // 7LT.
    EXPECT_EQ(item.nname(), QStringLiteral("ΟΥΖΟ ΠΛΩΜΑΡΙ 6X0 7LT"));
    EXPECT_EQ(catalog->items()[1].code(), QStringLiteral("B"));
    EXPECT_FALSE(catalog->items()[1].active());
    // B is still among the items but not among the active ones, because its cell says Όχι.
    EXPECT_EQ(codesOf(catalog->active()), QStringList{QStringLiteral("A-12")});
}

TEST(CatalogFile, AFileWithoutCodeOrNameIsRefusedWithItsHeaders)
{
    struct Case {
        QStringList headers;
        QString listed;
    };
    // One header more than the message lists. The expected text ends at Στήλη 12, with no sign
    // that a thirteenth was left out.
    QStringList thirteen;
    for (int i = 1; i <= 13; ++i)
        thirteen.append(QStringLiteral("Στήλη %1").arg(i));
    const Case cases[] = {
        // BARCODE holds CODE but is excluded from the code column.
        {{QStringLiteral("Barcode"), QStringLiteral("Περιγραφή")}, QStringLiteral("Barcode, Περιγραφή")},
        // The supplier's column holds ΟΝΟΜΑ but also ΠΡΟΜΗΘ.
        {{QStringLiteral("Κωδικός"), QStringLiteral("Όνομα - Προμηθευτής")},
         QStringLiteral("Κωδικός, Όνομα - Προμηθευτής")},
        {thirteen, thirteen.mid(0, 12).join(u", ")},
        {{}, {}},
    };
    for (const Case &c : cases) {
        // No headers means a sheet without any row, not a sheet with one empty row. The message
        // then ends right after its colon.
        const QByteArray bytes = testsupport::xlsxFromRows(c.headers.isEmpty() ? Rows{} : Rows{c.headers});
        // The reading happens inside the callable, so a FormatError from readXlsx or from
        // fromSheet is caught alike.
        EXPECT_EQ(refusal([&] { Catalog::fromSheet(readXlsx(bytes)); }), itemsRefusal + c.listed);
    }
}

// A cell counts if all of it is a finite number above zero, with a comma allowed as decimal mark.
// Otherwise the name is tried, and if that gives nothing either, the item has no count. The kind
// of column matters for the value 1 alone: it is kept under a header that names boxes or cases but
// passed over under Συντελεστής.
TEST(CatalogFile, PiecesPerBoxComeFromTheColumnOrElseFromTheName)
{
    struct Case {
        QString header;  // empty: the file has no such column
        QString cell;
        QString name;
        Number expected;
    };
    // For example, 0 is no valid count, so ΚΙΒ 24 ΤΜΧ in the name gives 24. The cell "12 τεμ" is
    // not a number as a whole and its name is empty, so nothing is left. 1e400 is too large for a
    // double and is turned down like inf.
    const Case cases[] = {
        {QStringLiteral("Τεμ/Κιβώτιο"), QStringLiteral("1"), QStringLiteral("ΟΥΖΟ 6X0.7LT"),
         1},  // a column naming boxes may say 1
        {QStringLiteral("Pieces per case"), QStringLiteral("1"), QStringLiteral("ΟΥΖΟ 6X0.7LT"), 1},
        {QStringLiteral("Συντελεστής"), QStringLiteral("1"), QStringLiteral("ΟΥΖΟ 6X0.7LT"),
         6},  // a ratio of 1 says nothing
        {QStringLiteral("Συντελεστής"), QStringLiteral("1"), QStringLiteral("ΟΥΖΟ"), std::nullopt},
        {QStringLiteral("Συντελεστής"), QStringLiteral("2"), QStringLiteral("ΟΥΖΟ 6X0.7LT"), 2},
        {QStringLiteral("Τεμ/Κιβώτιο"), QStringLiteral("6,5"), QStringLiteral(""), 6.5},
        {QStringLiteral("Τεμ/Κιβώτιο"), QStringLiteral(" 12 "), QStringLiteral(""), 12},
        {QStringLiteral("Τεμ/Κιβώτιο"), QStringLiteral("0"), QStringLiteral("ΚΙΒ 24 ΤΜΧ"), 24},
        {QStringLiteral("Τεμ/Κιβώτιο"), QStringLiteral("-3"), QStringLiteral(""), std::nullopt},
        {QStringLiteral("Τεμ/Κιβώτιο"), QStringLiteral("12 τεμ"), QStringLiteral(""), std::nullopt},
        {QStringLiteral("Τεμ/Κιβώτιο"), QStringLiteral("inf"), QStringLiteral("ΟΥΖΟ 6X0.7LT"), 6},
        {QStringLiteral("Τεμ/Κιβώτιο"), QStringLiteral("nan"), QStringLiteral("ΟΥΖΟ 6X0.7LT"), 6},
        {QStringLiteral("Τεμ/Κιβώτιο"), QStringLiteral("1e400"), QStringLiteral(""), std::nullopt},
        {QStringLiteral(""), QStringLiteral(""), QStringLiteral("24 x 330ML"), 24},
    };
    for (const Case &c : cases) {
        Rows rows = {{QStringLiteral("Κωδικός"), QStringLiteral("Περιγραφή")}, {QStringLiteral("A"), c.name}};
        // The comma operator puts both appends under the one condition. Header and cell must be
        // added together, or the cell would have no column.
        if (!c.header.isEmpty())
            rows[0].append(c.header), rows[1].append(c.cell);
        const auto catalog = catalogOf(rows);
        ASSERT_EQ(catalog->items().size(), 1);
        EXPECT_EQ(catalog->items()[0].piecesPerBox(), c.expected) << (c.header + u' ' + c.cell).toStdString();
    }
}

// Calls the name parser directly, so no column can supply the number.
TEST(CatalogFile, PiecesPerBoxFromTheName)
{
    struct Case {
        QString name;
        Number expected;
    };
    // A count of 1 is no answer: 1X5LT gives none, and ΚΙΒ1ΤΜΧ 6X1L goes on to the 6. The number
    // must stand apart from what precedes it: 126X1L does not give 26, and Χ6X1L gives none
    // because of the letter before the 6. In 6X70CLASSIC the CL runs on into a word, so no size
    // follows the X. Letter case and Greek or Latin script make no difference, as kib24tmx and
    // 6χ700ml show.
    const Case cases[] = {
        {QStringLiteral("ΟΥΖΟ 6X0.7LT"), 6},
        {QStringLiteral("ΚΙΒ 24 ΤΜΧ"), 24},
        {QStringLiteral("kib24tmx"), 24},
        {QStringLiteral("1X5LT"), std::nullopt},
        {QStringLiteral("ΚΙΒ1ΤΜΧ 6X1L"), 6},
        {QStringLiteral("16X1L"), 16},
        {QStringLiteral("126X1L"), std::nullopt},
        {QStringLiteral("12x1,5L"), 12},
        {QStringLiteral("σιρόπι 6χ700ml"), 6},
        {QStringLiteral("Χ6X1L"), std::nullopt},
        {QStringLiteral("ΚΙΒ 12 ΤΕΜ"), std::nullopt},
        {QStringLiteral("ΒΟΤΚΑ 0,7L"), std::nullopt},
        {QStringLiteral("6X70CLASSIC"), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(perBoxFromName(c.name), c.expected) << c.name.toStdString();
}

// An item is inactive only if the whole cell is a word for no, whatever its case, accents, outer
// spaces or final dot. Any other text leaves it active, so an empty cell and "Όχι πια" both mean
// active.
TEST(CatalogFile, ActiveCells)
{
    struct Case {
        QString cell;
        bool active;
    };
    const Case cases[] = {
        {QStringLiteral("Όχι"), false}, {QStringLiteral("no"), false},     {QStringLiteral("False"), false},
        {QStringLiteral("0"), false},   {QStringLiteral(" όχι. "), false}, {QStringLiteral("ΝΑΙ"), true},
        {QStringLiteral("1"), true},    {QStringLiteral(""), true},        {QStringLiteral("Όχι πια"), true},
    };
    for (const Case &c : cases) {
        const auto catalog = catalogOf({{QStringLiteral("Κωδικός"), QStringLiteral("Όνομα"), QStringLiteral("Ενεργό")},
                                        {QStringLiteral("A"), QStringLiteral("X"), c.cell}});
        EXPECT_EQ(catalog->items()[0].active(), c.active) << c.cell.toStdString();
    }
    // "Ανενεργό" holds ΕΝΕΡΓ but is no active column: its cells change nothing.
    const auto inverted = catalogOf({{QStringLiteral("Κωδικός"), QStringLiteral("Όνομα"), QStringLiteral("Ανενεργό")},
                                     {QStringLiteral("A"), QStringLiteral("X"), QStringLiteral("Όχι")}});
    EXPECT_TRUE(inverted->items()[0].active());
}

TEST(CatalogIndexes, CodesByRowAndByKey)
{
    // Rows that stop early have no active cell and so count as active. The code A-12 and its aux
    // code "a 12" reduce to the same key, OLD and NEW share a barcode, and D1 appears twice, so
    // each index meets a clash.
    const auto catalog = catalogOf({
        {QStringLiteral("Κωδικός"), QStringLiteral("Όνομα"), QStringLiteral("Barcode"), QStringLiteral("Ενεργό"),
         QStringLiteral("Βοηθητικός Κωδικός")},
        {QStringLiteral("A-12"), QStringLiteral("first"), QStringLiteral(""), QStringLiteral(""),
         QStringLiteral("a 12")},
        {QStringLiteral("AB"), QStringLiteral("letters")},
        {QStringLiteral("7"), QStringLiteral("short")},
        {QStringLiteral("OLD"), QStringLiteral("inactive"), QStringLiteral("5201111111111"), QStringLiteral("Όχι")},
        {QStringLiteral("NEW"), QStringLiteral("active"), QStringLiteral("5201111111111")},
        {QStringLiteral("D1"), QStringLiteral("first of two")},
        {QStringLiteral("D1"), QStringLiteral("second of two")},
    });
    EXPECT_EQ(codesOf(catalog->items()),
              (QStringList{QStringLiteral("A-12"), QStringLiteral("AB"), QStringLiteral("7"), QStringLiteral("OLD"),
                           QStringLiteral("NEW"), QStringLiteral("D1"), QStringLiteral("D1")}));
    EXPECT_EQ(codesOf(catalog->active()),
              (QStringList{QStringLiteral("A-12"), QStringLiteral("AB"), QStringLiteral("7"), QStringLiteral("NEW"),
                           QStringLiteral("D1"), QStringLiteral("D1")}));
    // Both D1 items stay in the lists, but a lookup by code can give only one, and the later row
    // wins.
    ASSERT_NE(catalog->byCode(QStringLiteral("D1")), nullptr);
    EXPECT_EQ(catalog->byCode(QStringLiteral("D1"))->name(), QStringLiteral("second of two"));
    // Lookup by code is exact, letter case included. Ignoring case and separators is the work of
    // codeKey and codeIndex.
    EXPECT_EQ(catalog->byCode(QStringLiteral("a-12")), nullptr);

    EXPECT_EQ(Catalog::codeKey(QStringLiteral("a-12 b")), QStringLiteral("A12B"));
    // The code and the aux code give the same key: the item is listed once.
    EXPECT_EQ(codesOf(catalog->codeIndex(QStringLiteral("A12"))), QStringList{QStringLiteral("A-12")});
    // Keys without a digit or shorter than three characters are not indexed. AB fails on both
    // counts and 7 on its length.
    EXPECT_TRUE(catalog->codeIndex(QStringLiteral("AB")).isEmpty());
    EXPECT_TRUE(catalog->codeIndex(QStringLiteral("7")).isEmpty());
    // Active items come first under a shared key, although the row of OLD stands before that of
    // NEW.
    EXPECT_EQ(codesOf(catalog->codeIndex(QStringLiteral("5201111111111"))),
              (QStringList{QStringLiteral("NEW"), QStringLiteral("OLD")}));
    // The fuzzy names run parallel to the active items, so a position in one is a position in the
    // other. Position 3 is the first after the inactive OLD: it must be NEW, and counting over all
    // items would give OLD instead.
    EXPECT_EQ(catalog->activeNames().texts().size(), catalog->active().size());
    EXPECT_EQ(catalog->activeNames().texts()[3], catalog->active()[3].cname());
}

// A load shares texts between a field and what is derived from it, and equal
// words between items; each derived text must still be the plain function of
// the field, computed from a view that shares nothing.
TEST(CatalogIndexes, DerivedTextsAreThoseOfTheFieldsAlone)
{
    Rows rows{
        {QStringLiteral("Κωδικός"), QStringLiteral("Όνομα"), QStringLiteral("Βοηθητικός Κωδικός"),
         QStringLiteral("Barcode")},
        {QStringLiteral("A-12"), QStringLiteral("ΤΕΚΙΛA OLMECA 700ML"), QStringLiteral("a 12"),
         QStringLiteral("ΑΒ 123")},
        {QStringLiteral("ΟΥΖΟ 12"), QStringLiteral("ΟΥΖΟ 12 ΟΥΖΟ 12"), QStringLiteral("12  34"), QStringLiteral("X1 ")},
        {QStringLiteral("S1"), QStringLiteral("SYRUPS MONIN"), QStringLiteral("Σ1"), QStringLiteral("1")},
        {QStringLiteral("S2"), QStringLiteral("SYRUP MONIN 0 7L"), QStringLiteral("s2"), QStringLiteral("")}};
    // Names whose keys the words of other names do not give: synonyms of two
    // words, counted words, equal canonical words from different words,
    // plural stems, sizes across words, letters outside Latin and Greek.
    const QStringList names = {
        QStringLiteral("ΣΙΡΟΠΙ PASSIONFRUIT MONIN 70CL"),
        QStringLiteral("24ΚΟΥΤΙΑ ΝΕΡΟ 500 ml"),
        QStringLiteral("Βότκα Absolut 0,7 L"),
        QStringLiteral("SYRUPS SYRUP SIROPI σιρόπια"),
        QStringLiteral("Straße GIN 1,5LT (ΚΙΒ 6 ΤΜΧ)"),
        QStringLiteral("Водка 0.5L"),
        QStringLiteral("GIN 🍺 0 7L 1 L"),
        QString(QChar(0xD800)) + QStringLiteral(" VODKA 1L"),
        QStringLiteral("()/."),
        QStringLiteral("ΚΑΙ ΤΑ 12 ML 3L 700MLX 12ML"),
        QStringLiteral("CHERRIES GLASSES MANGOS ΠΟΥΡΕΔΕΣ"),
        QStringLiteral("ΤΕΚΙΛA ΤΕΚΙΛA ΤΕΚΙΛΑ"),
    };
    for (qsizetype at = 0; at < names.size(); ++at)
        rows.append({QStringLiteral("N%1").arg(at), names[at]});
    // The aux cell is left empty, and the sheet has no factory column at all, so factory() is
    // empty for all these items.
    for (const auto &item : testsupport::generateCatalog(2000))
        rows.append({item.code, item.name, {}, item.barcode});
    const auto catalog = catalogOf(rows);
    // One less than the rows because of the header. No row may be dropped, so each needs a code.
    ASSERT_EQ(catalog->items().size(), rows.size() - 1);
    expectKeysOfTheirNames(*catalog);
    for (const Item &item : catalog->items()) {
        // The expected texts start from the name as the item holds it, not as it was written to
        // the sheet. Whatever the trip through the file changes, such as outer spaces, therefore
        // does not disturb the comparison.
        const QStringView name(item.name());
        // Rebuilds the text that a search looks through: the name in one script, its canonical
        // form, then the four codes in normal form, parted by spaces. The supplier is not part of
        // it.
        QStringList hay{oneScript(name), canon(name)};
        for (const QString *code : {&item.code(), &item.aux(), &item.factory(), &item.barcode()}) {
            hay.append(norm(QStringView(*code)));
            const QString key = norm(QStringView(*code)).remove(u' ');
            EXPECT_EQ(Catalog::codeKey(*code), key) << code->toStdString();
            // The same condition under which the index takes a key: A12 qualifies, while S1 is too
            // short.
            if (key.size() >= 3 && key.contains(QRegularExpression(QStringLiteral("[0-9]")))) {
                // Looks for the item among the results instead of expecting it alone, since other
                // items may have the same key.
                EXPECT_TRUE(codesOf(catalog->codeIndex(key)).contains(item.code())) << key.toStdString();
            }
        }
        // Every word of the search text and pieces of them; nothing else.
        const QString searchText = hay.join(u' ');
        // Starts three characters apart with three lengths reach beginnings, middles and ends of
        // words. mid() gives a shorter piece near the end of the text.
        for (qsizetype at = 0; at + 1 < searchText.size(); at += 3) {
            for (const qsizetype length : {1, 2, 5}) {
                const QString probe = searchText.mid(at, length);
                // A piece with a space would span two words, and the check is made for pieces of
                // single words only.
                if (!probe.contains(u' ')) {
                    // The probe was cut from this very text, so the right side is true each time.
                    // The answer false is covered by Q9Q9 below.
                    EXPECT_EQ(item.searchTextHolds(probe), searchText.contains(probe)) << probe.toStdString();
                }
            }
        }
        for (const QString &word : words(searchText))
            EXPECT_TRUE(item.searchTextHolds(word)) << word.toStdString();
        // Relies on no row holding this text, so new test rows must not contain it.
        EXPECT_FALSE(item.searchTextHolds(QStringLiteral("Q9Q9"))) << item.name().toStdString();
    }
}

// The sheet is filled in memory without the xlsx step, and the names are checked again at each
// size, so keys that go wrong only with many items or many repeated words show up.
TEST(CatalogIndexes, KeysAreThoseOfTheNamesAtEverySize)
{
    for (const int size : {2000, 5000, 20000}) {
        Sheet sheet{{QStringLiteral("Κωδικός"), QStringLiteral("Όνομα"), QStringLiteral("Barcode")}, {}};
        for (const auto &item : testsupport::generateCatalog(size))
            sheet.rows.append({item.code, item.name, item.barcode});
        const auto catalog = Catalog::fromSheet(sheet);
        ASSERT_EQ(catalog->items().size(), size);
        expectKeysOfTheirNames(*catalog);
    }
}

// Words are taken in canonical form, so Λικέρ is found as LIQUEUR. ΟΥΖΟ with four letters is in
// and ΟΥΖ with three is out, as is 700ml. Item 3 is inactive and adds nothing.
TEST(CatalogIndexes, VocabularyHoldsLongCapitalWordsOfActiveItems)
{
    const auto catalog = catalogOfNames({{QStringLiteral("1"), QStringLiteral("Ούζο Πλωμάρι 700ml")},
                                         {QStringLiteral("2"), QStringLiteral("Λικέρ Παξιμάδι ΟΥΖ")},
                                         {QStringLiteral("3"), QStringLiteral("Μαστίχα Χίου")}},
                                        {QStringLiteral("3")});
    EXPECT_EQ(catalog->vocab().words, (QSet<QString>{QStringLiteral("ΟΥΖΟ"), QStringLiteral("ΠΛΩΜΑΡΙ"),
                                                     QStringLiteral("LIQUEUR"), QStringLiteral("ΠΑΞΙΜΑΔΙ")}));
    // The words under one letter come in alphabetical order, not in the order of the items:
    // ΠΛΩΜΑΡΙ belongs to the first item, yet it follows ΠΑΞΙΜΑΔΙ.
    EXPECT_EQ(catalog->vocab().byFirst.value(u'Π'),
              (QStringList{QStringLiteral("ΠΑΞΙΜΑΔΙ"), QStringLiteral("ΠΛΩΜΑΡΙ")}));
    EXPECT_EQ(catalog->vocab().byFirst.value(u'L'), QStringList{QStringLiteral("LIQUEUR")});
    // The three letters are Ο, Π and L. A fourth would mean that a word of the inactive item, or
    // one that is too short or not made of letters, had got in.
    EXPECT_EQ(catalog->vocab().byFirst.size(), 3);
}

TEST(CatalogPerBox, TheBoxesFile)
{
    const auto perBox = loadPerBox(readXlsx(testsupport::xlsxFromRows({
        {QStringLiteral("Κωδ Είδους"), QStringLiteral("Κιβώτιο (τεμ)")},
        {QStringLiteral("A"), QStringLiteral("12")},
        {QStringLiteral("B"), QStringLiteral("6,5")},
        {QStringLiteral("C"), QStringLiteral("0")},
        {QStringLiteral("D"), QStringLiteral("-3")},
        {QStringLiteral("E"), QStringLiteral("abc")},
        {QStringLiteral(""), QStringLiteral("12")},
        {QStringLiteral(" F "), QStringLiteral("1")},
        {QStringLiteral("G"), QStringLiteral("inf")},
        {QStringLiteral("H"), QStringLiteral(" 8 ")},
        {QStringLiteral("A"), QStringLiteral("24")},
    })));
    // The second row for A replaces 12 with 24, and " F " loses its spaces. C, D, E and G are left
    // out because zero, negative, non-numeric and infinite values are no counts, and the row
    // without a code is skipped. A count of 1 is valid in this file.
    EXPECT_EQ(perBox, (PerBoxMap{{QStringLiteral("A"), 24},
                                 {QStringLiteral("B"), 6.5},
                                 {QStringLiteral("F"), 1},
                                 {QStringLiteral("H"), 8}}));

    // The first lacks a boxes column. The second has one, but an aux code column does not pass for
    // the code column.
    const QStringList refused[] = {
        {QStringLiteral("Κωδικός"), QStringLiteral("Barcode")},
        {QStringLiteral("Βοηθητικός Κωδικός"), QStringLiteral("Τεμ/Κιβώτιο")},
    };
    for (const QStringList &headers : refused) {
        const QByteArray bytes = testsupport::xlsxFromRows({headers});
        EXPECT_EQ(refusal([&] { loadPerBox(readXlsx(bytes)); }), boxesRefusal + headers.join(u", "));
    }
}

TEST(CatalogPerBox, ApplyingGivesANewCatalogAndLeavesTheOldOne)
{
    const auto catalog = catalogOf({
        {QStringLiteral("Κωδικός"), QStringLiteral("Όνομα")},
        {QStringLiteral("A"), QStringLiteral("ΟΥΖΟ 6X0.7LT")},
        {QStringLiteral("B"), QStringLiteral("ΟΥΖΟ")},
        {QStringLiteral("C"), QStringLiteral("ΟΥΖΟ 12X1L")},
    });
    // Only A changes. Zero and NaN are ignored, so B stays without a count and C keeps the 12 from
    // its name. ZZ matches no item and creates none, and the lower-case c does not match C.
    const auto changed = catalog->applyPerBox({{QStringLiteral("A"), 24},
                                               {QStringLiteral("B"), 0},
                                               {QStringLiteral("C"), notANumber},
                                               {QStringLiteral("ZZ"), 5},
                                               {QStringLiteral("c"), 3}});
    // The lookup by code, the full list and the active view must all show the new count. An index
    // still pointing at the old items would fail here.
    EXPECT_EQ(changed->byCode(QStringLiteral("A"))->piecesPerBox(), 24);
    EXPECT_EQ(changed->items()[0].piecesPerBox(), 24);
    EXPECT_EQ(changed->active()[0].piecesPerBox(), 24);
    EXPECT_EQ(changed->byCode(QStringLiteral("B"))->piecesPerBox(), std::nullopt);
    EXPECT_EQ(changed->byCode(QStringLiteral("C"))->piecesPerBox(), 12);
    EXPECT_EQ(changed->byCode(QStringLiteral("ZZ")), nullptr);
    // The catalog that was applied to still gives the 6 from the name, so whoever holds it sees no
    // change.
    EXPECT_EQ(catalog->byCode(QStringLiteral("A"))->piecesPerBox(), 6);

    // The last value applied wins.
    const auto again = changed->applyPerBox({{QStringLiteral("A"), 2.5}, {QStringLiteral("B"), infinity}});
    // Starts from the changed catalog: 2.5 replaces 24, and infinity is ignored just as zero was.
    EXPECT_EQ(again->byCode(QStringLiteral("A"))->piecesPerBox(), 2.5);
    EXPECT_EQ(again->byCode(QStringLiteral("B"))->piecesPerBox(), std::nullopt);
    // Only the count is replaced; the keys made from the name carry over.
    EXPECT_EQ(again->byCode(QStringLiteral("A"))->cname(), catalog->byCode(QStringLiteral("A"))->cname());

    // The item itself turns an invalid count into none, so the rule holds for items that come from
    // neither a sheet nor a boxes file.
    for (const double invalid : {0.0, -1.0, infinity, notANumber})
        EXPECT_EQ(Item({.code = QStringLiteral("X"), .piecesPerBox = invalid}).piecesPerBox(), std::nullopt);
}

// The quantity is kept in its own unit and converted to the other through the item's pieces per
// box: boxes are multiplied, pieces divided. Both results are rounded to hundredths.
TEST(CatalogPerBox, BoxesAndPiecesOfALine)
{
    const auto catalog = catalogOf({
        {QStringLiteral("Κωδικός"), QStringLiteral("Όνομα"), QStringLiteral("Τεμ/Κιβώτιο")},
        {QStringLiteral("P12"), QStringLiteral("ΟΥΖΟ"), QStringLiteral("12")},
        {QStringLiteral("NONE"), QStringLiteral("ΟΥΖΟ")},
    });
    struct Case {
        QString code, qty, unit;
        BoxesPieces expected;
    };
    // With 12 per box, 7 pieces are 0.5833 boxes, shown as 0.58. For 0,005 boxes the pieces come
    // from the unrounded quantity: 0.005 times 12 is 0.06, whereas the rounded 0.01 would give
    // 0.12. Without a count, or with an unknown code, only the given unit is filled. 1e13 boxes
    // are still kept, but their 1.2e14 pieces are beyond the limit and become none.
    const Case cases[] = {
        {QStringLiteral("P12"), QStringLiteral("2"), QStringLiteral("ΚΙΒ"), {2, 24}},
        {QStringLiteral("P12"), QStringLiteral("30"), QStringLiteral("ΤΕΜ"), {2.5, 30}},
        {QStringLiteral("P12"), QStringLiteral("7"), QStringLiteral("ΤΕΜ"), {0.58, 7}},
        {QStringLiteral("P12"), QStringLiteral("1,5"), QStringLiteral("ΚΙΒ"), {1.5, 18}},
        {QStringLiteral("P12"), QStringLiteral(" 2 "), QStringLiteral("ΚΙΒ"), {2, 24}},
        {QStringLiteral("P12"), QStringLiteral("0,005"), QStringLiteral("ΚΙΒ"), {0.01, 0.06}},  // halves away from zero
        {QStringLiteral("NONE"), QStringLiteral("3"), QStringLiteral("ΚΙΒ"), {3, std::nullopt}},
        {QStringLiteral("NONE"), QStringLiteral("3"), QStringLiteral("ΤΕΜ"), {std::nullopt, 3}},
        {QStringLiteral("UNKNOWN"), QStringLiteral("2"), QStringLiteral("ΚΙΒ"), {2, std::nullopt}},
        {QStringLiteral("P12"), QStringLiteral("abc"), QStringLiteral("ΚΙΒ"), {}},
        {QStringLiteral("P12"), QStringLiteral("2"), QStringLiteral("ΛΙΤ"), {}},
        {QStringLiteral("P12"), QStringLiteral("inf"), QStringLiteral("ΚΙΒ"), {}},
        // A quantity beyond what a double holds to the hundredth is none.
        {QStringLiteral("P12"), QStringLiteral("1e308"), QStringLiteral("ΚΙΒ"), {}},
        {QStringLiteral("P12"), QStringLiteral("1e13"), QStringLiteral("ΚΙΒ"), {1e13, std::nullopt}},
    };
    for (const Case &c : cases) {
        const BoxesPieces got = catalog->boxesPieces(c.code, c.qty, c.unit);
        // The -1 appears only in the failure message and stands for a missing value; the
        // comparison itself uses the optional values.
        EXPECT_EQ(got, c.expected) << (c.code + u' ' + c.qty + u' ' + c.unit).toStdString() << " gave "
                                   << got.boxes.value_or(-1) << ", " << got.pieces.value_or(-1);
    }
}

// Items that hold every word of the query come first, in row order, and similar names follow. Both
// parts respect the limit and the choice of active items only.
TEST(CatalogSearch, WordsInTheSearchTextThenFuzzyNames)
{
    const auto catalog = catalogOf({
        {QStringLiteral("Κωδικός"), QStringLiteral("Όνομα"), QStringLiteral("Βοηθητικός Κωδικός"),
         QStringLiteral("Κωδικός Εργοστασίου"), QStringLiteral("Barcode"), QStringLiteral("Όνομα - Προμηθευτής"),
         QStringLiteral("Ενεργό")},
        {QStringLiteral("V1"), QStringLiteral("Absolut Vodka Lemon 700ml"), QStringLiteral(""), QStringLiteral(""),
         QStringLiteral("5200000000011"), QStringLiteral("Pernod")},
        {QStringLiteral("V2"), QStringLiteral("Absolut Βότκα Mango 700ml"), QStringLiteral("AX-9"), QStringLiteral(""),
         QStringLiteral(""), QStringLiteral("Pernod")},
        {QStringLiteral("V3"), QStringLiteral("ABSOLUT VODKA MINT 1L"), QStringLiteral(""), QStringLiteral("FAB 31"),
         QStringLiteral(""), QStringLiteral("Pernod")},
        {QStringLiteral("S1"), QStringLiteral("Smirnoff Vodka Lemon")},
        {QStringLiteral("G1"), QStringLiteral("Gin Gordons")},
        {QStringLiteral("V0"), QStringLiteral("Absolut Vodka Citron"), QStringLiteral(""), QStringLiteral(""),
         QStringLiteral(""), QStringLiteral(""), QStringLiteral("Όχι")},
    });
    struct Case {
        QString query;
        qsizetype limit;
        bool activeOnly;
        QStringList codes;
    };
    // A query without words lists the items in row order up to the limit. In "absolut βότκα" the
    // second word becomes VODKA, so it finds the names in either script. V0 comes last among the
    // rows, yet it stands before S1 once inactive items are allowed, since it holds both words. A
    // piece of a code is enough, as the tail of V1's barcode shows.
    const Case cases[] = {
        {QStringLiteral(""), 2, true, {QStringLiteral("V1"), QStringLiteral("V2")}},
        {QStringLiteral("  "),
         300,
         false,
         {QStringLiteral("V1"), QStringLiteral("V2"), QStringLiteral("V3"), QStringLiteral("S1"), QStringLiteral("G1"),
          QStringLiteral("V0")}},
        // Three hold every word; SMIRNOFF VODKA LEMON follows on its fuzzy score.
        {QStringLiteral("absolut βότκα"),
         300,
         true,
         {QStringLiteral("V1"), QStringLiteral("V2"), QStringLiteral("V3"), QStringLiteral("S1")}},
        {QStringLiteral("absolut βότκα"),
         300,
         false,
         {QStringLiteral("V1"), QStringLiteral("V2"), QStringLiteral("V3"), QStringLiteral("V0"),
          QStringLiteral("S1")}},
        {QStringLiteral("absolut βότκα"), 2, true, {QStringLiteral("V1"), QStringLiteral("V2")}},
        // Codes, the aux and factory codes and the barcode are searched; the supplier is not.
        {QStringLiteral("ax-9"), 300, true, {QStringLiteral("V2")}},
        {QStringLiteral("fab 31"), 300, true, {QStringLiteral("V3")}},
        {QStringLiteral("00000000011"), 300, true, {QStringLiteral("V1")}},
        {QStringLiteral("pernod"), 300, true, {}},
        // CITRON and GIN GORDON score exactly 50 (they share I, R, O, N); the inactive citron is left out.
        {QStringLiteral("citron"), 300, true, {QStringLiteral("G1")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(codesOf(catalog->search(c.query, c.limit, c.activeOnly)), c.codes) << c.query.toStdString();
}

// Tests both sides of the limit: 14 hits still bring in similar names, 15 and 20 do not.
TEST(CatalogSearch, FuzzyNamesFollowOnlyFewerThanFifteenHits)
{
    for (const int holders : {14, 15, 20}) {
        QList<std::pair<QString, QString>> items;
        QStringList expected;
        for (int i = 0; i < holders; ++i) {
            // The letter at the end, A to T at most, keeps the names distinct while each still
            // holds both words of the query.
            items.append({QString::number(i), QStringLiteral("MONIN SYRUP %1").arg(QChar(u'A' + i))});
            expected.append(QString::number(i));
        }
        // SYRU does not contain SYRUP, so this item can only be found by similarity. It sits at
        // the fourth place among the rows, so its place at the end of the result shows that
        // similar names are put after the hits and not sorted in among them.
        items.insert(3, {QStringLiteral("near"), QStringLiteral("MONIN SYRU")});
        if (holders < 15)
            expected.append(QStringLiteral("near"));
        const auto catalog = catalogOfNames(items);
        // The limit of 300 is far above the number of items, so it cannot be what keeps the
        // similar name out.
        EXPECT_EQ(codesOf(catalog->search(QStringLiteral("monin syrup"), 300)), expected) << holders;
    }
}

// An alternative is given only for an inactive item, and only if an active one has a name close
// enough. T0 is inactive but resembles nothing active, V1 is itself active, and XX is unknown, so
// all three give null.
TEST(CatalogSearch, ActiveAlternative)
{
    const auto catalog = catalogOfNames({{QStringLiteral("V1"), QStringLiteral("Absolut Vodka Lemon 700ml")},
                                         {QStringLiteral("V2"), QStringLiteral("Absolut Vodka Mango 700ml")},
                                         {QStringLiteral("V0"), QStringLiteral("Absolut Vodka Citron")},
                                         {QStringLiteral("T0"), QStringLiteral("Τεκίλα Olmeca Gold")}},
                                        {QStringLiteral("V0"), QStringLiteral("T0")});
    const Item *alternative = catalog->activeAlternative(QStringLiteral("V0"));
    // Must stop the test on failure, since the next check reads through the pointer.
    ASSERT_NE(alternative, nullptr);
    EXPECT_EQ(alternative->code(), QStringLiteral("V1"));  // the first of equal scores
    EXPECT_EQ(catalog->activeAlternative(QStringLiteral("T0")), nullptr);
    EXPECT_EQ(catalog->activeAlternative(QStringLiteral("V1")), nullptr);
    EXPECT_EQ(catalog->activeAlternative(QStringLiteral("XX")), nullptr);

    const auto noneActive =
        catalogOfNames({{QStringLiteral("V0"), QStringLiteral("Absolut Vodka Citron")}}, {QStringLiteral("V0")});
    // With no active item there is nothing to offer, even though the name of V0 would match
    // itself.
    EXPECT_EQ(noneActive->activeAlternative(QStringLiteral("V0")), nullptr);
    // The query is a word of V0's name, so the empty result shows that a search leaves out
    // inactive items unless told otherwise.
    EXPECT_TRUE(noneActive->search(QStringLiteral("absolut"), 10).isEmpty());
}
