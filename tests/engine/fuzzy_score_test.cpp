/*
 * Checks the fuzzy scorer from the bottom up: the common subsequence, the ratio and distance built
 * on it, the score over word sets, and the extraction that ranks choices by that score. Random
 * texts from a seeded generator are scored by the engine and by an independent method, either a
 * naive one in C++ or a Python library run as a separate script. Short examples with known results
 * fix the cases that random texts may miss, such as empty input and ties. The last test checks
 * that choices derived from a larger set behave like choices built from their own texts.
 */
#include "engine/fuzzy_choices_p.h"
#include "engine/fuzzy_lcs_p.h"
#include "engine/fuzzy_score.h"
#include "engine/text_keys.h"

#include "tests/engine/choice_words_expect.h"
#include "tests/support/naive_fuzzy.h"
#include "tests/support/python_oracle.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace engine;

namespace {

// Texts from a small alphabet of Greek, Latin and astral code points, so that
// random pairs share plenty of letters and words.
class RandomTexts {
public:
    // Both methods draw from this one generator, so the texts depend on the seed and on the order
    // of the calls. A new call in the middle of a test changes the texts that follow it.
    explicit RandomTexts(unsigned seed) : m_random(seed) {}

    std::u32string codePoints(size_t length)
    {
        static const std::u32string alphabet = U"ABCΑΒΓΔΣΩαβσς \U0001F37A\U00010348x";
        // The distribution includes both ends, hence the - 1. The alphabet holds a space, so the
        // result may split into words, and it may also begin or end with a blank.
        std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
        std::u32string out;
        for (size_t i = 0; i < length; ++i)
            out.push_back(alphabet[pick(m_random)]);
        return out;
    }

    QString phrase(bool withAstral)
    {
        static const QStringList pool = {
            QStringLiteral("VODKA"),  QStringLiteral("ΒΟΤΚΑ"),  QStringLiteral("CLASSIC"), QStringLiteral("700ML"),
            QStringLiteral("SYRUP"),  QStringLiteral("ΣΙΡΟΠΙ"), QStringLiteral("ΦΡΑΟΥΛΑ"), QStringLiteral("STRAWBERRY"),
            QStringLiteral("GIN"),    QStringLiteral("RUM"),    QStringLiteral("ΜΑΥΡΟ"),   QStringLiteral("LEMON"),
            QStringLiteral("1000ML"), QStringLiteral("ΛΙΚΕΡ")};
        // The count may be 0, which gives an empty phrase. The same word may be picked twice, so
        // phrases with repeated words occur too.
        std::uniform_int_distribution<int> count(0, 5);
        std::uniform_int_distribution<qsizetype> pick(0, pool.size() - 1);
        std::bernoulli_distribution mutate(0.3);
        QStringList words;
        for (int n = count(m_random); n > 0; --n) {
            QString word = pool[pick(m_random)];
            // Drops one letter from about three words in ten. The shortest words in the pool have
            // three letters, so at least two are left and the range up to size - 1 is valid.
            if (mutate(m_random))
                word.remove(std::uniform_int_distribution<qsizetype>(0, word.size() - 1)(m_random), 1);
            // Without withAstral the second test is not made and draws no number, so the flag also
            // changes the random sequence.
            if (withAstral && mutate(m_random))
                word += QString::fromUcs4(U"\U0001F37A");
            words.append(word);
        }
        return words.join(u' ');
    }

private:
    std::mt19937 m_random;
};

// True for a score that lies on a half within a millionth, such as 66.5. There the last bits of
// the arithmetic decide which way it rounds, so two correct scorers may give different whole
// numbers.
bool isHalf(double score)
{
    return std::fabs(score - std::floor(score) - 0.5) < 1e-6;
}

}  // namespace

TEST(FuzzyScore, LcsMethodsAgreeOnRandomTexts)
{
    RandomTexts texts(7);
    std::mt19937 lengths(11);
    // Lengths up to 130 cross 64 and 128, the places where a method that works on 64-bit blocks
    // needs another block.
    std::uniform_int_distribution<size_t> length(0, 130);
    for (int n = 0; n < 3000; ++n) {
        const auto a = texts.codePoints(length(lengths));
        const auto b = texts.codePoints(length(lengths));
        ASSERT_EQ(lcs(a, b), testsupport::lcsTwoRow(a, b)) << a.size() << " " << b.size();
    }
    // Goes straight to the lengths around one and two blocks, which random lengths rarely hit. The
    // second text is longer by 0, 1 or 2 code points, so the two may fall on different sides of an
    // edge.
    for (const size_t n : {63, 64, 65, 127, 128, 129}) {
        for (int round = 0; round < 50; ++round) {
            const auto a = texts.codePoints(n);
            const auto b = texts.codePoints(n + size_t(round % 3));
            ASSERT_EQ(lcs(a, b), testsupport::lcsTwoRow(a, b)) << n;
        }
    }
    // A text against itself has its whole length in common, so all 64 positions of a full block
    // must count.
    const std::u32string same = texts.codePoints(64);
    EXPECT_EQ(lcs(same, same), 64);
    EXPECT_EQ(lcs(U"", same), 0);
}

