/*
 * Checks counting and cutting of text by code points, where a QString's own length counts UTF-16
 * units.
 */
#include "platform/code_points.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePoints, CountAndCutByCharactersWithoutSplittingAPair)
{
    // This character takes two units, so with the alpha before it the string has size 3 but counts
    // as 2.
    const QString face = QString::fromUcs4(U"😀");
    EXPECT_EQ(platform::codePointCount(QStringLiteral("α") + face), 2);
    // A lone half counts as a character of its own.
    EXPECT_EQ(platform::codePointCount(face.left(1) + QStringLiteral("β")), 2);
    EXPECT_EQ(platform::firstCodePoints(QStringLiteral("αβγ"), 2), QStringLiteral("αβ"));
    EXPECT_EQ(platform::firstCodePoints(QStringLiteral("α") + face + QStringLiteral("β"), 2),
              QStringLiteral("α") + face);
    // A cut after one unit would leave half a pair.
    EXPECT_EQ(platform::firstCodePoints(face + face, 1), face);
    EXPECT_EQ(platform::firstCodePoints(QStringLiteral("αβ"), 5), QStringLiteral("αβ"));
}

}  // namespace
