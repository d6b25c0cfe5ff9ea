#include "engine/line_classifiers.h"
#include "engine/line_preparation.h"
#include "engine/line_words.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;

namespace engine {

static void PrintTo(const QtyUnit &value, std::ostream *out)
{
    *out << "(«" << value.qty.toStdString() << "», «" << value.unit.toStdString() << "»)";
}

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

const QString boxes = u"ΚΙΒ"_s;
const QString pieces = u"ΤΕΜ"_s;
const QString astral = QString::fromUcs4(U"\U0001F37A");        // 🍺, not a letter
const QString astralLetter = QString::fromUcs4(U"\U0001D400");  // 𝐀, a capital letter

struct PrepareCase {
    QStringList raw;
    QStringList prepared;
};

TEST(PrepareLines, CleansAndSplitsTheLines)
{
    const PrepareCase cases[] = {
        {{u"- 2 κιβ βότκα"_s, u"• 3.Τεκίλα"_s, u"1..Τζιν"_s, u"ΑΒΣ.ΒΟΤΚΑ 2"_s},
         {u"2 κιβ βότκα"_s, u"3 Τεκίλα"_s, u"1 Τζιν"_s, u"ΑΒΣ ΒΟΤΚΑ 2"_s}},
        // Blank lines keep their place.
        {{u"ΒΟΤΚΑ"_s, u""_s, u" \u00A0 "_s, u"- "_s, u"5"_s}, {u"ΒΟΤΚΑ"_s, u""_s, u""_s, u""_s, u"5"_s}},
        {{u"\u00A0•\u2028— > 2 κιβ"_s, u"*** ΤΖΙΝ 3"_s}, {u"2 κιβ"_s, u"ΤΖΙΝ 3"_s}},
        // Mail and web addresses keep their dots.
        {{u"info@shop.gr 2"_s, u"Www.Shop.gr 3.Τεκίλα"_s, u"https://shop.gr"_s},
         {u"info@shop.gr 2"_s, u"Www.Shop.gr 3.Τεκίλα"_s, u"https://shop.gr"_s}},
        // Lists with several numbered parts.
        {{u"2 βότκα, 3 τζιν; 4 ρούμι."_s}, {u"2 βότκα"_s, u"3 τζιν"_s, u"4 ρούμι"_s}},
        {{u"2 βότκα, σε κιβώτια, 3 τζιν"_s}, {u"2 βότκα, σε κιβώτια"_s, u"3 τζιν"_s}},
        {{u"βότκα, 2 τζιν, 3 ρούμι"_s}, {u"βότκα"_s, u"2 τζιν"_s, u"3 ρούμι"_s}},
        {{u"βότκα, τζιν"_s, u"2 βότκα, τζιν"_s, u"2,5 κιβ βότκα"_s},
         {u"βότκα, τζιν"_s, u"2 βότκα, τζιν"_s, u"2,5 κιβ βότκα"_s}},
        {{u"2 βότκα,\u00A03 τζιν"_s}, {u"2 βότκα"_s, u"3 τζιν"_s}},
        {{u"2 βότκα, 3 τζιν | 5"_s, u"2 βότκα, 3 τζιν\t5"_s}, {u"2 βότκα, 3 τζιν | 5"_s, u"2 βότκα, 3 τζιν\t5"_s}},
        // A cell of several lines splits into the lines that carry a unit.
        {{u"ΒΟΤΚΑ 2 ΚΙΒ\nΤΖΙΝ 3 ΚΙΒ\nευχαριστώ"_s}, {u"ΒΟΤΚΑ 2 ΚΙΒ"_s, u"ΤΖΙΝ 3 ΚΙΒ"_s}},
        {{u"ΒΟΤΚΑ 2 ΚΙΒ\r\n\r\nΤΖΙΝ 3 ΚΙΒ\r\n"_s}, {u"ΒΟΤΚΑ 2 ΚΙΒ"_s, u"ΤΖΙΝ 3 ΚΙΒ"_s}},
        {{u"ΒΟΤΚΑ 2 ΚΙΒ\u2028ΤΖΙΝ 3 ΚΙΒ"_s}, {u"ΒΟΤΚΑ 2 ΚΙΒ"_s, u"ΤΖΙΝ 3 ΚΙΒ"_s}},
        {{u"ΒΟΤΚΑ 2 ΚΙΒ\rΤΖΙΝ 3 ΚΙΒ"_s}, {u"ΒΟΤΚΑ 2 ΚΙΒ"_s, u"ΤΖΙΝ 3 ΚΙΒ"_s}},
        {{u"ΒΟΤΚΑ 2 ΚΙΒ\nευχαριστώ"_s}, {u"ΒΟΤΚΑ 2 ΚΙΒ\nευχαριστώ"_s}},
        {{}, {}},
    };
    for (const PrepareCase &c : cases)
        EXPECT_EQ(prepareLines(c.raw), c.prepared) << c.raw.join(u'/').toStdString();
}

TEST(FixDots, RepairsDotsAfterNumbersAndBetweenLetters)
{
    const std::pair<QString, QString> cases[] = {
        {u"3.Τεκίλα"_s, u"3 Τεκίλα"_s},
        {u"1..Τζιν"_s, u"1 Τζιν"_s},
        {u"12...\n"_s, u"12 \n"_s},
        {u"3.5 κιβ"_s, u"3.5 κιβ"_s},
        {u"ΑΒΣ.ΒΟΤΚΑ.ΤΖΙΝ"_s, u"ΑΒΣ ΒΟΤΚΑ ΤΖΙΝ"_s},
        {u"ς.Α"_s, u"ς Α"_s},
        {astralLetter + u"."_s + astralLetter, astralLetter + u" "_s + astralLetter},
        {u"3."_s + astral, u"3."_s + astral},
        {u"ΑΒΣ.\nΒΟΤΚΑ"_s, u"ΑΒΣ.\nΒΟΤΚΑ"_s},
        {u"a@b.gr"_s, u"a@b.gr"_s},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(_fixDots(text), expected) << text.toStdString();
}

TEST(LooksLikeItem, NeedsLettersAndAQuantityAndNoContactLine)
{
    for (const QString &line : {u"2 κιβ βότκα"_s, u"Σύνολο βότκα 3"_s, u"  βότκα 3  "_s,
                               u"θα ήθελα παρακαλώ πολύ πολύ πολύ 3 κιβ βότκα"_s,
                               u"Διεύθυνση: 2 κιβ"_s})  // accented contact words are not seen here
        EXPECT_TRUE(looksLikeItem(line)) << line.toStdString();
    for (const QString &line : {u"Βότκα Classic"_s, u"Τηλ. 2101234567"_s, u"Κώστας 2101234567"_s,
                               u"Κώστας 694 123 4567"_s, u"Πατησίων 12, 11257 Αθήνα"_s, u"28ης Οκτωβρίου 5"_s,
                               u"θα ήθελα παρακαλώ πολύ πολύ βότκα 3"_s, u"3 κιβ."_s, u"Τ 3"_s, u"12 34 56"_s,
                               u"Σύνολο: 25"_s, u"ΔΙΕΥΘΥΝΣΗ: 2 κιβ"_s, u"www.shop.gr 3"_s, u"Αθήνα 2 κιβ"_s,
                               u""_s})
        EXPECT_FALSE(looksLikeItem(line)) << line.toStdString();
}

TEST(IsAddress, RecognisesStreetsPostalCodesAndTowns)
{
    for (const QString &line : {u"Πατησίων 12, 11257 Αθήνα"_s, u"Τ.Κ. 11257, Αθήνα"_s, u"28ης Οκτωβρίου 5"_s,
                               u"25ης\u00A0Μαρτίου 3"_s, u"Οδ. Ερμού 5"_s, u"ΕΔΡΑ\u00A0: Πειραιώς"_s,
                               u"Αθήνα 2"_s, u"Θεσ/νίκη 54"_s, u"Νέα Σμύρνη 3"_s, u"Χαϊδάρι 4"_s,
                               u"1ο χλμ Λαρίσης"_s})
        EXPECT_TRUE(isAddress(line)) << line.toStdString();
    for (const QString &line : {u"Αθήνα"_s, u"Ερμού 5"_s, u"ΑΘΗΝΑΙΚΗ ΜΠΥΡΑ 2"_s, u"ΝΕΑ 2 ΣΜΥΡΝΗ"_s,
                               u"2 κιβ βότκα"_s, u"11257 2"_s})
        EXPECT_FALSE(isAddress(line)) << line.toStdString();
}

TEST(IsTotalLine, AllowsOnlyTotalWordsAfterTheKeyword)
{
    for (const QString &line : {u"ΣΥΝΟΛΟ 12 ΚΙΒΩΤΙΑ"_s, u"Σύνολο: 25"_s, u"- Γενικό σύνολο παραγγελίας: 12"_s,
                               u"Συνολικά 3 κιβ"_s, u"Total 5 pcs"_s, u"Sub-total: 10 EUR"_s, u"ΣΥΝ. ΑΞΙΑΣ 25"_s,
                               u"ΣΥΝΟΛΟ\u00A012\u2028ΚΙΒ\n"_s, u"** ΣΥΝΟΛΟ"_s, u"ΣΥΝΟΛΟ 12 "_s + astral})
        EXPECT_TRUE(isTotalLine(line)) << line.toStdString();
    for (const QString &line : {u"Σύνολο βότκα 3"_s, u"TOTALLY 5"_s, u"ΣΥΝΟΛΟ12"_s, u"2 ΣΥΝΟΛΟ ΒΟΤΚΑ"_s,
                               u"ΒΟΤΚΑ ΣΥΝΟΛΟ 3"_s, u"ΣΥΝΟΛΟ 3 "_s + astralLetter})
        EXPECT_FALSE(isTotalLine(line)) << line.toStdString();
}

TEST(TableHeader, FindsTheQuantityAndUnitColumns)
{
    EXPECT_TRUE(_isHeader(u"Κωδικός Περιγραφή"_s));
    EXPECT_FALSE(_isHeader(u"Ποσότητα ποσότητα"_s));
    EXPECT_FALSE(_isHeader(u"Κωδικός βότκα"_s));

    const std::pair<QString, std::optional<TableHeader>> cases[] = {
        {u"Κωδικός | Περιγραφή | Ποσότητα | ΜΜ"_s, TableHeader{2, 3}},
        {u"Μονάδα | Κωδικός | Ποσότητα"_s, TableHeader{2, 0}},
        {u"Κωδικός | Ποσότητα | Τεμάχια | Μον."_s, TableHeader{1, 3}},
        {u"Κωδικός | Περιγραφή | Ποσότητα"_s, TableHeader{2, std::nullopt}},
        // The quantity column's own cell is not a unit column.
        {u"Ποσότητα ΜΜ | Κωδικός"_s, TableHeader{0, std::nullopt}},
        {u"Κωδικός | Περιγραφή | Τιμή"_s, std::nullopt},
        {u"Κωδικός Περιγραφή Ποσότητα"_s, std::nullopt},
        {u"Βότκα | Ποσότητα"_s, std::nullopt},
    };
    for (const auto &[line, expected] : cases)
        EXPECT_EQ(_tableHeader(line), expected) << line.toStdString();
}

TEST(TableQty, ReadsTheQuantityColumn)
{
    EXPECT_EQ(_cells(u" a |\u00A0| b\u2028"_s), (QStringList{u"a"_s, u""_s, u"b"_s}));

    const TableHeader withUnit{2, 3};
    const std::pair<QString, std::optional<QtyUnit>> cases[] = {
        {u"123 | Βότκα | 2 | ΚΙΒ"_s, QtyUnit{u"2"_s, boxes}},
        {u"123 | Βότκα | 2,50 | τεμ."_s, QtyUnit{u"2,5"_s, pieces}},
        {u"123 | Βότκα | 2 | κιλά"_s, QtyUnit{u"2"_s, {}}},
        {u"123 | Βότκα | 3"_s, QtyUnit{u"3"_s, {}}},
        {u"123 | Βότκα | 0 | ΚΙΒ"_s, std::nullopt},
        {u"123 | Βότκα | 0,0 | ΚΙΒ"_s, std::nullopt},
        {u"123 | Βότκα |  | ΚΙΒ"_s, std::nullopt},
        {u"123 | Βότκα"_s, std::nullopt},
    };
    for (const auto &[line, expected] : cases)
        EXPECT_EQ(_tableQty(line, withUnit), expected) << line.toStdString();
    EXPECT_EQ(_tableQty(u"123 | Βότκα | 2 | ΚΙΒ"_s, TableHeader{2, std::nullopt}), (QtyUnit{u"2"_s, {}}));
}

TEST(StartsNotOrder, RecognisesStockListsAndReturnRequests)
{
    for (const QString &line : {u"ΑΚΙΝΗΣΙΑ ΑΠΟΘΗΚΗΣ"_s, u"Αίτημα επιστροφής"_s, u"Κωδικός | Περιγραφή | Απόθεμα"_s,
                               u"Υπόλοιπο\tΠεριγραφή"_s})
        EXPECT_TRUE(_startsNotOrder(line)) << line.toStdString();
    for (const QString &line : {u"Απόθεμα κωδικός"_s, u"Κωδικός | Περιγραφή | Ποσότητα"_s, u"Απόθεμα | 12"_s})
        EXPECT_FALSE(_startsNotOrder(line)) << line.toStdString();
}

TEST(QtyLinesMap, GivesEachQuantityLineToTheProductAboveIt)
{
    using Map = QHash<qsizetype, QString>;
    const std::pair<QStringList, Map> cases[] = {
        {{u"ΒΟΤΚΑ ΑΒΣΟΛΟΥΤ"_s, u"ΤΖΙΝ ΓΚΟΡΝΤΟΝΣ"_s, u"2 ΚΙΒ"_s, u"3 ΚΙΒ"_s, u"ΡΟΥΜΙ"_s, u"ΤΕΚΙΛΑ"_s, u"ΟΥΙΣΚΙ"_s,
          u"5"_s, u"6"_s},
         {{0, u"2 ΚΙΒ"_s}, {1, u"3 ΚΙΒ"_s}, {5, u"5"_s}, {6, u"6"_s}}},
        // Fewer product lines than quantity lines: only the nearest gets one.
        {{u"5"_s, u"ΒΟΤΚΑ"_s, u"2"_s, u"3"_s}, {{1, u"2"_s}}},
        // A blank line keeps its place and takes the quantity.
        {{u"ΒΟΤΚΑ"_s, u""_s, u"5"_s}, {{1, u"5"_s}}},
        {{u"2"_s, u"3"_s}, {}},
        {{}, {}},
    };
    for (const auto &[lines, expected] : cases)
        EXPECT_EQ(_qtyLinesMap(lines), expected) << lines.join(u'/').toStdString();
}

TEST(Meaningful, KeepsTheWordsThatIdentifyAProduct)
{
    const std::pair<QString, QStringList> cases[] = {
        {u"Θα θέλαμε 3 κιβώτια σιρόπι φράουλα παρακαλώ"_s, {u"SYRUP"_s, u"STRAWBERRY"_s}},
        {u"2 κιβ βότκα 0,7L βότκα"_s, {u"VODKA"_s}},
        {u"6KIB τζιν x12 (2) 12345"_s, {u"GIN"_s}},
        {u"ΤΖ ΑΒ ΤΕΚΙΛΑ"_s, {u"TEQUILA"_s}},
        {u"ευχαριστώ"_s, {}},
    };
    for (const auto &[line, expected] : cases)
        EXPECT_EQ(meaningful(line), expected) << line.toStdString();
}

struct ExpressionCase {
    const char *name;
    const QRegularExpression &expression;
    QString text;
    QString matched;  // null: no match
};

// Each classifier expression on the texts where PCRE2 and the dialect differ.
TEST(LineExpressions, BehaveAsTheDialectMeansOnUnusualText)
{
    const QString none;
    const ExpressionCase cases[] = {
        {"_phone", _phone(), u"2101234567"_s, u"2101234567"_s},
        {"_phone", _phone(), u"210\u00A01234567\n"_s, u"210\u00A01234567"_s},
        {"_phone", _phone(), u"691\u2028234\u00A04567"_s, u"691\u2028234\u00A04567"_s},
        {"_phone", _phone(), astral + u"6912345678"_s + astral, u"6912345678"_s},
        {"_phone", _phone(), u"21012345678"_s, none},
        {"_postalComma", _postalComma(), u"ΑΘΗΝΑ,\u00A011257"_s, u",\u00A011257"_s},
        {"_postalComma", _postalComma(), u"11257\u2028,"_s, u"11257\u2028,"_s},
        {"_postalComma", _postalComma(), u"11257\r\n,"_s, u"11257\r\n,"_s},
        {"_postalComma", _postalComma(), u", 112579"_s, none},
        {"_addrWords", _addrWords(), u"ΠΑΤΗΣΙΩΝ\u00A0ΓΩΝΙΑ"_s, u"\u00A0ΓΩΝΙΑ"_s},
        {"_addrWords", _addrWords(), u"ΕΔΡΑ\u2028:"_s, u"ΕΔΡΑ\u2028:"_s},
        {"_addrWords", _addrWords(), u"ΒΙΠΕ"_s, u"ΒΙΠΕ"_s},
        {"_addrWords", _addrWords(), astral + u"ΓΩΝΙΑ"_s, none},
        {"_ordinalStreet", _ordinalStreet(), u"28\u00A0ΗΣ\u2028ΟΚΤΩΒΡΙΟΥ"_s, u"28\u00A0ΗΣ\u2028ΟΚΤΩΒΡΙΟΥ"_s},
        {"_ordinalStreet", _ordinalStreet(), u"28Ης ΟΚΤΩΒΡΙΟΥ"_s, none},
        {"_totalLine", _totalLine(), u"ΣΥΝΟΛΟ\n"_s, u"ΣΥΝΟΛΟ"_s},
        {"_totalLine", _totalLine(), u"ΣΥΝΟΛΟ"_s + astral, u"ΣΥΝΟΛΟ"_s},
        {"_totalLine", _totalLine(), u"ΣΥΝΟΛΟ"_s + astralLetter, u"ΣΥΝΟΛΟ"_s + astralLetter},
        {"_totalLine", _totalLine(), u"TOTAL\u00A05"_s, u"TOTAL"_s},
        {"_totalLine", _totalLine(), u"TOTAL"_s + astralLetter, none},
        {"_listSep", _listSep(), u"Α,\u00A0Β"_s, u",\u00A0"_s},
        {"_listSep", _listSep(), u"Α;\u2028Β"_s, u";\u2028"_s},
        {"_listSep", _listSep(), u"Α,Β"_s, none},
        {"_lead", _lead(), u"\u00A0•\u2028- 2"_s, u"\u00A0•\u2028- "_s},
        {"_lead", _lead(), u"\r\n–—2"_s, u"\r\n–—"_s},
        {"_lead", _lead(), astral + u"2"_s, none},
        {"_numDot", _numDot(), u"3.ΤΕΚΙΛΑ"_s, u"3."_s},
        {"_numDot", _numDot(), u"3."_s + astralLetter, u"3."_s},
        {"_numDot", _numDot(), u"3."_s + astral, none},
        {"_numDot", _numDot(), u"1..\n"_s, u"1.."_s},
        {"_numDot", _numDot(), u"3.\n"_s, none},
        {"_wordDot", _wordDot(), u"Α.Β"_s, u"."_s},
        {"_wordDot", _wordDot(), u"ς.Α"_s, u"."_s},
        {"_wordDot", _wordDot(), astralLetter + u"."_s + astralLetter, u"."_s},
        {"_wordDot", _wordDot(), u"Α.\n"_s, none},
    };
    for (const ExpressionCase &c : cases) {
        const QRegularExpressionMatch m = c.expression.match(c.text);
        const QString found = m.hasMatch() ? m.captured() : QString();
        EXPECT_EQ(found, c.matched) << c.name << " on «" << c.text.toStdString() << "»";
        EXPECT_EQ(found.isNull(), c.matched.isNull()) << c.name << " on «" << c.text.toStdString() << "»";
    }
}

TEST(LineWords, ContactWordsAreSubstringsOfTheUpperCaseLine)
{
    EXPECT_TRUE(containsContactWord(u"ΤΗΛ: 210"_s));
    EXPECT_TRUE(containsContactWord(u"ΤΚ 11257"_s));
    EXPECT_FALSE(containsContactWord(u"ΤΚ11257"_s));
    EXPECT_FALSE(containsContactWord(u"τηλ: 210"_s));
    EXPECT_TRUE(stopWords().contains(u"ΠΑΡΑΚΑΛΩ"_s));
}

}  // namespace

}  // namespace engine