TEST(FuzzyScore, RatioAndDistanceExamples)
{
    EXPECT_EQ(ratio(QStringLiteral(""), QStringLiteral("")), 100);
    // ABC and ABD share AB, so the ratio is 100 * 2 * 2 / (3 + 3) = 66.67. The distance counts a
    // replaced letter as one removal and one insertion, which makes 2.
    EXPECT_NEAR(ratio(QStringLiteral("ABC"), QStringLiteral("ABD")), 200.0 / 3, 1e-12);
    EXPECT_EQ(indelDistance(QStringLiteral("ABC"), QStringLiteral("ABD")), 2);
    EXPECT_EQ(ratio(QStringLiteral("ABC"), QStringLiteral("")), 0);
    // An astral character is one code point, not two UTF-16 units.
    EXPECT_EQ(indelDistance(QStringLiteral("A\U0001F37A"), QStringLiteral("A")), 1);
}

TEST(FuzzyScore, TokenSetExamples)
{
    // When the words of one text are all found in the other the score is full, whatever their
    // order and whatever else the longer text holds. A text without words, be it empty or a lone
    // no-break space, scores 0.
    EXPECT_EQ(tokenSetRatio(QStringLiteral("VODKA CLASSIC"), QStringLiteral("CLASSIC VODKA 700ML")), 100);
    EXPECT_EQ(tokenSetRatio(QStringLiteral(""), QStringLiteral("X")), 0);
    EXPECT_EQ(tokenSetRatio(QStringLiteral("X"), QStringLiteral("\u00A0")), 0);
    EXPECT_EQ(tokenSetRatio(QStringLiteral("A B"), QStringLiteral("B A")), 100);
    // Words are compared as they are: no case folding inside the scorer.
    EXPECT_LT(tokenSetRatio(QStringLiteral("vodka"), QStringLiteral("VODKA")), 100);
}

TEST(FuzzyScore, TokenSetMatchesTheJoinedTextsReference)
{
    RandomTexts texts(3);
    for (int n = 0; n < 2000; ++n) {
        const QString a = texts.phrase(true);
        const QString b = texts.phrase(true);
        // The tolerance leaves room for another order of the floating point steps, but not for
        // another result.
        ASSERT_NEAR(tokenSetRatio(a, b), testsupport::naiveTokenSetRatio(a, b), 1e-9)
            << a.toStdString() << " / " << b.toStdString();
    }
}

TEST(FuzzyScore, RatioEqualsPythonLevenshtein)
{
    RandomTexts texts(5);
    QStringList lines;
    QList<double> ours;
    for (int n = 0; n < 400; ++n) {
        const QString a = texts.phrase(true);
        const QString b = texts.phrase(true);
        // A tab parts the two texts and a line break ends the pair. Neither occurs in a phrase, so
        // the script can split them again, even when one or both are empty.
        lines.append(a + u'\t' + b);
        ours.append(ratio(a, b));
    }
    // The script answers 100 itself for two empty texts. repr prints enough digits for the double
    // to be read back unchanged.
    const QStringList theirs =
        testsupport::runPython(QStringLiteral("import sys, Levenshtein\n"
                                              "for line in sys.stdin.read().split('\\n')[:-1]:\n"
                                              "    a, b = line.split('\\t')\n"
                                              "    print(repr(Levenshtein.ratio(a, b) * 100 if a or b else 100.0))\n"),
                               lines);
    // Checked before the loop, because a script that printed too few lines would otherwise be
    // indexed past its end.
    ASSERT_EQ(theirs.size(), ours.size());
    for (qsizetype i = 0; i < ours.size(); ++i)
        EXPECT_NEAR(ours[i], theirs[i].toDouble(), 1e-9) << lines[i].toStdString();
}

TEST(FuzzyScore, TokenSetEqualsThefuzzWhereComparable)
{
    RandomTexts texts(9);
    QStringList lines;
    QList<double> ours;
    // Skipped pairs do not count, so the loop runs until 600 usable ones are found. Left out are
    // texts without words, equal texts and scores on a half.
    while (lines.size() < 600) {
        const QString a = texts.phrase(false);
        const QString b = texts.phrase(false);
        const double score = tokenSetRatio(a, b);
        if (words(a).isEmpty() || words(b).isEmpty() || a == b || isHalf(score))
            continue;
        lines.append(a + u'\t' + b);
        ours.append(score);
    }
    // full_process=False stops the library from changing case and punctuation first, so that it
    // scores the same words as the engine.
    const QStringList theirs =
        testsupport::runPython(QStringLiteral("import sys\n"
                                              "from thefuzz import fuzz\n"
                                              "for line in sys.stdin.read().split('\\n')[:-1]:\n"
                                              "    a, b = line.split('\\t')\n"
                                              "    print(fuzz.token_set_ratio(a, b, full_process=False))\n"),
                               lines);
    ASSERT_EQ(theirs.size(), ours.size());
    // The library returns whole numbers, so the engine's score is rounded in Python's way before
    // the two are compared.
    for (qsizetype i = 0; i < ours.size(); ++i)
        EXPECT_EQ(pyRound(ours[i]), theirs[i].toLongLong()) << lines[i].toStdString() << " ours " << ours[i];
}

