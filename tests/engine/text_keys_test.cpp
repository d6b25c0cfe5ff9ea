/*
 * Checks the folding of catalog and order texts into comparable keys, from accents and case
 * through mixed Greek and Latin letters to synonyms, stems and sizes. Fast paths are compared with
 * slower reference versions written out here, on fixed, generated and random texts. The other
 * tests pin single steps with small tables of input and expected output, and the canon cases show
 * the steps working together.
 */
#include "engine/canon_p.h"
#include "engine/expressions.h"
#include "engine/text_keys.h"
#include "engine/text_keys_p.h"

#include "tests/support/order_generator.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <random>

using namespace engine;

namespace {

// The texts are read up to their terminating zero, so an entry cannot contain U+0000.
struct Pair {
    const char16_t *input;
    const char16_t *expected;
};

// Both sides of a comparison go through this so that a failure prints the text itself.
std::string s(const QString &text)
{
    return text.toStdString();
}

// plainUpper and oneScript as they were before their shortcuts for ASCII and for
// words in one script.
QString generalPlainUpper(const QString &text)
{
    // Decomposing splits an accented letter into its base letter and combining marks, which lets
    // the loop below drop the marks by their category.
    const QString decomposed =
        text.toUpper().replace(u'ß', QStringLiteral("SS")).normalized(QString::NormalizationForm_D);
    QString result;
    // Goes by code points, since half of a surrogate pair has no useful category of its own.
    for (const char32_t c : decomposed.toUcs4()) {
        if (QChar::category(c) != QChar::Mark_NonSpacing)
            result += QString::fromUcs4(&c, 1);
    }
    return result;
}

// norm as it reads: every run of other characters than 0-9, A-Z and Α-Ω one space.
QString generalNorm(const QString &text)
{
    static const QRegularExpression others(QStringLiteral("[^0-9A-ZΑ-Ω]+"));
    return generalPlainUpper(text).replace(others, QStringLiteral(" ")).trimmed();
}

// Builds on the engine's own norm and _oneScriptWord, so it checks the shortcut of oneScript and
// not those two. norm is compared with generalNorm separately.
QString generalOneScript(const QString &text)
{
    QStringList result;
    for (const QString &word : words(norm(text)))
        result.append(_oneScriptWord(word));
    return result.join(u' ');
}

}  // namespace

TEST(TextKeys, ShortcutsGiveTheGeneralResults)
{
    QStringList texts{QStringLiteral(""),
                      QStringLiteral("a-12 b/7 ~`{}"),
                      QStringLiteral("ΤΕΚΙΛA Tequila"),
                      QStringLiteral("COCA ΚΟΛΑ 330ml"),
                      QStringLiteral("ΡΟΔΙ ΡΟΔI ρoδι"),
                      QStringLiteral("straße café")};
    for (const auto &item : testsupport::generateCatalog(3000))
        texts << item.name << item.code << item.barcode;
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(7);
    // With marks, and letters whose upper case is longer or drops a mark.
    const QString letters = QStringLiteral("aZ09 -./_\t\nΑαάΩωςßéXxΒβ\u0301\u0308\u0313\u0345ŉΐΰǰΆǅµÿ\u1FB3");
    for (int i = 0; i < 2000; ++i) {
        QString text;
        // Lengths run from 0 to 11, so empty texts occur too. Picking single UTF-16 units is fine
        // here because none of the letters needs a surrogate pair.
        for (int n = int(random() % 12); n > 0; --n)
            text += letters[int(random() % letters.size())];
        texts << text;
    }
    for (const QString &text : texts) {
        EXPECT_EQ(s(plainUpper(text)), s(generalPlainUpper(text))) << s(text);
        EXPECT_EQ(s(norm(QStringView(text))), s(generalNorm(text))) << s(text);
        EXPECT_EQ(s(oneScript(text)), s(generalOneScript(text))) << s(text);
        // The forms that share a text that is its own result give the same texts.
        EXPECT_EQ(s(norm(text)), s(norm(QStringView(text)))) << s(text);
        EXPECT_EQ(s(oneScript(text)), s(oneScript(QStringView(text)))) << s(text);
        // Canonicalising in two steps, with oneScript called by the test, must end in the same
        // text as canon in one call.
        EXPECT_EQ(s(canonOfOneScript(oneScript(text))), s(canon(QStringView(text)))) << s(text);
    }
}

