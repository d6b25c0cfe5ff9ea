/*
 * Checks how the lines of an order mail are cleaned, split and sorted into kinds before products
 * are looked up. The tests go from prepareLines, through the classifiers that tell items from
 * contacts, addresses, totals and order numbers, to tables and to quantities on a line of their
 * own. Most tables pair a line accepted by a rule with a similar one that it must refuse, so a
 * rule made wider or narrower fails on one of the two. The last tests run the regular expressions
 * themselves on unusual blanks, letters and signs.
 */
#include "engine/line_classifiers_p.h"
#include "engine/line_preparation_p.h"
#include "engine/line_words_p.h"
#include "tests/engine/quantity_words.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>
#include <ostream>

namespace engine {

// GoogleTest finds this function by the namespace of its argument, so it has to stand in engine. A
// failed comparison then prints (2, 3), or (2, none) for a header without a unit column.
static void PrintTo(const TableHeader &header, std::ostream *out)
{
    *out << "(" << header.qtyColumn << ", ";
    if (header.unitColumn)
        *out << *header.unitColumn;
    else
        *out << "none";
    *out << ")";
}

namespace {

using namespace testwords;

// One input and the complete list expected from it, so the number of lines and their order are
// checked along with the texts.
struct PrepareCase {
    QStringList raw;
    QStringList prepared;
};

TEST(PrepareLines, CleansAndSplitsTheLines)
{
    // A comma or semicolon splits a line only when several parts carry a number. In 2 βότκα, σε
    // κιβώτια, 3 τζιν the middle part has none and stays with the part before it, while 2 βότκα,
    // τζιν is not split at all. The comma in 2,5 has no blank after it and is no separator. Lines
    // with a bar or a tab are table rows, and a split there would shift their columns.
    const PrepareCase cases[] = {
        {{QStringLiteral("- 2 κιβ βότκα"), QStringLiteral("• 3.Τεκίλα"), QStringLiteral("1..Τζιν"),
          QStringLiteral("ΑΒΣ.ΒΟΤΚΑ 2")},
         {QStringLiteral("2 κιβ βότκα"), QStringLiteral("3 Τεκίλα"), QStringLiteral("1 Τζιν"),
          QStringLiteral("ΑΒΣ ΒΟΤΚΑ 2")}},
        // Blank lines keep their place.
        {{QStringLiteral("ΒΟΤΚΑ"), QStringLiteral(""), QStringLiteral(" \u00A0 "), QStringLiteral("- "),
          QStringLiteral("5")},
         {QStringLiteral("ΒΟΤΚΑ"), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("5")}},
        {{QStringLiteral("\u00A0•\u2028— > 2 κιβ"), QStringLiteral("*** ΤΖΙΝ 3")},
         {QStringLiteral("2 κιβ"), QStringLiteral("ΤΖΙΝ 3")}},
        // Mail and web addresses keep their dots.
        {{QStringLiteral("info@shop.gr 2"), QStringLiteral("Www.Shop.gr 3.Τεκίλα"), QStringLiteral("https://shop.gr")},
         {QStringLiteral("info@shop.gr 2"), QStringLiteral("Www.Shop.gr 3.Τεκίλα"), QStringLiteral("https://shop.gr")}},
        // Lists with several numbered parts.
        {{QStringLiteral("2 βότκα, 3 τζιν; 4 ρούμι.")},
         {QStringLiteral("2 βότκα"), QStringLiteral("3 τζιν"), QStringLiteral("4 ρούμι")}},
        {{QStringLiteral("2 βότκα, σε κιβώτια, 3 τζιν")},
         {QStringLiteral("2 βότκα, σε κιβώτια"), QStringLiteral("3 τζιν")}},
        {{QStringLiteral("βότκα, 2 τζιν, 3 ρούμι")},
         {QStringLiteral("βότκα"), QStringLiteral("2 τζιν"), QStringLiteral("3 ρούμι")}},
        {{QStringLiteral("βότκα, τζιν"), QStringLiteral("2 βότκα, τζιν"), QStringLiteral("2,5 κιβ βότκα")},
         {QStringLiteral("βότκα, τζιν"), QStringLiteral("2 βότκα, τζιν"), QStringLiteral("2,5 κιβ βότκα")}},
        {{QStringLiteral("2 βότκα,\u00A03 τζιν")}, {QStringLiteral("2 βότκα"), QStringLiteral("3 τζιν")}},
        {{QStringLiteral("2 βότκα, 3 τζιν | 5"), QStringLiteral("2 βότκα, 3 τζιν\t5")},
         {QStringLiteral("2 βότκα, 3 τζιν | 5"), QStringLiteral("2 βότκα, 3 τζιν\t5")}},
        // A cell of several lines splits into the lines that carry a unit.
        {{QStringLiteral("ΒΟΤΚΑ 2 ΚΙΒ\nΤΖΙΝ 3 ΚΙΒ\nευχαριστώ")},
         {QStringLiteral("ΒΟΤΚΑ 2 ΚΙΒ"), QStringLiteral("ΤΖΙΝ 3 ΚΙΒ")}},
        {{QStringLiteral("ΒΟΤΚΑ 2 ΚΙΒ\r\n\r\nΤΖΙΝ 3 ΚΙΒ\r\n")},
         {QStringLiteral("ΒΟΤΚΑ 2 ΚΙΒ"), QStringLiteral("ΤΖΙΝ 3 ΚΙΒ")}},
        {{QStringLiteral("ΒΟΤΚΑ 2 ΚΙΒ\u2028ΤΖΙΝ 3 ΚΙΒ")},
         {QStringLiteral("ΒΟΤΚΑ 2 ΚΙΒ"), QStringLiteral("ΤΖΙΝ 3 ΚΙΒ")}},
        {{QStringLiteral("ΒΟΤΚΑ 2 ΚΙΒ\rΤΖΙΝ 3 ΚΙΒ")}, {QStringLiteral("ΒΟΤΚΑ 2 ΚΙΒ"), QStringLiteral("ΤΖΙΝ 3 ΚΙΒ")}},
        {{QStringLiteral("ΒΟΤΚΑ 2 ΚΙΒ\nευχαριστώ")}, {QStringLiteral("ΒΟΤΚΑ 2 ΚΙΒ\nευχαριστώ")}},
        {{}, {}},
    };
    // A cell with line breaks is split only when at least two of its lines have a unit, and lines
    // without one, such as the thanks, are then dropped. With a single such line the cell stays
    // whole. Carriage returns and U+2028 count as line breaks too.
    for (const PrepareCase &c : cases)
        EXPECT_EQ(prepareLines(c.raw), c.prepared) << c.raw.join(u'/').toStdString();
}

TEST(FixDots, RepairsDotsAfterNumbersAndBetweenLetters)
{
    // A single dot after a number becomes a blank only before a letter, so 3.5 keeps its value.
    // Two or more dots after a number are replaced whatever follows. Between words the dot needs a
    // letter on both sides, which leaves a dot before a line break alone.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("3.Τεκίλα"), QStringLiteral("3 Τεκίλα")},
        {QStringLiteral("1..Τζιν"), QStringLiteral("1 Τζιν")},
        {QStringLiteral("12...\n"), QStringLiteral("12 \n")},
        {QStringLiteral("3.5 κιβ"), QStringLiteral("3.5 κιβ")},
        {QStringLiteral("ΑΒΣ.ΒΟΤΚΑ.ΤΖΙΝ"), QStringLiteral("ΑΒΣ ΒΟΤΚΑ ΤΖΙΝ")},
        {QStringLiteral("ς.Α"), QStringLiteral("ς Α")},
        {astralLetter + QStringLiteral(".") + astralLetter, astralLetter + QStringLiteral(" ") + astralLetter},
        {QStringLiteral("3.") + astral, QStringLiteral("3.") + astral},
        {QStringLiteral("ΑΒΣ.\nΒΟΤΚΑ"), QStringLiteral("ΑΒΣ.\nΒΟΤΚΑ")},
        {QStringLiteral("a@b.gr"), QStringLiteral("a@b.gr")},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(_fixDots(text), expected) << text.toStdString();
}

TEST(LooksLikeItem, NeedsLettersAndAQuantityAndNoContactLine)
{
    // A total word does not rule out a line that goes on with a product. The long polite line
    // passes although it has more words than the polite one refused below; the one below lacks a
    // unit beside its number.
    for (const QString &line :
         {QStringLiteral("2 κιβ βότκα"), QStringLiteral("Σύνολο βότκα 3"), QStringLiteral("  βότκα 3  "),
          QStringLiteral("θα ήθελα παρακαλώ πολύ πολύ πολύ 3 κιβ βότκα"),
          QStringLiteral("Διεύθυνση: 2 κιβ")})  // accented contact words are not seen here
        EXPECT_TRUE(looksLikeItem(line)) << line.toStdString();
    // Refused are lines without a quantity, phone numbers, addresses, totals and contact lines. 3
    // κιβ. and Τ 3 have a number but too few letters for a product, and 12 34 56 has none. The
    // accent makes the difference between ΔΙΕΥΘΥΝΣΗ here and Διεύθυνση above.
    for (const QString &line :
         {QStringLiteral("Βότκα Classic"), QStringLiteral("Τηλ. 2101234567"), QStringLiteral("Κώστας 2101234567"),
          QStringLiteral("Κώστας 694 123 4567"), QStringLiteral("Πατησίων 12, 11257 Αθήνα"),
          QStringLiteral("28ης Οκτωβρίου 5"), QStringLiteral("θα ήθελα παρακαλώ πολύ πολύ βότκα 3"),
          QStringLiteral("3 κιβ."), QStringLiteral("Τ 3"), QStringLiteral("12 34 56"), QStringLiteral("Σύνολο: 25"),
          QStringLiteral("ΔΙΕΥΘΥΝΣΗ: 2 κιβ"), QStringLiteral("www.shop.gr 3"), QStringLiteral("Αθήνα 2 κιβ"),
          QStringLiteral("")})
        EXPECT_FALSE(looksLikeItem(line)) << line.toStdString();
}

// A contact word counts where a word starts, as «Τηλ.», «TEL.», «FAX» are
// written, never inside a product's name.
TEST(LooksLikeItem, ContactWordsStartAWord)
{
    // These names contain a contact word further in: TEL in AMSTEL, STELLA and HOTEL, ΟΔΟΣ in
    // ΕΙΣΟΔΟΣ, VAT in PRIVATE. A plain search for the letters would lose real order lines.
    for (const QString &line :
         {QStringLiteral("8 κιβ AMSTEL 500ML ΚΟΥΤΙ"), QStringLiteral("8 κιβ STELLA ARTOIS 330ML ΦΙΑΛΗ"),
          QStringLiteral("AMSTEL 500ML ΚΟΥΤΙ | 8 | ΚΙΒ"), QStringLiteral("2 κιβ HOTEL ΚΡΑΣΙ"),
          QStringLiteral("3 κιβ ΕΙΣΟΔΟΣ ΚΡΑΣΙ"), QStringLiteral("2 κιβ PRIVATE RESERVE")})
        EXPECT_TRUE(looksLikeItem(line)) << line.toStdString();
    // A bracket, a slash or a comma before the contact word still leaves it at the start of a
    // word. The contact word outweighs a quantity with a unit, as in VAT 12 ΚΙΒ. An address with @
    // needs no contact word.
    for (const QString &line :
         {QStringLiteral("TEL. 2101234 ext 12"), QStringLiteral("Tel:210 1234"), QStringLiteral("ΤΗΛ/FAX 21012 34"),
          QStringLiteral("(ΤΗΛ 2 κιβ)"), QStringLiteral("2 κιβ, fax 2101"), QStringLiteral("VAT 12 ΚΙΒ"),
          QStringLiteral("orders@shop.gr 2")})
        EXPECT_FALSE(looksLikeItem(line)) << line.toStdString();
}

TEST(LooksLikeItem, OrderNumberLinesAreNoItems)
{
    // A number that follows an order label names the order and is not a quantity. Among the lines
    // accepted below, CAMPO only contains PO, and in the other two the number counts boxes or
    // cases.
    for (const QString &line :
         {QStringLiteral("Αρ. παραγγελίας 4471"), QStringLiteral("Παραγγελία νούμερο 3"),
          QStringLiteral("Αριθμός παραγγελίας: 12"), QStringLiteral("Παραγγελία αρ. 4521"),
          QStringLiteral("Order no. 7"), QStringLiteral("ORDER #12"), QStringLiteral("PO: 12-77/B"),
          QStringLiteral("Order No. 4521 / delivery"), QStringLiteral("Παραγγελία Νο 5")})
        EXPECT_FALSE(looksLikeItem(line)) << line.toStdString();
    // The label inside a name, or an order of boxes, is no order number.
    for (const QString &line : {QStringLiteral("2 κιβ CAMPO 500ML"), QStringLiteral("Παραγγελία: 3 κιβ βότκα"),
                                QStringLiteral("Order 5 cases gin")})
        EXPECT_TRUE(looksLikeItem(line)) << line.toStdString();
}

TEST(IsAddress, RecognisesStreetsPostalCodesAndTowns)
{
    // An address is known by a street word, a postal code beside a comma, an ordinal street name,
    // or a town together with a number. Towns may be written with accents, with a slash or as two
    // words, and a no-break space counts as a blank.
    for (const QString &line :
         {QStringLiteral("Πατησίων 12, 11257 Αθήνα"), QStringLiteral("Τ.Κ. 11257, Αθήνα"),
          QStringLiteral("28ης Οκτωβρίου 5"), QStringLiteral("25ης\u00A0Μαρτίου 3"), QStringLiteral("Οδ. Ερμού 5"),
          QStringLiteral("ΕΔΡΑ\u00A0: Πειραιώς"), QStringLiteral("Αθήνα 2"), QStringLiteral("Θεσ/νίκη 54"),
          QStringLiteral("Νέα Σμύρνη 3"), QStringLiteral("Χαϊδάρι 4"), QStringLiteral("1ο χλμ Λαρίσης")})
        EXPECT_TRUE(isAddress(line)) << line.toStdString();
    // A town without a number is no address, and neither is a name with a number but no street
    // word, as in Ερμού 5. ΑΘΗΝΑΙΚΗ only begins like a town, and a number between ΝΕΑ and ΣΜΥΡΝΗ
    // breaks the town's name.
    for (const QString &line :
         {QStringLiteral("Αθήνα"), QStringLiteral("Ερμού 5"), QStringLiteral("ΑΘΗΝΑΙΚΗ ΜΠΥΡΑ 2"),
          QStringLiteral("ΝΕΑ 2 ΣΜΥΡΝΗ"), QStringLiteral("2 κιβ βότκα"), QStringLiteral("11257 2")})
        EXPECT_FALSE(isAddress(line)) << line.toStdString();
}

TEST(IsTotalLine, AllowsOnlyTotalWordsAfterTheKeyword)
{
    // The keyword may follow list signs or a word such as Γενικό. After it come only numbers,
    // units, currencies, further total words and signs. The astral character in the last line is
    // no letter, so it does not count as a product.
    for (const QString &line : {QStringLiteral("ΣΥΝΟΛΟ 12 ΚΙΒΩΤΙΑ"), QStringLiteral("Σύνολο: 25"),
                                QStringLiteral("- Γενικό σύνολο παραγγελίας: 12"), QStringLiteral("Συνολικά 3 κιβ"),
                                QStringLiteral("Total 5 pcs"), QStringLiteral("Sub-total: 10 EUR"),
                                QStringLiteral("ΣΥΝ. ΑΞΙΑΣ 25"), QStringLiteral("ΣΥΝΟΛΟ\u00A012\u2028ΚΙΒ\n"),
                                QStringLiteral("** ΣΥΝΟΛΟ"), QStringLiteral("ΣΥΝΟΛΟ 12 ") + astral})
        EXPECT_TRUE(isTotalLine(line)) << line.toStdString();
    // A product after the keyword makes the line an item, and an astral letter is enough for that.
    // The keyword has to lead the line and end as a word, which refuses TOTALLY and ΣΥΝΟΛΟ12.
    for (const QString &line : {QStringLiteral("Σύνολο βότκα 3"), QStringLiteral("TOTALLY 5"),
                                QStringLiteral("ΣΥΝΟΛΟ12"), QStringLiteral("2 ΣΥΝΟΛΟ ΒΟΤΚΑ"),
                                QStringLiteral("ΒΟΤΚΑ ΣΥΝΟΛΟ 3"), QStringLiteral("ΣΥΝΟΛΟ 3 ") + astralLetter})
        EXPECT_FALSE(isTotalLine(line)) << line.toStdString();
}

TEST(TableHeader, FindsTheQuantityAndUnitColumns)
{
    // A header needs two different header words. The same word twice is not enough, and neither is
    // one header word beside a product.
    EXPECT_TRUE(_isHeader(QStringLiteral("Κωδικός Περιγραφή")));
    EXPECT_FALSE(_isHeader(QStringLiteral("Ποσότητα ποσότητα")));
    EXPECT_FALSE(_isHeader(QStringLiteral("Κωδικός βότκα")));

    // Columns are counted from 0 between the bars, so the first line has its quantity in 2 and its
    // unit in 3; the unit may also stand before the quantity. Τεμάχια is passed over in favour of
    // Μον. as the unit column. Without a quantity column, without bars or with too few header
    // words there is no table header.
    const std::pair<QString, std::optional<TableHeader>> cases[] = {
        {QStringLiteral("Κωδικός | Περιγραφή | Ποσότητα | ΜΜ"), TableHeader{2, 3}},
        {QStringLiteral("Μονάδα | Κωδικός | Ποσότητα"), TableHeader{2, 0}},
        {QStringLiteral("Κωδικός | Ποσότητα | Τεμάχια | Μον."), TableHeader{1, 3}},
        {QStringLiteral("Κωδικός | Περιγραφή | Ποσότητα"), TableHeader{2, std::nullopt}},
        // The quantity column's own cell is not a unit column.
        {QStringLiteral("Ποσότητα ΜΜ | Κωδικός"), TableHeader{0, std::nullopt}},
        {QStringLiteral("Κωδικός | Περιγραφή | Τιμή"), std::nullopt},
        {QStringLiteral("Κωδικός Περιγραφή Ποσότητα"), std::nullopt},
        {QStringLiteral("Βότκα | Ποσότητα"), std::nullopt},
    };
    for (const auto &[line, expected] : cases)
        EXPECT_EQ(_tableHeader(line), expected) << line.toStdString();
}

TEST(TableQty, ReadsTheQuantityColumn)
{
    // Cells are trimmed of unusual blanks too. An empty cell is kept, because dropping it would
    // move the cells after it to other column numbers.
    EXPECT_EQ(_cells(QStringLiteral(" a |\u00A0| b\u2028")),
              (QStringList{QStringLiteral("a"), QStringLiteral(""), QStringLiteral("b")}));

    // The quantity is read from the third cell and the unit from the fourth.
    const TableHeader withUnit{2, 3};
    // 2,50 is returned as 2,5, with the comma kept and the trailing zero gone. A unit that is not
    // known, like κιλά, or a row that ends before the unit column still gives the quantity, with
    // an empty unit. A quantity that is zero, empty or absent gives no result.
    const std::pair<QString, std::optional<QtyUnit>> cases[] = {
        {QStringLiteral("123 | Βότκα | 2 | ΚΙΒ"), QtyUnit{QStringLiteral("2"), boxes}},
        {QStringLiteral("123 | Βότκα | 2,50 | τεμ."), QtyUnit{QStringLiteral("2,5"), pieces}},
        {QStringLiteral("123 | Βότκα | 2 | κιλά"), QtyUnit{QStringLiteral("2"), {}}},
        {QStringLiteral("123 | Βότκα | 3"), QtyUnit{QStringLiteral("3"), {}}},
        {QStringLiteral("123 | Βότκα | 0 | ΚΙΒ"), std::nullopt},
        {QStringLiteral("123 | Βότκα | 0,0 | ΚΙΒ"), std::nullopt},
        {QStringLiteral("123 | Βότκα |  | ΚΙΒ"), std::nullopt},
        {QStringLiteral("123 | Βότκα"), std::nullopt},
    };
    for (const auto &[line, expected] : cases)
        EXPECT_EQ(_tableQty(line, withUnit), expected) << line.toStdString();
    // When the header has no unit column the fourth cell is not consulted, even though it holds a
    // known unit.
    EXPECT_EQ(_tableQty(QStringLiteral("123 | Βότκα | 2 | ΚΙΒ"), TableHeader{2, std::nullopt}),
              (QtyUnit{QStringLiteral("2"), {}}));
}

TEST(StartsNotOrder, RecognisesStockListsAndReturnRequests)
{
    // A title that names a stock list or a return is enough by itself. A stock word such as
    // Απόθεμα counts only as a column of a table header, parted from the others by bars or by
    // tabs.
    for (const QString &line : {QStringLiteral("ΑΚΙΝΗΣΙΑ ΑΠΟΘΗΚΗΣ"), QStringLiteral("Αίτημα επιστροφής"),
                                QStringLiteral("Κωδικός | Περιγραφή | Απόθεμα"), QStringLiteral("Υπόλοιπο\tΠεριγραφή")})
        EXPECT_TRUE(_startsNotOrder(line)) << line.toStdString();
    // Without a separator the same words are plain text. Απόθεμα | 12 has a separator but only one
    // header word, so it does not count either.
    for (const QString &line : {QStringLiteral("Απόθεμα κωδικός"), QStringLiteral("Κωδικός | Περιγραφή | Ποσότητα"),
                                QStringLiteral("Απόθεμα | 12")})
        EXPECT_FALSE(_startsNotOrder(line)) << line.toStdString();
}

TEST(QtyLinesMap, GivesEachQuantityLineToTheProductAboveIt)
{
    using Map = QHash<qsizetype, QString>;
    // A run of quantity lines belongs to as many lines directly above it, in the same order. In
    // the first case 5 and 6 stand under three products, so they go to ΤΕΚΙΛΑ at 5 and ΟΥΙΣΚΙ at
    // 6, and ΡΟΥΜΙ at 4 gets nothing. Quantities with no product above them are not assigned.
    const std::pair<QStringList, Map> cases[] = {
        {{QStringLiteral("ΒΟΤΚΑ ΑΒΣΟΛΟΥΤ"), QStringLiteral("ΤΖΙΝ ΓΚΟΡΝΤΟΝΣ"), QStringLiteral("2 ΚΙΒ"),
          QStringLiteral("3 ΚΙΒ"), QStringLiteral("ΡΟΥΜΙ"), QStringLiteral("ΤΕΚΙΛΑ"), QStringLiteral("ΟΥΙΣΚΙ"),
          QStringLiteral("5"), QStringLiteral("6")},
         {{0, QStringLiteral("2 ΚΙΒ")},
          {1, QStringLiteral("3 ΚΙΒ")},
          {5, QStringLiteral("5")},
          {6, QStringLiteral("6")}}},
        // Fewer product lines than quantity lines: only the nearest gets one.
        {{QStringLiteral("5"), QStringLiteral("ΒΟΤΚΑ"), QStringLiteral("2"), QStringLiteral("3")},
         {{1, QStringLiteral("2")}}},
        // A blank line keeps its place and takes the quantity.
        {{QStringLiteral("ΒΟΤΚΑ"), QStringLiteral(""), QStringLiteral("5")}, {{1, QStringLiteral("5")}}},
        {{QStringLiteral("2"), QStringLiteral("3")}, {}},
        {{}, {}},
    };
    for (const auto &[lines, expected] : cases) {
        // _qtyLinesMap sees no texts, only whether each line is a bare quantity. A blank line
        // counts as false and so can be given a quantity like a product.
        std::vector<bool> qtyOnly;
        for (const QString &line : lines)
            qtyOnly.push_back(isQtyOnly(line));
        Map found;
        // The key is the place of the product and the value that of its quantity line. The loop
        // replaces the value by the line's text, so that the expected maps can be read without
        // counting lines.
        const QHash<qsizetype, qsizetype> below = _qtyLinesMap(qtyOnly);
        for (auto entry = below.constBegin(); entry != below.constEnd(); ++entry)
            found.insert(entry.key(), lines[entry.value()]);
        EXPECT_EQ(found, expected) << lines.join(u'/').toStdString();
    }
}

TEST(Meaningful, KeepsTheWordsThatIdentifyAProduct)
{
    // Greek product words come out as their Latin counterparts, so both spellings can meet. A
    // repeated word is kept once, at its first place. Numbers, sizes such as 0,7L, units, polite
    // words and words of two letters are dropped, which may leave nothing.
    const std::pair<QString, QStringList> cases[] = {
        {QStringLiteral("Θα θέλαμε 3 κιβώτια σιρόπι φράουλα παρακαλώ"),
         {QStringLiteral("SYRUP"), QStringLiteral("STRAWBERRY")}},
        {QStringLiteral("2 κιβ βότκα 0,7L βότκα"), {QStringLiteral("VODKA")}},
        {QStringLiteral("6KIB τζιν x12 (2) 12345"), {QStringLiteral("GIN")}},
        {QStringLiteral("ΤΖ ΑΒ ΤΕΚΙΛΑ"), {QStringLiteral("TEQUILA")}},
        {QStringLiteral("ευχαριστώ"), {}},
    };
    for (const auto &[line, expected] : cases)
        EXPECT_EQ(meaningful(line), expected) << line.toStdString();
}

// One expression, a text and the exact part it should match. The name serves only the failure
// message.
struct LineExpressionCase {
    const char *name;
    const QRegularExpression &expression;
    QString text;
    QString matched;  // null: no match
};

// Each classifier expression on the texts where PCRE2 and the dialect differ.
TEST(LineExpressions, BehaveAsTheDialectMeansOnUnusualText)
{
    // A null text stands for no match, which is not the same as a match of no characters.
    const QString none;
    // U+00A0 and U+2028 have to count as blanks, and an astral letter as a letter. So _totalLine
    // takes an astral letter into the word after ΣΥΝΟΛΟ but finds no TOTAL in front of one. A
    // phone number must not be part of a longer run of digits, which is why the one with eleven
    // digits fails. 28Ης does not match because the expressions expect text that is already upper
    // case.
    const LineExpressionCase cases[] = {
        {"_phone", _phone(), QStringLiteral("2101234567"), QStringLiteral("2101234567")},
        {"_phone", _phone(), QStringLiteral("210\u00A01234567\n"), QStringLiteral("210\u00A01234567")},
        {"_phone", _phone(), QStringLiteral("691\u2028234\u00A04567"), QStringLiteral("691\u2028234\u00A04567")},
        {"_phone", _phone(), astral + QStringLiteral("6912345678") + astral, QStringLiteral("6912345678")},
        {"_phone", _phone(), QStringLiteral("21012345678"), none},
        {"_postalComma", _postalComma(), QStringLiteral("ΑΘΗΝΑ,\u00A011257"), QStringLiteral(",\u00A011257")},
        {"_postalComma", _postalComma(), QStringLiteral("11257\u2028,"), QStringLiteral("11257\u2028,")},
        {"_postalComma", _postalComma(), QStringLiteral("11257\r\n,"), QStringLiteral("11257\r\n,")},
        {"_postalComma", _postalComma(), QStringLiteral(", 112579"), none},
        {"_addrWords", _addrWords(), QStringLiteral("ΠΑΤΗΣΙΩΝ\u00A0ΓΩΝΙΑ"), QStringLiteral("\u00A0ΓΩΝΙΑ")},
        {"_addrWords", _addrWords(), QStringLiteral("ΕΔΡΑ\u2028:"), QStringLiteral("ΕΔΡΑ\u2028:")},
        {"_addrWords", _addrWords(), QStringLiteral("ΒΙΠΕ"), QStringLiteral("ΒΙΠΕ")},
        {"_addrWords", _addrWords(), astral + QStringLiteral("ΓΩΝΙΑ"), none},
        {"_ordinalStreet", _ordinalStreet(), QStringLiteral("28\u00A0ΗΣ\u2028ΟΚΤΩΒΡΙΟΥ"),
         QStringLiteral("28\u00A0ΗΣ\u2028ΟΚΤΩΒΡΙΟΥ")},
        {"_ordinalStreet", _ordinalStreet(), QStringLiteral("28Ης ΟΚΤΩΒΡΙΟΥ"), none},
        {"_totalLine", _totalLine(), QStringLiteral("ΣΥΝΟΛΟ\n"), QStringLiteral("ΣΥΝΟΛΟ")},
        {"_totalLine", _totalLine(), QStringLiteral("ΣΥΝΟΛΟ") + astral, QStringLiteral("ΣΥΝΟΛΟ")},
        {"_totalLine", _totalLine(), QStringLiteral("ΣΥΝΟΛΟ") + astralLetter, QStringLiteral("ΣΥΝΟΛΟ") + astralLetter},
        {"_totalLine", _totalLine(), QStringLiteral("TOTAL\u00A05"), QStringLiteral("TOTAL")},
        {"_totalLine", _totalLine(), QStringLiteral("TOTAL") + astralLetter, none},
        {"_listSep", _listSep(), QStringLiteral("Α,\u00A0Β"), QStringLiteral(",\u00A0")},
        {"_listSep", _listSep(), QStringLiteral("Α;\u2028Β"), QStringLiteral(";\u2028")},
        {"_listSep", _listSep(), QStringLiteral("Α,Β"), none},
        {"_lead", _lead(), QStringLiteral("\u00A0•\u2028- 2"), QStringLiteral("\u00A0•\u2028- ")},
        {"_lead", _lead(), QStringLiteral("\r\n–—2"), QStringLiteral("\r\n–—")},
        {"_lead", _lead(), astral + QStringLiteral("2"), none},
        {"_numDot", _numDot(), QStringLiteral("3.ΤΕΚΙΛΑ"), QStringLiteral("3.")},
        {"_numDot", _numDot(), QStringLiteral("3.") + astralLetter, QStringLiteral("3.")},
        {"_numDot", _numDot(), QStringLiteral("3.") + astral, none},
        {"_numDot", _numDot(), QStringLiteral("1..\n"), QStringLiteral("1..")},
        {"_numDot", _numDot(), QStringLiteral("3.\n"), none},
        {"_wordDot", _wordDot(), QStringLiteral("Α.Β"), QStringLiteral(".")},
        {"_wordDot", _wordDot(), QStringLiteral("ς.Α"), QStringLiteral(".")},
        {"_wordDot", _wordDot(), astralLetter + QStringLiteral(".") + astralLetter, QStringLiteral(".")},
        {"_wordDot", _wordDot(), QStringLiteral("Α.\n"), none},
    };
    for (const LineExpressionCase &c : cases) {
        // match searches the whole text, so the expected part may begin anywhere in it, as with
        // the phone number between two astral characters.
        const QRegularExpressionMatch m = c.expression.match(c.text);
        const QString found = m.hasMatch() ? m.captured() : QString();
        EXPECT_EQ(found, c.matched) << c.name << " on «" << c.text.toStdString() << "»";
        // QString treats null and empty as equal, so the comparison before this one cannot tell no
        // match from an empty match. This one can.
        EXPECT_EQ(found.isNull(), c.matched.isNull()) << c.name << " on «" << c.text.toStdString() << "»";
    }
}

TEST(LineWords, ContactWordsAreSubstringsOfTheUpperCaseLine)
{
    // The search is case sensitive, so the caller has to pass the line in upper case; τηλ: is not
    // found. ΤΚ counts only with a blank after it, which keeps ΤΚ11257 out.
    EXPECT_TRUE(containsContactWord(QStringLiteral("ΤΗΛ: 210")));
    EXPECT_TRUE(containsContactWord(QStringLiteral("ΤΚ 11257")));
    EXPECT_FALSE(containsContactWord(QStringLiteral("ΤΚ11257")));
    EXPECT_FALSE(containsContactWord(QStringLiteral("τηλ: 210")));
    EXPECT_TRUE(stopWords().contains(QStringLiteral("ΠΑΡΑΚΑΛΩ")));
}

}  // namespace

}  // namespace engine