TEST(FuzzyScore, ExtractOrdersByScoreThenIndex)
{
    const QStringList choices = {QStringLiteral("GIN"), QStringLiteral("VODKA"), QStringLiteral("VODKA CLASSIC"),
                                 QStringLiteral("RUM"), QStringLiteral("VODKA")};
    // VODKA CLASSIC contains the whole query and scores 100 like the two plain VODKA entries. All
    // three tie, so the index alone gives the order 1, 2, 4.
    const QList<Match> hits = extract(QStringLiteral("VODKA"), choices, 3, 60);
    ASSERT_EQ(hits.size(), 3);
    EXPECT_EQ(hits[0].index, 1);
    EXPECT_EQ(hits[1].index, 2);
    EXPECT_EQ(hits[2].index, 4);
    EXPECT_EQ(hits[1].choice, QStringLiteral("VODKA CLASSIC"));
    // A limit of 0 and a cut-off above 100 both give an empty list. Without a cut-off even GIN and
    // RUM are returned, so all five come back.
    EXPECT_TRUE(extract(QStringLiteral("VODKA"), choices, 0).isEmpty());
    EXPECT_EQ(extract(QStringLiteral("VODKA"), choices, 30, 101).size(), 0);
    EXPECT_EQ(extract(QStringLiteral("VODKA"), choices, 30).size(), 5);
}

TEST(FuzzyScore, ExtractOneKeepsTheFirstBest)
{
    // No choices means no match. Otherwise a match comes back even at score 0, as the end of this
    // test shows, so a caller has to look at the score and not only at whether there is a match.
    EXPECT_FALSE(extractOne(QStringLiteral("VODKA"), {}));
    const auto best = extractOne(QStringLiteral("VODKA"),
                                 {QStringLiteral("GIN"), QStringLiteral("VODKA 1"), QStringLiteral("VODKA 2")});
    ASSERT_TRUE(best);
    EXPECT_EQ(best->index, 1);
    EXPECT_EQ(best->score, 100);
    const auto none = extractOne(QStringLiteral("VODKA"), {QStringLiteral("")});
    ASSERT_TRUE(none);
    EXPECT_EQ(none->score, 0);
}

// The active names are prepared from all names; they must be what their own texts give.
TEST(FuzzyScore, ChoicesPreparedFromMoreAreTheSameAsFromTheirTexts)
{
    // The texts include a word repeated after a double blank and an empty text, where counting
    // words or positions could differ between the two ways of preparing.
    const QStringList texts = {QStringLiteral("VODKA CLASSIC"),   QStringLiteral("GIN  GIN"),
                               QStringLiteral("RUM VODKA 700ML"), QString(),
                               QStringLiteral("ΤΕΚΙΛΑ GOLD"),     QStringLiteral("ZUBROWKA")};
    const Choices all(texts);
    // The lists keep alternate texts, none at all, and all of them.
    for (const QList<qsizetype> &kept : {QList<qsizetype>{0, 2, 4}, QList<qsizetype>{1, 3, 5}, QList<qsizetype>{},
                                         QList<qsizetype>{0, 1, 2, 3, 4, 5}}) {
        QStringList keptTexts;
        for (const qsizetype at : kept)
            keptTexts.append(texts[at]);
        const Choices derived(all, kept);
        const Choices made(keptTexts);
        EXPECT_EQ(derived.texts(), made.texts());
        expectSameChoiceWords(derived.words(), made.words());
        // The indexes must match those of choices that know only the kept texts, so they count
        // within the kept list: with 1, 3, 5 kept, ZUBROWKA has index 2, not 5.
        const QList<Match> fromDerived = extract(QStringLiteral("VODKA GOLD"), derived, 10);
        const QList<Match> fromMade = extract(QStringLiteral("VODKA GOLD"), made, 10);
        ASSERT_EQ(fromDerived.size(), fromMade.size());
        for (qsizetype i = 0; i < fromMade.size(); ++i) {
            EXPECT_EQ(fromDerived[i].index, fromMade[i].index);
            EXPECT_EQ(fromDerived[i].score, fromMade[i].score);
        }
    }
}