// Every key of the program (matching, spoken words, help questions) is built on this fold.
TEST(TextKeys, PlainUpperRemovesAccentsAndFoldsSharpS)
{
    // Unlike norm, this fold keeps punctuation, signs and emoji: "40% 1,5L" comes back unchanged.
    const Pair cases[] = {
        {u"", u""},
        {u"Βότκα", u"ΒΟΤΚΑ"},
        {u"δυο", u"ΔΥΟ"},
        {u"άέήίόύώ", u"ΑΕΗΙΟΥΩ"},
        {u"ΆΈΉΊΌΎΏ", u"ΑΕΗΙΟΥΩ"},
        // The dialytika, alone and under an accent, which full upper-casing spreads over three code points.
        {u"ϊϋ ΪΫ ΐΰ", u"ΙΥ ΙΥ ΙΥ"},
        {u"ς Άλλος", u"Σ ΑΛΛΟΣ"},
        // A decomposed accent goes as a composed one does.
        {u"ενημε\u0301ρωση", u"ΕΝΗΜΕΡΩΣΗ"},
        {u"café ñ ml", u"CAFE N ML"},
        {u"straße", u"STRASSE"},
        {u"40% 1,5L", u"40% 1,5L"},
        {u"\U0001F37A", u"\U0001F37A"},
    };
    for (const Pair &c : cases)
        EXPECT_EQ(s(plainUpper(QString::fromUtf16(c.input))), s(QString::fromUtf16(c.expected)))
            << s(QString::fromUtf16(c.input));
}

// Upper-casing or decomposing a long line in one go takes time that grows with
// the square of its length (seconds for a pasted page without line breaks).
TEST(TextKeys, PlainUpperOfAVeryLongLineIsTheSameAndQuick)
{
    // The accents and the Greek letters keep the line off any ASCII shortcut. Repeated, it is
    // about 700,000 characters long.
    const QString phrase = QStringLiteral("Βότκα Σιρόπι Φράουλα πουρές ΐ café ");
    const QString line = phrase.repeated(20000);
    QElapsedTimer timer;
    timer.start();
    const QString upper = plainUpper(line);
    EXPECT_LT(timer.elapsed(), 1000);
    // If the line is folded in pieces, an error where two pieces meet would show in this
    // comparison.
    EXPECT_EQ(upper, plainUpper(phrase).repeated(20000));
}

TEST(TextKeys, NormKeepsOnlyDigitsCapitalsAndSingleSpaces)
{
    // The decimal comma turns into a blank as well, so "0,7L" becomes "0 7L". The reading of sizes
    // relies on that form.
    const Pair cases[] = {
        {u"  Βότκα,  0,7L!! ", u"ΒΟΤΚΑ 0 7L"},
        {u"\u00A0σιρόπι\u2028φράουλα\n", u"ΣΙΡΟΠΙ ΦΡΑΟΥΛΑ"},
        {u"a\U0001F37Ab", u"A B"},
        {u"ΦΡΑΟΥΛΑς", u"ΦΡΑΟΥΛΑΣ"},
        {u"---", u""},
    };
    for (const Pair &c : cases)
        EXPECT_EQ(s(norm(QString::fromUtf16(c.input))), s(QString::fromUtf16(c.expected)));
}

TEST(TextKeys, WordsAndTrimmingUseTheWholeWhiteSpaceSet)
{
    // The separators at both ends must not produce empty words, and each one between the letters
    // must split.
    const QString text =
        QString::fromUtf16(u"\u001Ca\u00A0b\u2028c\u3000d\u0085e\u202Ff\u205Fg\u1680h\u200Ai\u000Bj\u001F");
    EXPECT_EQ(words(text).join(u'|'), QStringLiteral("a|b|c|d|e|f|g|h|i|j"));
    EXPECT_EQ(trimmed(QStringLiteral("\u3000\u0085 ΒΟΤΚΑ \u2029\u001D")), QStringLiteral("ΒΟΤΚΑ"));
    EXPECT_TRUE(words(QStringLiteral(" \u00A0 ")).isEmpty());
    // U+200B (zero width space) and U+FEFF are not white space here.
    EXPECT_EQ(words(QStringLiteral("a\u200Bb\uFEFFc")).size(), 1);
}

