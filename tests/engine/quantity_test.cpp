#include "engine/quantity.h"
#include "engine/quantity_expressions.h"
#include "engine/quantity_format.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;

namespace engine {

static void PrintTo(const QtyUnit &value, std::ostream *out)
{
    *out << "(«" << value.qty.toStdString() << "», «" << value.unit.toStdString() << "»)";
}

namespace {

const QString boxes = u"ΚΙΒ"_s;
const QString pieces = u"ΤΕΜ"_s;
const QString astral = QString::fromUcs4(U"\U0001F37A");          // 🍺, not a letter
const QString astralLetter = QString::fromUcs4(U"\U0001D400");    // 𝐀, a capital letter

struct LineCase {
    QString line;
    QtyUnit expected;
};

TEST(QtyUnit, ReadsTheShapesOfAQuantity)
{
    const LineCase cases[] = {
        // A number and a unit, in either order.
        {u"2 ΚΙΒ ΒΟΤΚΑ CLASSIC 0,7"_s, {u"2"_s, boxes}},
        {u"3 κιβ."_s, {u"3"_s, boxes}},
        {u"10 τεμ"_s, {u"10"_s, pieces}},
        {u"βότκα 2,5 κιβ"_s, {u"2,5"_s, boxes}},
        {u"ΒΟΤΚΑ 24 ΦΙΑΛ"_s, {u"24"_s, pieces}},
        {u"ΚΙΒ 6 ΤΕΚΙΛΑ"_s, {u"6"_s, boxes}},
        {u"ΚΙΒ: 4"_s, {u"4"_s, boxes}},
        {u"2 cartons gin"_s, {u"2"_s, boxes}},
        // A one-letter unit before a number is not trusted; after one it is.
        {u"Φ 2 βότκα"_s, {u"2"_s, {}}},
        {u"ΦΙΑΛ 2 βότκα"_s, {u"2"_s, pieces}},
        {u"βότκα 2 Φ"_s, {u"2"_s, pieces}},
        // Number words count only before a unit word.
        {u"δύο κιβώτια βότκα"_s, {u"2"_s, boxes}},
        {u"τρεις κιβώτια τζιν"_s, {u"3"_s, boxes}},
        {u"δώδεκα μπουκάλια"_s, {u"12"_s, pieces}},
        {u"δύο βότκες"_s, {}},
        {u"δεκαέξι κιβώτια βότκα"_s, {{}, boxes}},
        // Multiplied forms.
        {u"2x6 βότκα"_s, {u"2"_s, boxes}},
        {u"6Χ τεκίλα"_s, {u"6"_s, {}}},
        {u"Σιρόπι Φράουλα Χ 6"_s, {u"6"_s, {}}},
        {u"Τεκίλα 35cl x 4"_s, {u"4"_s, {}}},
        {u"(3) βότκα"_s, {u"3"_s, {}}},
        // Pack descriptions are removed before anything is looked for.
        {u"ΒΟΤΚΑ (ΚΙΒ 12 ΤΕΜ) 5"_s, {u"5"_s, {}}},
        {u"ΒΟΤΚΑ ΚΙΒ 6 12,50 3"_s, {u"3"_s, {}}},
        {u"6X70CL τεκίλα 2"_s, {u"2"_s, {}}},
        // Loose numbers: one before a size word is the size.
        {u"τεκίλα 1L 3"_s, {u"3"_s, {}}},
        {u"βότκα 700 ml 2"_s, {u"2"_s, {}}},
        {u"βότκα 40 % 2"_s, {u"2"_s, {}}},
        {u"ΤΖΙΝ 12,50 €"_s, {u"12,5"_s, {}}},
        {u"ΤΖΙΝ 12,50 3"_s, {u"3"_s, {}}},
        {u"κιβώτια βότκα"_s, {{}, boxes}},
        {u"βότκα 12345"_s, {}},
        {u"βότκα"_s, {}},
        {{}, {}},
    };
    for (const LineCase &c : cases)
        EXPECT_EQ(qtyUnit(c.line), c.expected) << c.line.toStdString();
}

// The line is matched in its lat form, so the Greek size words must be too.
TEST(QtyUnit, GreekSizeWordsAreNotQuantities)
{
    const LineCase cases[] = {
        {u"τεκίλα 1 λιτ 3"_s, {u"3"_s, {}}},
        {u"ΤΕΚΙΛΑ 1 ΛΙΤ. 3"_s, {u"3"_s, {}}},
        {u"ζάχαρη 2 κιλ 5"_s, {u"5"_s, {}}},
        {u"μαγιά 500 γρ 2"_s, {u"2"_s, {}}},
    };
    for (const LineCase &c : cases)
        EXPECT_EQ(qtyUnit(c.line), c.expected) << c.line.toStdString();
}

TEST(QtyUnit, TheNameIsNotReadAsTheQuantity)
{
    EXPECT_EQ(qtyUnit(u"1234 3"_s), (QtyUnit{u"1234"_s, {}}));
    EXPECT_EQ(qtyUnit(u"1234 3"_s, u"1234"_s), (QtyUnit{u"3"_s, {}}));
    EXPECT_EQ(qtyUnit(u"2 ΚΙΒ 5010 ΒΟΤΚΑ"_s, u"5010"_s), (QtyUnit{u"2"_s, boxes}));
    // A name that is empty in its line form (only a combining mark) changes nothing.
    EXPECT_EQ(qtyUnit(u"ΒΟΤΚΑ 24 ΦΙΑΛ"_s, u"\u0301"_s), (QtyUnit{u"24"_s, pieces}));
}

TEST(Qline, IsTheLatUpperFormWithNumberWordsAsDigits)
{
    EXPECT_EQ(qline(u"δύο κιβώτια"_s), u"2 KIBΩTIA"_s);
    EXPECT_EQ(qline(u"ένα κιβ και τέσσερις φιάλες"_s), u"1 KIB KAI 4 ΦIAΛEΣ"_s);
    EXPECT_EQ(qline(u"δύο βότκες"_s), u"ΔYO BOTKEΣ"_s);
    EXPECT_EQ(qline(u"ένα\u00A0κιβ"_s), u"1\u00A0KIB"_s);
    EXPECT_EQ(qline(u"ένα κιβ"_s + astral), u"1 KIB"_s + astral);
    EXPECT_EQ(qline(u"ένακιβ"_s), u"ENAKIB"_s);
}

TEST(IsQtyOnly, AcceptsABareNumberWithAnOptionalUnit)
{
    for (const QString &line : {u"12"_s, u"(2)"_s, u"3 ΚΙΒ"_s, u"3 κιβ."_s, u"10 τεμ"_s, u"2,5"_s, u" 12 \n"_s,
                               u"12\r\n"_s, u"\u00A0(2)\u2028"_s, u"δύο κιβώτια"_s})
        EXPECT_TRUE(isQtyOnly(line)) << line.toStdString();
    for (const QString &line : {u"2 βότκα"_s, u"12345"_s, u"2,125"_s, u"ΚΙΒ"_s, u""_s, u"12"_s + astral,
                               u"3 ΚΙΒ 4"_s})
        EXPECT_FALSE(isQtyOnly(line)) << line.toStdString();
}

TEST(FmtNum, WritesTheOrderNotation)
{
    const std::pair<QString, QString> cases[] = {
        {u"2,50"_s, u"2,5"_s},   {u"3.0"_s, u"3"_s},       {u"abc"_s, u"abc"_s},  {u"007"_s, u"7"_s},
        {u"0,75"_s, u"0,75"_s},  {u"0,1"_s, u"0,1"_s},     {u"12,125"_s, u"12,125"_s},
        {u"-0"_s, u"0"_s},       {u"-2,5"_s, u"-2,5"_s},   {u"1e3"_s, u"1000"_s},
        // Not numbers: returned with the commas turned into dots.
        {u"1,2,3"_s, u"1.2.3"_s}, {u" 3"_s, u" 3"_s},      {u""_s, u""_s},        {u"inf"_s, u"inf"_s},
        {u"1e400"_s, u"1e400"_s}, {u"١٢"_s, u"١٢"_s},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(fmtNum(text), expected) << text.toStdString();
}

TEST(PyFloatStr, IsTheShortestRoundTripDecimal)
{
    EXPECT_EQ(_pyFloatStr(2.5), u"2.5"_s);
    EXPECT_EQ(_pyFloatStr(0.75), u"0.75"_s);
    EXPECT_EQ(_pyFloatStr(12.125), u"12.125"_s);
    EXPECT_EQ(_pyFloatStr(0.1), u"0.1"_s);
    EXPECT_EQ(_pyFloatStr(1.0 / 3), u"0.3333333333333333"_s);
    EXPECT_EQ(_pyFloatStr(0.1 + 0.2), u"0.30000000000000004"_s);
    EXPECT_EQ(_pyFloatStr(1e-5), u"0.00001"_s);
}

TEST(Strip, RemovesTheGivenCodePointsAtBothEnds)
{
    EXPECT_EQ(_strip(u"((3))"_s, u"()"), u"3"_s);
    EXPECT_EQ(_strip(u"..2,5.,"_s, u".,"), u"2,5"_s);
    EXPECT_EQ(_strip(u"-×3*"_s, u",.:×*()-"), u"3"_s);
    EXPECT_EQ(_strip(astral + u"3"_s + astral, astral), u"3"_s);
    EXPECT_EQ(_strip(astral + u"3"_s, u"\U0001F37B"), astral + u"3"_s);  // same high surrogate, other character
    EXPECT_EQ(_strip(u"..."_s, u"."), QString());
}

TEST(UnitOf, TellsBoxWordsFromPieceWords)
{
    for (const QString &word : {u"KIB"_s, u"KIB."_s, u"KIBΩTIA"_s, u"K"_s, u"CARTON"_s, u"CARTONS"_s, u"KOYTEΣ"_s})
        EXPECT_EQ(_unitOf(word), boxes) << word.toStdString();
    for (const QString &word : {u"ΦIAΛ"_s, u"TEM"_s, u"B"_s, u"KIBΩTIA\n"_s})
        EXPECT_EQ(_unitOf(word), pieces) << word.toStdString();
}

TEST(QtyToken, RecognisesWordsThatAreOnlyAQuantityOrUnit)
{
    for (const QString &word : {u"3"_s, u"(2)"_s, u"2,5"_s, u"6KIB"_s, u"KIB"_s, u"X"_s, u"X12"_s, u"ΦIAΛEΣ"_s,
                               u"12TEM"_s})
        EXPECT_TRUE(_qtyToken().match(word).hasMatch()) << word.toStdString();
    // Lower-case final sigma is another letter; line feeds are not part of a token.
    for (const QString &word : {u"BOTKA"_s, u"ΦIAΛEς"_s, u"3\n"_s, u"KIB\r"_s, u"3"_s + astral, u"XL"_s})
        EXPECT_FALSE(_qtyToken().match(word).hasMatch()) << word.toStdString();
}

struct ExpressionCase {
    const char *name;
    const QRegularExpression &expression;
    QString text;
    QString captured;  // the first group (or the whole match when the expression has none); null: no match
};

// Each quantity expression on the texts where PCRE2 and the dialect differ:
// no-break space and U+2028 are white space, a final "$" does not match before a
// trailing line feed, CR is a line break, an astral character is one code point.
TEST(QuantityExpressions, BehaveAsTheDialectMeansOnUnusualText)
{
    const QString none;
    const ExpressionCase cases[] = {
        {"_numWordsRe", _numWordsRe(), u"ΔYO\u00A0KIB"_s, u"ΔYO"_s},
        {"_numWordsRe", _numWordsRe(), u"ΔYO\u2028KIB\n"_s, u"ΔYO"_s},
        {"_numWordsRe", _numWordsRe(), u"ΔYO"_s + astral + u"KIB"_s, none},
        {"_numWordsRe", _numWordsRe(), u"ΔYO KIB"_s + astralLetter, u"ΔYO"_s},
        {"_packInName", _packInName(), u"(KIB\u00A012\u2028TMX)"_s, u"(KIB\u00A012\u2028TMX)"_s},
        {"_packInName", _packInName(), u"KIB 6\u00A012,50\r"_s, u"KIB 6"_s},
        {"_packInName", _packInName(), u"6X70CL\n"_s, u"6X70CL"_s},
        {"_packInName", _packInName(), astralLetter + u"6X70CL"_s, none},
        {"_qParen", _qParen(), u"\u00A0\u2028(3)"_s, u"3"_s},
        {"_qParen", _qParen(), u"\r(3)"_s, u"3"_s},
        {"_qNumUnit", _qNumUnit(), u"2\u00A0KIB\n"_s, u"2"_s},
        {"_qNumUnit", _qNumUnit(), u"2\u2028TEM\r"_s, u"2"_s},
        {"_qNumUnit", _qNumUnit(), astral + u"2 KIB"_s, u"2"_s},
        {"_qNumUnit", _qNumUnit(), astralLetter + u"2 KIB"_s, none},
        {"_qNumUnit", _qNumUnit(), u"2 KIBς"_s, u"2"_s},
        {"_qUnitNum", _qUnitNum(), u"KIB:\u00A04\n"_s, u"KIB"_s},
        {"_qUnitNum", _qUnitNum(), u"KIB 4\u00A0ML"_s, none},
        {"_qUnitNum", _qUnitNum(), u"KIB 4\u2028CL"_s, none},
        {"_qUnitNum", _qUnitNum(), u"ΣKIB 4"_s, none},
        {"_qUnitNum", _qUnitNum(), u"ςKIB 4"_s, u"KIB"_s},
        {"_qXBox", _qXBox(), u"2\u00A0X\u20286"_s, u"2"_s},
        {"_qXBox", _qXBox(), u"2X6\u00A0ML"_s, none},
        {"_qXBox", _qXBox(), u"2X6\n"_s, u"2"_s},
        {"_qX", _qX(), u"6X\u00A0"_s, u"6"_s},
        {"_qX", _qX(), u"6X\r\n"_s, u"6"_s},
        {"_qX", _qX(), u"6X"_s + astral, u"6"_s},
        {"_qX", _qX(), astralLetter + u"6X"_s, none},
        {"_qXn", _qXn(), u"X\u00A06"_s, u"6"_s},
        {"_qXn", _qXn(), u"X 6\u2028CL"_s, none},
        {"_qXn", _qXn(), u"X 6\n"_s, u"6"_s},
        {"_qBoxWord", _qBoxWord(), astral + u"KIB"_s, u"KIB"_s},
        {"_qBoxWord", _qBoxWord(), u"ΑΣKIB"_s, none},
        {"_qtyOnly", _qtyOnly(), u"12\n"_s, u"12\n"_s},
        {"_qtyOnly", _qtyOnly(), u"\u00A0(2)\u2028"_s, u"\u00A0(2)\u2028"_s},
        {"_qtyOnly", _qtyOnly(), u"3 KIB.\r"_s, u"3 KIB.\r"_s},
        {"_qtyOnly", _qtyOnly(), u"12"_s + astral, none},
        {"_boxFull", _boxFull(), u"KIB."_s, u"KIB."_s},
        {"_boxFull", _boxFull(), u"KIB\n"_s, none},
        {"_int4", _int4(), u"1234"_s, u"1234"_s},
        {"_int4", _int4(), u"12\n"_s, none},
        {"_int4", _int4(), u"١٢"_s, none},
        {"_dec4", _dec4(), u"2.125"_s, u"2.125"_s},
        {"_dec4", _dec4(), u"2,5\n"_s, none},
        {"_digitsMl", _digitsMl(), u"700ML"_s, u"700ML"_s},
        {"_digitsMl", _digitsMl(), u"700ML\n"_s, none},
    };
    for (const ExpressionCase &c : cases) {
        const QRegularExpressionMatch m = c.expression.match(c.text);
        const QString found = !m.hasMatch() ? QString() : c.expression.captureCount() > 0 ? m.captured(1) : m.captured();
        EXPECT_EQ(found, c.captured) << c.name << " on «" << c.text.toStdString() << "»";
        EXPECT_EQ(found.isNull(), c.captured.isNull()) << c.name << " on «" << c.text.toStdString() << "»";
    }
    EXPECT_EQ(u"1\u00A0|\u20282;\t3"_s.split(_splitParts(), Qt::SkipEmptyParts),
              (QStringList{u"1"_s, u"2"_s, u"3"_s}));
}

}  // namespace

}  // namespace engine
