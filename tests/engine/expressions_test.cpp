/*
 * Tests the helpers re and reFull, which build a QRegularExpression from a pattern written for
 * another dialect. Each check matches a built expression against a short text, so the rewriting is
 * judged by its results and not by the pattern it produces.
 */
#include "engine/expressions.h"

#include <gtest/gtest.h>

using engine::re;
using engine::reFull;

namespace {

struct Case {
    const char16_t *pattern;
    const char16_t *text;
    bool matches;
};

// Outside the Basic Multilingual Plane, so this one character takes two UTF-16 units in a QString.
const QString astral = QString::fromUcs4(U"\U0001F37A");

}  // namespace

// The patterns are written for a dialect in which \s is Unicode white space
// (also in brackets), "$" ends the text only and "." stops at every line break.
TEST(Expressions, DialectDifferencesFromPcreAreRewritten)
{
    // Plain PCRE would let "$" match before a final line feed, hence the ΒΟΤΚΑ cases with "\n". \d
    // stays with ASCII digits: the Arabic-Indic ones do not match.
    const Case cases[] = {
        {u"^A\\sB$", u"A\u00A0B", true},    {u"^A\\sB$", u"A\u2028B", true},    {u"^A\\sB$", u"A\u3000B", true},
        {u"^A[\\s,]B$", u"A\u00A0B", true}, {u"^A[\\s,]B$", u"A\u2029B", true}, {u"^A[^\\s]B$", u"A\u00A0B", false},
        {u"^A\\S$", u"A\u00A0", false},     {u"^ΒΟΤΚΑ$", u"ΒΟΤΚΑ\n", false},    {u"ΒΟΤΚΑ$", u"ΒΟΤΚΑ\n", false},
        {u"^A.B$", u"A\rB", false},         {u"^A.B$", u"A\nB", false},         {u"^A.B$", u"A\u2028B", false},
        {u"^A.B$", u"A\u00A0B", true},      {u"^A.B$", u"A\U0001F37AB", true},  {u"^A[.]B$", u"A.B", true},
        {u"^A[.]B$", u"AxB", false},        {u"^A\\.B$", u"AxB", false},        {u"^\\d+$", u"١٢", false},
        {u"^\\d+$", u"12", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(re(QString::fromUtf16(c.pattern)).match(QString::fromUtf16(c.text)).hasMatch(), c.matches)
            << QString::fromUtf16(c.pattern).toStdString() << " on " << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(Expressions, WordBoundariesAndClassesCountGreekLetters)
{
    EXPECT_TRUE(re(QStringLiteral("\\bΒΟΤΚΑ\\b")).match(QStringLiteral("2 ΒΟΤΚΑ, 3")).hasMatch());
    EXPECT_FALSE(re(QStringLiteral("\\bΒΟΤΚΑ\\b")).match(QStringLiteral("ΑΒΟΤΚΑ")).hasMatch());
    // The final ς is a word character, so no boundary follows the Α.
    EXPECT_FALSE(re(QStringLiteral("\\bΒΟΤΚΑ\\b")).match(QStringLiteral("ΒΟΤΚΑς")).hasMatch());
    EXPECT_TRUE(re(QStringLiteral("^[\\w]+$")).match(QStringLiteral("βότκα_7")).hasMatch());
    EXPECT_FALSE(re(QStringLiteral("[^\\w ]")).match(QStringLiteral("ΤΕΚΙΛΑ 7")).hasMatch());
}

TEST(Expressions, IgnoreCaseFoldsFinalSigma)
{
    // The second argument turns on ignoring case; Σ then matches both σ and the final ς. Without
    // it, case counts.
    const QRegularExpression word = re(QStringLiteral("ΣΙΡΟΠΙΑ ΦΡΑΟΥΛΑΣ"), true);
    EXPECT_TRUE(word.match(QStringLiteral("σιροπια φραουλας")).hasMatch());
    EXPECT_FALSE(re(QStringLiteral("ΦΡΑΟΥΛΑΣ")).match(QStringLiteral("φραουλας")).hasMatch());
}

TEST(Expressions, FullMatchNeedsTheWholeText)
{
    // The anchors must enclose the whole alternation. Bound to one branch each, the first would
    // accept "12X" by its leading 12.
    const QRegularExpression number = reFull(QStringLiteral("\\d{1,4}|X\\d*"));
    EXPECT_TRUE(number.match(QStringLiteral("12")).hasMatch());
    EXPECT_TRUE(number.match(QStringLiteral("X")).hasMatch());
    EXPECT_FALSE(number.match(QStringLiteral("12\n")).hasMatch());
    EXPECT_FALSE(number.match(QStringLiteral("12X")).hasMatch());
    EXPECT_FALSE(number.match(QStringLiteral("12 ")).hasMatch());
}

TEST(Expressions, AstralCharactersAreOneCodePoint)
{
    // "." must take the surrogate pair as one. Counted in UTF-16 units, {1} would fail and {2}
    // would match.
    EXPECT_TRUE(re(QStringLiteral("^A.{1}B$")).match(QStringLiteral("A") + astral + QStringLiteral("B")).hasMatch());
    EXPECT_FALSE(re(QStringLiteral("^A.{2}B$")).match(QStringLiteral("A") + astral + QStringLiteral("B")).hasMatch());
}