TEST(TextKeys, OneScriptWordFollowsTheDistinctiveLetters)
{
    // Letters that exist in one script alone decide for the whole word: the L and S in ΚLASSIC
    // turn its Greek Κ into a Latin K, while the Σ and Π in ΣIPOΠI pull the others to Greek.
    // Digits do not decide anything.
    const Pair cases[] = {
        {u"ΚLASSIC", u"KLASSIC"}, {u"ΜΙNT", u"MINT"},     {u"ΒΟΤΚΑ", u"ΒΟΤΚΑ"}, {u"7L", u"7L"},
        {u"700ML", u"700ML"},     {u"ΣIPOΠI", u"ΣΙΡΟΠΙ"}, {u"ΒOTKA", u"BOTKA"}, {u"ΤΕΚΙLΑ", u"TEKILA"},
    };
    for (const Pair &c : cases)
        EXPECT_EQ(s(_oneScriptWord(QString::fromUtf16(c.input))), s(QString::fromUtf16(c.expected)));
}

TEST(TextKeys, CanonicalForms)
{
    // "0,7L" is normalised to "0 7L", read as 0.7 litres and written as 700ML, and 70cl gives 70 ×
    // 10 = 700ML. An amount has at most four digits, so 12345L stays as it is.
    const Pair cases[] = {
        {u"  Βότκα,  0,7L!! ", u"VODKA 700ML"},
        {u"Σιρόπι Φράουλα 1LT", u"SYRUP STRAWBERRY 1000ML"},
        {u"ΚΑΡΑΜΕΛΑ 70cl", u"CARAMEL 700ML"},
        {u"Passionfruit Pureé", u"PASSION FRUIT PUREE"},
        {u"24Κουτιά", u"24 ΚΟΥΤΙΑ"},
        {u"0,5L", u"500ML"},
        {u"2,5L", u"2 5000ML"},
        {u"1.5L", u"1 5000ML"},
        {u"0,75 L", u"750ML"},
        {u"τζιν 35 cl", u"GIN 350ML"},
        {u"ρούμι 1 λιτ", u"RUM 1000ML"},
        {u"Stars", u"ETOILE"},
        {u"ΑΣΚΟΣ", u"ASKO"},
        {u"ΚΩΝΟΣ", u"KONO"},
        {u"BERRIES GLASS", u"BERRY GLASS"},
        {u"12345L", u"12345L"},
    };
    for (const Pair &c : cases)
        EXPECT_EQ(s(canon(QString::fromUtf16(c.input))), s(QString::fromUtf16(c.expected)))
            << s(QString::fromUtf16(c.input));
}

// The sizes are read by hand; the expression they were read with is the reference.
TEST(TextKeys, SizesAreReadAsTheSizeExpressionReadsThem)
{
    // Expects normalised text, where "0 75" stands for 0.75. The word boundaries keep it from
    // matching the tail of a longer number, as 2345L within 12345L.
    static const QRegularExpression size =
        re(QStringLiteral("\\b(?:(0) (\\d{1,3})|(\\d{1,4}))\\s?(ML|CL|LTR|LT|L|ΛΙΤ|ΛΤ)\\b"));
    const auto byExpression = [](const QString &text) {
        QString result;
        qsizetype done = 0;
        for (auto it = size.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            // Group 1 takes part only in the form with a leading zero, and group 2 then holds the
            // decimals.
            const QString amount = m.capturedLength(1) > 0 ? QStringLiteral("0.") + m.captured(2) : m.captured(3);
            double ml = amount.toDouble();
            // Units other than CL and ML are spellings of the litre, hence the factor 1000.
            ml *= m.captured(4) == u"CL" ? 10 : m.captured(4) == u"ML" ? 1 : 1000;
            result += QStringView(text).sliced(done, m.capturedStart() - done);
            // The blanks around the size can double one that is already there, and _replaceSizes
            // has to match even that.
            result += u' ' + QString::number(pyRound(ml)) + QStringLiteral("ML ");
            done = m.capturedEnd();
        }
        return result + text.sliced(done);
    };
    // Digits, units and their pieces, spaces of several kinds, word and other characters.
    const QString alphabet =
        QStringLiteral("0000112345678 \u00A0\tMMLLLCCTTRΛΛΙΤ_aΩ.,-") + QString::fromUcs4(U"\U0001D7CE");
    std::mt19937 random(11);
    int sizes = 0;
    for (int n = 0; n < 100000; ++n) {
        QString text;
        for (int k = 1 + int(random() % 14); k > 0; --k) {
            const qsizetype at = qsizetype(random() % alphabet.size());
            // A non-BMP character whole, never half of it.
            text += alphabet[at].isSurrogate() ? QString::fromUcs4(U"\U0001D7CE") : QString(alphabet[at]);
        }
        const QString expected = byExpression(text);
        ASSERT_EQ(s(_replaceSizes(text)), s(expected)) << s(text);
        sizes += expected != text;
    }
    // Without this the test could pass on random texts that hold hardly any sizes.
    EXPECT_GT(sizes, 1000);
}

