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

const QString astral = QString::fromUcs4(U"\U0001F37A");

}  // namespace

// The patterns are written for a dialect in which \s is Unicode white space
// (also in brackets), "$" ends the text only and "." stops at every line break.
TEST(Expressions, DialectDifferencesFromPcreAreRewritten)
{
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
    EXPECT_TRUE(re(u"\\bΒΟΤΚΑ\\b"_qs).match(u"2 ΒΟΤΚΑ, 3"_qs).hasMatch());
    EXPECT_FALSE(re(u"\\bΒΟΤΚΑ\\b"_qs).match(u"ΑΒΟΤΚΑ"_qs).hasMatch());
    EXPECT_FALSE(re(u"\\bΒΟΤΚΑ\\b"_qs).match(u"ΒΟΤΚΑς"_qs).hasMatch());
    EXPECT_TRUE(re(u"^[\\w]+$"_qs).match(u"βότκα_7"_qs).hasMatch());
    EXPECT_FALSE(re(u"[^\\w ]"_qs).match(u"ΤΕΚΙΛΑ 7"_qs).hasMatch());
}

TEST(Expressions, IgnoreCaseFoldsFinalSigma)
{
    const QRegularExpression word = re(u"ΣΙΡΟΠΙΑ ΦΡΑΟΥΛΑΣ"_qs, true);
    EXPECT_TRUE(word.match(u"σιροπια φραουλας"_qs).hasMatch());
    EXPECT_FALSE(re(u"ΦΡΑΟΥΛΑΣ"_qs).match(u"φραουλας"_qs).hasMatch());
}

TEST(Expressions, FullMatchNeedsTheWholeText)
{
    const QRegularExpression number = reFull(u"\\d{1,4}|X\\d*"_qs);
    EXPECT_TRUE(number.match(u"12"_qs).hasMatch());
    EXPECT_TRUE(number.match(u"X"_qs).hasMatch());
    EXPECT_FALSE(number.match(u"12\n"_qs).hasMatch());
    EXPECT_FALSE(number.match(u"12X"_qs).hasMatch());
    EXPECT_FALSE(number.match(u"12 "_qs).hasMatch());
}

TEST(Expressions, AstralCharactersAreOneCodePoint)
{
    EXPECT_TRUE(re(u"^A.{1}B$"_qs).match(u"A"_qs + astral + u"B"_qs).hasMatch());
    EXPECT_FALSE(re(u"^A.{2}B$"_qs).match(u"A"_qs + astral + u"B"_qs).hasMatch());
}
