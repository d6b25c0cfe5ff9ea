/*
 * Checks how an order line becomes a quantity and a unit, first on whole lines through qtyUnit,
 * then on the smaller helpers and the regular expressions. Most tests walk a table of text and
 * expected result and print the text on failure. The last test takes its expected answer from
 * _qtyToken instead, to hold the quicker isQuantityWord to it. The lower-level tests use text
 * already in lat form, where Greek capitals with a Latin twin are Latin letters, so a word retyped
 * on a Greek keyboard is a different text there.
 */
#include "engine/quantity.h"
#include "engine/quantity_expressions_p.h"
#include "engine/quantity_format.h"
#include "engine/quantity_format_p.h"
#include "engine/quantity_reading_p.h"
#include "engine/canon_p.h"
#include "engine/text_keys.h"
#include "tests/engine/quantity_words.h"
#include "tests/support/order_generator.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>
#include <ostream>

namespace engine {

namespace {

using namespace testwords;

// An expected value has two independent halves. {"2", {}} is a number without a unit, {{}, boxes}
// a unit without a number, and {} neither, so a row can tell a half-read line from one that holds
// nothing.
struct LineCase {
    QString line;
    QtyUnit expected;
};

// Rows that differ in one detail belong together: they show which shape wins when a line could be
// read in two ways. When a row is changed, its neighbours show what must stay as it is.
TEST(QtyUnit, ReadsTheShapesOfAQuantity)
{
    // In "2x6 βότκα" the first number counts the boxes and the 6 is left out of the answer, while
    // "6Χ τεκίλα" has no second number and gives 6 without a unit. In "ΤΖΙΝ 12,50 3" the 3 wins
    // over the number with two decimals, yet "ΤΖΙΝ 12,50 €" has nothing else and gives 12,5, its
    // trailing zero dropped. Five digits, as in 12345, are too many for a quantity.
    const LineCase cases[] = {
        // A number and a unit, in either order.
        {QStringLiteral("2 ΚΙΒ ΒΟΤΚΑ CLASSIC 0,7"), {QStringLiteral("2"), boxes}},
        {QStringLiteral("3 κιβ."), {QStringLiteral("3"), boxes}},
        {QStringLiteral("10 τεμ"), {QStringLiteral("10"), pieces}},
        {QStringLiteral("βότκα 2,5 κιβ"), {QStringLiteral("2,5"), boxes}},
        {QStringLiteral("ΒΟΤΚΑ 24 ΦΙΑΛ"), {QStringLiteral("24"), pieces}},
        {QStringLiteral("ΚΙΒ 6 ΤΕΚΙΛΑ"), {QStringLiteral("6"), boxes}},
        {QStringLiteral("ΚΙΒ: 4"), {QStringLiteral("4"), boxes}},
        {QStringLiteral("2 cartons gin"), {QStringLiteral("2"), boxes}},
        // A one-letter unit before a number is not trusted; after one it is.
        {QStringLiteral("Φ 2 βότκα"), {QStringLiteral("2"), {}}},
        {QStringLiteral("ΦΙΑΛ 2 βότκα"), {QStringLiteral("2"), pieces}},
        {QStringLiteral("βότκα 2 Φ"), {QStringLiteral("2"), pieces}},
        // Number words count only before a unit word.
        {QStringLiteral("δύο κιβώτια βότκα"), {QStringLiteral("2"), boxes}},
        {QStringLiteral("τρεις κιβώτια τζιν"), {QStringLiteral("3"), boxes}},
        {QStringLiteral("δώδεκα μπουκάλια"), {QStringLiteral("12"), pieces}},
        {QStringLiteral("δύο βότκες"), {}},
        {QStringLiteral("δεκαέξι κιβώτια βότκα"), {{}, boxes}},
        // Multiplied forms.
        {QStringLiteral("2x6 βότκα"), {QStringLiteral("2"), boxes}},
        {QStringLiteral("6Χ τεκίλα"), {QStringLiteral("6"), {}}},
        {QStringLiteral("Σιρόπι Φράουλα Χ 6"), {QStringLiteral("6"), {}}},
        {QStringLiteral("Τεκίλα 35cl x 4"), {QStringLiteral("4"), {}}},
        {QStringLiteral("(3) βότκα"), {QStringLiteral("3"), {}}},
        // Pack descriptions are removed before anything is looked for.
        {QStringLiteral("ΒΟΤΚΑ (ΚΙΒ 12 ΤΕΜ) 5"), {QStringLiteral("5"), {}}},
        {QStringLiteral("ΒΟΤΚΑ ΚΙΒ 6 12,50 3"), {QStringLiteral("3"), {}}},
        {QStringLiteral("6X70CL τεκίλα 2"), {QStringLiteral("2"), {}}},
        // Loose numbers: one before a size word is the size.
        {QStringLiteral("τεκίλα 1L 3"), {QStringLiteral("3"), {}}},
        {QStringLiteral("βότκα 700 ml 2"), {QStringLiteral("2"), {}}},
        {QStringLiteral("βότκα 40 % 2"), {QStringLiteral("2"), {}}},
        {QStringLiteral("ΤΖΙΝ 12,50 €"), {QStringLiteral("12,5"), {}}},
        {QStringLiteral("ΤΖΙΝ 12,50 3"), {QStringLiteral("3"), {}}},
        {QStringLiteral("κιβώτια βότκα"), {{}, boxes}},
        {QStringLiteral("βότκα 12345"), {}},
        {QStringLiteral("βότκα"), {}},
        {{}, {}},
    };
    // EXPECT lets the loop go on after a mismatch, so one run reports all the lines that a changed
    // rule affects.
    for (const LineCase &c : cases)
        EXPECT_EQ(qtyUnit(c.line), c.expected) << c.line.toStdString();
}

// A container size beside a pack word is the can's or the bottle's when the
// line holds another quantity; with none, the line is read as written.
TEST(QtyUnit, AContainerSizeBesideAPackWordIsNoQuantity)
{
    // In "ΑΛΦΑ 330 κουτι 5κιβ" both numbers stand beside a box word; 330 is a container size and
    // gives way to 5. With 400 in its place the first number stays, as 400 boxes. Sizes may be
    // written in litres too: 1,5 and 0,5 give way in the same manner. Small numbers such as the 24
    // in "24 κουτιά ΑΛΦΑ 330" remain counts although a size follows later in the line.
    const LineCase cases[] = {
        {QStringLiteral("ΑΛΦΑ 330 κουτι 5κιβ"), {QStringLiteral("5"), boxes}},
        {QStringLiteral("ΜΥΘΟΣ 330 κουτί 5 κιβ"), {QStringLiteral("5"), boxes}},
        {QStringLiteral("κουτί 330 ΜΥΘΟΣ 5 κιβ"), {QStringLiteral("5"), boxes}},
        {QStringLiteral("ΚΟΥΤΙ. 500 ΑΜΣΤΕΛ x6"), {QStringLiteral("6"), {}}},
        {QStringLiteral("ΑΜΣΤΕΛ 330 κουτάκι 4"), {QStringLiteral("4"), {}}},
        {QStringLiteral("ΝΕΡΟ 1,5 φιάλη 6 κιβ"), {QStringLiteral("6"), boxes}},
        {QStringLiteral("ΚΡΑΣΙ 750 φιαλη 2 κιβ"), {QStringLiteral("2"), boxes}},
        {QStringLiteral("ΜΠΥΡΑ 0,5 γυαλί 10"), {QStringLiteral("10"), {}}},
        {QStringLiteral("ΚΟΚΑ ΚΟΛΑ 2 PET 6 κιβ"), {QStringLiteral("6"), boxes}},
        {QStringLiteral("COCA COLA 500 PET 4"), {QStringLiteral("4"), {}}},
        {QStringLiteral("HEINEKEN 330 can 5"), {QStringLiteral("5"), {}}},
        {QStringLiteral("AMSTEL 500 kouti 3 kib"), {QStringLiteral("3"), boxes}},
        {QStringLiteral("FANTA 250 bottle 2 cases"), {QStringLiteral("2"), boxes}},
        {QStringLiteral("AMSTEL 500ML ΚΟΥΤΙ | 8 | ΚΙΒ"), {QStringLiteral("8"), boxes}},
        {QStringLiteral("HEINEKEN 330ML ΚΟΥΤΙ | 12 | ΤΕΜ"), {QStringLiteral("12"), {}}},
        {QStringLiteral("ΑΛΦΑ 330ML κουτί 5"), {QStringLiteral("5"), {}}},
        // Counts, not sizes.
        {QStringLiteral("ΑΛΦΑ 330 φιάλη 2 κιβ"), {QStringLiteral("2"), boxes}},
        {QStringLiteral("ΦΙΑΛΗ 2 ΚΙΒ ΑΛΦΑ 330"), {QStringLiteral("2"), boxes}},
        {QStringLiteral("ΑΛΦΑ ΚΟΥΤΙ 5"), {QStringLiteral("5"), boxes}},
        {QStringLiteral("24 κουτιά ΑΛΦΑ 330"), {QStringLiteral("24"), boxes}},
        {QStringLiteral("3 κουτια ΑΜΣΤΕΛ 500"), {QStringLiteral("3"), boxes}},
        {QStringLiteral("5 κουτί ΑΛΦΑ 330"), {QStringLiteral("5"), boxes}},
        {QStringLiteral("1 φιάλη ΟΥΖΟ 700ML"), {QStringLiteral("1"), pieces}},
        {QStringLiteral("1 κουτί ΑΛΦΑ 330"), {QStringLiteral("1"), boxes}},
        {QStringLiteral("2 φιάλες ΚΡΑΣΙ 750"), {QStringLiteral("2"), pieces}},
        {QStringLiteral("1 PET ΝΕΡΟ 1,5"), {QStringLiteral("1"), {}}},
        {QStringLiteral("12 φιάλες ΚΡΑΣΙ 750"), {QStringLiteral("12"), pieces}},
        // No other quantity: read as written.
        {QStringLiteral("ΑΛΦΑ 330 κουτι"), {QStringLiteral("330"), boxes}},
        {QStringLiteral("COCA COLA 500 PET"), {QStringLiteral("500"), {}}},
        // 400 is no container size.
        {QStringLiteral("ΑΛΦΑ 400 κουτι 5κιβ"), {QStringLiteral("400"), boxes}},
    };
    for (const LineCase &c : cases)
        EXPECT_EQ(qtyUnit(c.line), c.expected) << c.line.toStdString();
}

// Once the item is known, a number that is its size is not the quantity when
// the line holds another one; a number opening the line stays the quantity.
TEST(QtyUnit, TheItemsSizeIsNoQuantity)
{
    // The volumes are in millilitres, while a line may give the size in litres: 0,5 is matched
    // with 500 and 1 with 1000. The first two rows hold the same line, and only the volume decides
    // between 3 and 500. In "1 ΟΥΖΟ 12 700" the 1 would equal 1000 ml, but it opens the line and
    // so stays. One matching volume of several is enough, as 330 in {330, 6600}.
    const struct {
        QString line;
        QList<double> volumes;
        QtyUnit expected;
    } cases[] = {
        {QStringLiteral("ΑΜΣΤΕΛ 500 3"), {500}, {QStringLiteral("3"), {}}},
        {QStringLiteral("ΑΜΣΤΕΛ 500 3"), {330}, {QStringLiteral("500"), {}}},
        {QStringLiteral("ΑΜΣΤΕΛ 500 κιβ 3"), {500}, {QStringLiteral("3"), boxes}},
        {QStringLiteral("ΝΕΡΟ ΖΑΓΟΡΙ 1 6"), {1000}, {QStringLiteral("6"), {}}},
        {QStringLiteral("ΝΕΡΟ 0,5 24 τεμ"), {500}, {QStringLiteral("24"), pieces}},
        {QStringLiteral("HEINEKEN 330 2"), {330, 6600}, {QStringLiteral("2"), {}}},
        {QStringLiteral("1 ΟΥΖΟ 12 700"), {1000}, {QStringLiteral("1"), {}}},
        {QStringLiteral("ΑΜΣΤΕΛ 500"), {500}, {QStringLiteral("500"), {}}},
        {QStringLiteral("3 κιβ ΑΜΣΤΕΛ 500"), {500}, {QStringLiteral("3"), boxes}},
    };
    // An item may have several volumes, hence the list in each row; the failure message shows the
    // first of them, or 0 for an empty list.
    for (const auto &c : cases) {
        // Reading takes two steps: readQuantity works without knowing the item, and forVolumes
        // then corrects that reading by the item's volumes. The number can change while the unit
        // stays: "ΑΜΣΤΕΛ 500 κιβ 3" goes to 3 and keeps boxes.
        EXPECT_EQ(forVolumes(readQuantity(c.line), c.volumes).quantity, c.expected)
            << c.line.toStdString() << " for " << c.volumes.value(0);
    }
}

// The line is matched in its lat form, so the Greek size words must be too.
TEST(QtyUnit, GreekSizeWordsAreNotQuantities)
{
    const LineCase cases[] = {
        {QStringLiteral("τεκίλα 1 λιτ 3"), {QStringLiteral("3"), {}}},
        {QStringLiteral("ΤΕΚΙΛΑ 1 ΛΙΤ. 3"), {QStringLiteral("3"), {}}},
        {QStringLiteral("ζάχαρη 2 κιλ 5"), {QStringLiteral("5"), {}}},
        {QStringLiteral("μαγιά 500 γρ 2"), {QStringLiteral("2"), {}}},
    };
    for (const LineCase &c : cases)
        EXPECT_EQ(qtyUnit(c.line), c.expected) << c.line.toStdString();
}

// The optional second argument is the name as it stands in the line. Its digits must not count,
// since an item may be named by a number.
TEST(QtyUnit, TheNameIsNotReadAsTheQuantity)
{
    // Without a name the first of two loose numbers is taken, here 1234, which at four digits is
    // still short enough to be a quantity.
    EXPECT_EQ(qtyUnit(QStringLiteral("1234 3")), (QtyUnit{QStringLiteral("1234"), {}}));
    // The same line with its name given: 1234 is passed over and 3 is what remains.
    EXPECT_EQ(qtyUnit(QStringLiteral("1234 3"), QStringLiteral("1234")), (QtyUnit{QStringLiteral("3"), {}}));
    // Here the name's number follows the unit word, so "ΚΙΒ 5010" could look like a unit and its
    // number; the answer must still be 2 boxes.
    EXPECT_EQ(qtyUnit(QStringLiteral("2 ΚΙΒ 5010 ΒΟΤΚΑ"), QStringLiteral("5010")),
              (QtyUnit{QStringLiteral("2"), boxes}));
    // A name that is empty in its line form (only a combining mark) changes nothing.
    EXPECT_EQ(qtyUnit(QStringLiteral("ΒΟΤΚΑ 24 ΦΙΑΛ"), QStringLiteral("\u0301")),
              (QtyUnit{QStringLiteral("24"), pieces}));
}

// Later matching works on this form, so what it keeps matters as much as what it changes: white
// space and characters outside the alphabets come through as they were.
TEST(Qline, IsTheLatUpperFormWithNumberWordsAsDigits)
{
    // A number word turns into digits when a unit word follows it.
    EXPECT_EQ(qline(QStringLiteral("δύο κιβώτια")), QStringLiteral("2 KIBΩTIA"));
    EXPECT_EQ(qline(QStringLiteral("ένα κιβ και τέσσερις φιάλες")), QStringLiteral("1 KIB KAI 4 ΦIAΛEΣ"));
    // The same number word before a product name stays a word, which is why "δύο βότκες" yields no
    // quantity in the first table.
    EXPECT_EQ(qline(QStringLiteral("δύο βότκες")), QStringLiteral("ΔYO BOTKEΣ"));
    // The no-break space separates the two words like a plain space, but is not replaced by one.
    EXPECT_EQ(qline(QStringLiteral("ένα\u00A0κιβ")), QStringLiteral("1\u00A0KIB"));
    // A symbol right after the unit ends the word, so the unit is still recognised and the number
    // word before it converted.
    EXPECT_EQ(qline(QStringLiteral("ένα κιβ") + astral), QStringLiteral("1 KIB") + astral);
    // With no space between them the two words are one unknown word, and nothing is converted.
    EXPECT_EQ(qline(QStringLiteral("ένακιβ")), QStringLiteral("ENAKIB"));
}

// The whole line has to be a quantity; a number somewhere in it is not enough.
TEST(IsQtyOnly, AcceptsABareNumberWithAnOptionalUnit)
{
    // White space around the quantity is allowed in all its forms, including line ends, the
    // no-break space and U+2028. "δύο κιβώτια" passes because the number word stands before a
    // unit.
    for (const QString &line :
         {QStringLiteral("12"), QStringLiteral("(2)"), QStringLiteral("3 ΚΙΒ"), QStringLiteral("3 κιβ."),
          QStringLiteral("10 τεμ"), QStringLiteral("2,5"), QStringLiteral(" 12 \n"), QStringLiteral("12\r\n"),
          QStringLiteral("\u00A0(2)\u2028"), QStringLiteral("δύο κιβώτια")})
        EXPECT_TRUE(isQtyOnly(line)) << line.toStdString();
    // The limits from just outside: five digits, three decimals, a unit without a number, an empty
    // line, and a second number after the unit. "2,125" fails here although _dec4 below accepts
    // 2.125, so the two limits must not be merged.
    for (const QString &line :
         {QStringLiteral("2 βότκα"), QStringLiteral("12345"), QStringLiteral("2,125"), QStringLiteral("ΚΙΒ"),
          QStringLiteral(""), QStringLiteral("12") + astral, QStringLiteral("3 ΚΙΒ 4")})
        EXPECT_FALSE(isQtyOnly(line)) << line.toStdString();
}

// A text that reads as a finite number is written anew with a decimal comma and no needless zeros.
// Anything else comes back as text, never as an error or an empty result.
TEST(FmtNum, WritesTheOrderNotation)
{
    // "2,50" is read as 2.5 and written as 2,5, and minus zero loses its sign. "1e400" is too
    // large for a double, so it comes back as written instead of as infinity. " 3" shows that
    // white space is not trimmed: a caller who wants it read as 3 has to trim it first.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("2,50"), QStringLiteral("2,5")},
        {QStringLiteral("3.0"), QStringLiteral("3")},
        {QStringLiteral("abc"), QStringLiteral("abc")},
        {QStringLiteral("007"), QStringLiteral("7")},
        {QStringLiteral("0,75"), QStringLiteral("0,75")},
        {QStringLiteral("0,1"), QStringLiteral("0,1")},
        {QStringLiteral("12,125"), QStringLiteral("12,125")},
        {QStringLiteral("-0"), QStringLiteral("0")},
        {QStringLiteral("-2,5"), QStringLiteral("-2,5")},
        {QStringLiteral("1e3"), QStringLiteral("1000")},
        // Not numbers: returned with the commas turned into dots.
        {QStringLiteral("1,2,3"), QStringLiteral("1.2.3")},
        {QStringLiteral(" 3"), QStringLiteral(" 3")},
        {QStringLiteral(""), QStringLiteral("")},
        {QStringLiteral("inf"), QStringLiteral("inf")},
        {QStringLiteral("1e400"), QStringLiteral("1e400")},
        {QStringLiteral("١٢"), QStringLiteral("١٢")},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(fmtNum(text), expected) << text.toStdString();
}

// The result has the fewest digits that still read back as the same double, with a decimal point;
// the comma belongs to fmtNum.
TEST(ShortestDecimal, IsTheShortestRoundTripDecimal)
{
    EXPECT_EQ(shortestDecimal(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(shortestDecimal(0.75), QStringLiteral("0.75"));
    EXPECT_EQ(shortestDecimal(12.125), QStringLiteral("12.125"));
    EXPECT_EQ(shortestDecimal(0.1), QStringLiteral("0.1"));
    // One third needs sixteen digits to read back as the same double, so a fixed smaller precision
    // would change the value.
    EXPECT_EQ(shortestDecimal(1.0 / 3), QStringLiteral("0.3333333333333333"));
    // In binary the sum is not the double nearest to 0.3 but one beside it, and seventeen digits
    // are needed to tell the two apart.
    EXPECT_EQ(shortestDecimal(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
    // Small values are written out in full, without an exponent.
    EXPECT_EQ(shortestDecimal(1e-5), QStringLiteral("0.00001"));
}

// The second argument is a set of characters, not a prefix or suffix: their order and number do
// not matter, and a character of the set inside the text stays, like the comma of 2,5.
TEST(Strip, RemovesTheGivenCodePointsAtBothEnds)
{
    EXPECT_EQ(_strip(QStringLiteral("((3))"), u"()"), QStringLiteral("3"));
    EXPECT_EQ(_strip(QStringLiteral("..2,5.,"), u".,"), QStringLiteral("2,5"));
    EXPECT_EQ(_strip(QStringLiteral("-×3*"), u",.:×*()-"), QStringLiteral("3"));
    EXPECT_EQ(_strip(astral + QStringLiteral("3") + astral, astral), QStringLiteral("3"));
    // A comparison by UTF-16 units would remove the shared first half of the pair and leave a lone
    // low surrogate, which is no valid text.
    EXPECT_EQ(_strip(astral + QStringLiteral("3"), u"\U0001F37B"),
              astral + QStringLiteral("3"));  // same high surrogate, other character
    // When all characters are stripped the result is empty; QString compares null and empty as
    // equal, so either would pass.
    EXPECT_EQ(_strip(QStringLiteral("..."), u"."), QString());
}

// The word must be in lat form and already known to be a unit, since the answer is one of two and
// does not say "neither".
TEST(UnitOf, TellsBoxWordsFromPieceWords)
{
    for (const QString &word :
         {QStringLiteral("KIB"), QStringLiteral("KIB."), QStringLiteral("KIBΩTIA"), QStringLiteral("K"),
          QStringLiteral("CARTON"), QStringLiteral("CARTONS"), QStringLiteral("KOYTEΣ")})
        EXPECT_EQ(_unitOf(word), boxes) << word.toStdString();
    // "KIBΩTIA\n" is a box word but for its line feed and comes out as pieces, so a word has to be
    // trimmed before it is passed in.
    for (const QString &word :
         {QStringLiteral("ΦIAΛ"), QStringLiteral("TEM"), QStringLiteral("B"), QStringLiteral("KIBΩTIA\n")})
        EXPECT_EQ(_unitOf(word), pieces) << word.toStdString();
}

// The expression covers the entire word, so a unit or number at the start of a longer word does
// not make it a token: X and X12 match, XL does not.
TEST(QtyToken, RecognisesWordsThatAreOnlyAQuantityOrUnit)
{
    for (const QString &word : {QStringLiteral("3"), QStringLiteral("(2)"), QStringLiteral("2,5"),
                                QStringLiteral("6KIB"), QStringLiteral("KIB"), QStringLiteral("X"),
                                QStringLiteral("X12"), QStringLiteral("ΦIAΛEΣ"), QStringLiteral("12TEM")})
        EXPECT_TRUE(_qtyToken().match(word).hasMatch()) << word.toStdString();
    // Lower-case final sigma is another letter; line feeds are not part of a token.
    for (const QString &word : {QStringLiteral("BOTKA"), QStringLiteral("ΦIAΛEς"), QStringLiteral("3\n"),
                                QStringLiteral("KIB\r"), QStringLiteral("3") + astral, QStringLiteral("XL")})
        EXPECT_FALSE(_qtyToken().match(word).hasMatch()) << word.toStdString();
}

// The name serves the failure message, as a regular expression does not say which function it came
// from.
struct QuantityExpressionCase {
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
    // A default-constructed QString is null, while QStringLiteral("") is empty but not null. The
    // second check in the loop relies on that difference, so this must not become an empty
    // literal.
    const QString none;
    const QuantityExpressionCase cases[] = {
        {"_numWordsRe", _numWordsRe(), QStringLiteral("ΔYO\u00A0KIB"), QStringLiteral("ΔYO")},
        {"_numWordsRe", _numWordsRe(), QStringLiteral("ΔYO\u2028KIB\n"), QStringLiteral("ΔYO")},
        {"_numWordsRe", _numWordsRe(), QStringLiteral("ΔYO") + astral + QStringLiteral("KIB"), none},
        {"_numWordsRe", _numWordsRe(), QStringLiteral("ΔYO KIB") + astralLetter, QStringLiteral("ΔYO")},
        {"_packInName", _packInName(), QStringLiteral("(KIB\u00A012\u2028TMX)"),
         QStringLiteral("(KIB\u00A012\u2028TMX)")},
        {"_packInName", _packInName(), QStringLiteral("KIB 6\u00A012,50\r"), QStringLiteral("KIB 6")},
        {"_packInName", _packInName(), QStringLiteral("6X70CL\n"), QStringLiteral("6X70CL")},
        {"_packInName", _packInName(), astralLetter + QStringLiteral("6X70CL"), none},
        {"_qParen", _qParen(), QStringLiteral("\u00A0\u2028(3)"), QStringLiteral("3")},
        {"_qParen", _qParen(), QStringLiteral("\r(3)"), QStringLiteral("3")},
        {"_qNumUnit", _qNumUnit(), QStringLiteral("2\u00A0KIB\n"), QStringLiteral("2")},
        {"_qNumUnit", _qNumUnit(), QStringLiteral("2\u2028TEM\r"), QStringLiteral("2")},
        {"_qNumUnit", _qNumUnit(), astral + QStringLiteral("2 KIB"), QStringLiteral("2")},
        {"_qNumUnit", _qNumUnit(), astralLetter + QStringLiteral("2 KIB"), none},
        {"_qNumUnit", _qNumUnit(), QStringLiteral("2 KIBς"), QStringLiteral("2")},
        {"_qUnitNum", _qUnitNum(), QStringLiteral("KIB:\u00A04\n"), QStringLiteral("KIB")},
        {"_qUnitNum", _qUnitNum(), QStringLiteral("KIB 4\u00A0ML"), none},
        {"_qUnitNum", _qUnitNum(), QStringLiteral("KIB 4\u2028CL"), none},
        {"_qUnitNum", _qUnitNum(), QStringLiteral("ΣKIB 4"), none},
        {"_qUnitNum", _qUnitNum(), QStringLiteral("ςKIB 4"), QStringLiteral("KIB")},
        {"_qXBox", _qXBox(), QStringLiteral("2\u00A0X\u20286"), QStringLiteral("2")},
        {"_qXBox", _qXBox(), QStringLiteral("2X6\u00A0ML"), none},
        {"_qXBox", _qXBox(), QStringLiteral("2X6\n"), QStringLiteral("2")},
        {"_qX", _qX(), QStringLiteral("6X\u00A0"), QStringLiteral("6")},
        {"_qX", _qX(), QStringLiteral("6X\r\n"), QStringLiteral("6")},
        {"_qX", _qX(), QStringLiteral("6X") + astral, QStringLiteral("6")},
        {"_qX", _qX(), astralLetter + QStringLiteral("6X"), none},
        {"_qXn", _qXn(), QStringLiteral("X\u00A06"), QStringLiteral("6")},
        {"_qXn", _qXn(), QStringLiteral("X 6\u2028CL"), none},
        {"_qXn", _qXn(), QStringLiteral("X 6\n"), QStringLiteral("6")},
        {"_qBoxWord", _qBoxWord(), astral + QStringLiteral("KIB"), QStringLiteral("KIB")},
        {"_qBoxWord", _qBoxWord(), QStringLiteral("ΑΣKIB"), none},
        {"_qtyOnly", _qtyOnly(), QStringLiteral("12\n"), QStringLiteral("12\n")},
        {"_qtyOnly", _qtyOnly(), QStringLiteral("\u00A0(2)\u2028"), QStringLiteral("\u00A0(2)\u2028")},
        {"_qtyOnly", _qtyOnly(), QStringLiteral("3 KIB.\r"), QStringLiteral("3 KIB.\r")},
        {"_qtyOnly", _qtyOnly(), QStringLiteral("12") + astral, none},
        {"_boxFull", _boxFull(), QStringLiteral("KIB."), QStringLiteral("KIB.")},
        {"_boxFull", _boxFull(), QStringLiteral("KIB\n"), none},
        {"_int4", _int4(), QStringLiteral("1234"), QStringLiteral("1234")},
        {"_int4", _int4(), QStringLiteral("12\n"), none},
        {"_int4", _int4(), QStringLiteral("١٢"), none},
        {"_dec4", _dec4(), QStringLiteral("2.125"), QStringLiteral("2.125")},
        {"_dec4", _dec4(), QStringLiteral("2,5\n"), none},
    };
    for (const QuantityExpressionCase &c : cases) {
        // match() searches the text from its start and takes the first place that fits, so an
        // expression that must cover the whole text has to carry its own anchors.
        const QRegularExpressionMatch m = c.expression.match(c.text);
        // captured(1) is null also when the expression matched but its first group took no part,
        // so such a match would count here as none.
        const QString found = !m.hasMatch()                     ? QString()
                              : c.expression.captureCount() > 0 ? m.captured(1)
                                                                : m.captured();
        EXPECT_EQ(found, c.captured) << c.name << " on «" << c.text.toStdString() << "»";
        // Null and empty strings compare equal, so the check above would accept an empty match
        // where none is expected; this one tells them apart.
        EXPECT_EQ(found.isNull(), c.captured.isNull()) << c.name << " on «" << c.text.toStdString() << "»";
    }
    // The whole text must be ASCII digits followed by ML, with at least one digit.
    EXPECT_TRUE(isDigitsMl(QStringLiteral("700ML")));
    EXPECT_FALSE(isDigitsMl(QStringLiteral("700ML\n")));
    EXPECT_FALSE(isDigitsMl(QStringLiteral("ML")));
    EXPECT_FALSE(isDigitsMl(QStringLiteral("١٢ML")));
    // Neighbouring separators, such as the no-break space, bar and U+2028 after the 1, would leave
    // empty parts between them; SkipEmptyParts drops those, so three parts remain.
    EXPECT_EQ(QStringLiteral("1\u00A0|\u20282;\t3").split(_splitParts(), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

}  // namespace

}  // namespace engine

// The first-letter shortcut turns down only words that the expression turns down too.
TEST(QuantityWords, TheShortcutAgreesWithTheExpression)
{
    // Hand-picked words first, in Greek and in Latin letters, with near misses such as CARTONSS
    // and X1A that begin like a quantity word and go wrong later.
    QStringList candidates{QStringLiteral("(12)"),   QStringLiteral("X"),       QStringLiteral("Χ12"),
                           QStringLiteral("ΚΙΒ"),    QStringLiteral("κιβ"),     QStringLiteral("KIB"),
                           QStringLiteral("ΤΕΜ"),    QStringLiteral("Φ"),       QStringLiteral("12ΚΙΒ"),
                           QStringLiteral("3,5"),    QStringLiteral("B"),       QStringLiteral("ΒΟΧ"),
                           QStringLiteral("CARTON"), QStringLiteral("CARTONS"), QStringLiteral("CARTONSS"),
                           QStringLiteral("X1A"),    QStringLiteral("Χ")};
    // Names from a generated catalog supply ordinary product words, cut up with canon and words,
    // on which a shortcut that accepts too much would show.
    for (const auto &item : testsupport::generateCatalog(2000)) {
        for (const QString &word : engine::words(engine::canon(item.name)))
            candidates.append(word);
    }
    // The units come from the engine's own lists, split at the bars, so a unit added there is
    // tried here without a change to the test. Each gives three candidates: KIB would give KIB,
    // KIB12 and 7KIB.
    for (const QString &unit : (engine::boxUnits() + u'|' + engine::pieceUnits()).split(u'|'))
        candidates << unit << unit + QStringLiteral("12") << QStringLiteral("7") + unit;
    int quantities = 0;
    for (const QString &word : std::as_const(candidates)) {
        // The expression needs the lat form, while isQuantityWord is given the word as it stands
        // and has to cope with Greek letters itself.
        const bool expected = engine::_qtyToken().match(engine::lat(word)).hasMatch();
        EXPECT_EQ(engine::isQuantityWord(word), expected) << word.toStdString();
        quantities += expected;
    }
    // Two functions that refused everything would agree on each word and pass the loop; the count
    // makes sure that enough words were really accepted.
    EXPECT_GT(quantities, 50);
}