TEST(TextKeys, SynonymTableIsComplete)
{
    EXPECT_EQ(synonyms().size(), 142);
    EXPECT_EQ(synonyms().value(QStringLiteral("ΣΙΡΟΠΙΩΝ")), QStringLiteral("SYRUP"));
    EXPECT_EQ(synonyms().value(QStringLiteral("PASSIONFRUIT")), QStringLiteral("PASSION FRUIT"));
}

TEST(TextKeys, StemOnlyLongLatinWords)
{
    // IES becomes Y and a final S goes, but GLASS keeps its double S and BARS is too short. Greek
    // letters, digits or a blank rule out stemming.
    const Pair cases[] = {
        {u"CHERRIES", u"CHERRY"},
        {u"SYRUPS", u"SYRUP"},
        {u"GLASS", u"GLASS"},
        {u"BARS", u"BARS"},
        {u"ΚΟΥΤΙΑΣ", u"ΚΟΥΤΙΑΣ"},
        {u"700MLS", u"700MLS"},
        {u"PASSION FRUIT", u"PASSION FRUIT"},
    };
    for (const Pair &c : cases)
        EXPECT_EQ(s(_stem(QString::fromUtf16(c.input))), s(QString::fromUtf16(c.expected)));
}

TEST(TextKeys, PyRoundGoesToTheEvenNeighbour)
{
    // Halves go to the even side, so 1.5 and 2.5 both give 2, where std::round would make 3 of the
    // latter.
    const std::pair<double, long long> cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {700.0000000000001, 700}};
    for (const auto &[x, expected] : cases)
        EXPECT_EQ(pyRound(x), expected) << x;
}

TEST(TextKeys, SmallPredicates)
{
    EXPECT_TRUE(isAsciiAlpha(QStringLiteral("Vodka")));
    EXPECT_FALSE(isAsciiAlpha(QStringLiteral("")));
    // A regular expression ending in $ would let this final line break through.
    EXPECT_FALSE(isAsciiAlpha(QStringLiteral("Vodka\n")));
    EXPECT_FALSE(isAsciiAlpha(QStringLiteral("ΒΟΤΚΑ")));
    // Counts code points: the text has four UTF-16 units but three characters.
    EXPECT_EQ(_rlen(QStringLiteral("a\U0001F37Ab")), 3);
    // Ω has no Latin lookalike and stays Greek.
    EXPECT_EQ(s(lat(QStringLiteral("ΚΙΒΩΤΙΑ"))), s(QStringLiteral("KIBΩTIA")));
    EXPECT_EQ(wellFormed(QStringLiteral("a\U0001F37Ab")), QStringLiteral("a\U0001F37Ab"));
    // A low surrogate at the start and a high one at the end have no partner, so each is replaced
    // by U+FFFD.
    EXPECT_EQ(wellFormed(QChar(0xDF7A) + QStringLiteral("a") + QChar(0xD83C)), QStringLiteral("\uFFFDa\uFFFD"));
}
