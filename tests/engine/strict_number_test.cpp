#include "engine/strict_number.h"

#include <QString>
#include <gtest/gtest.h>

using engine::parseStrictNumber;

TEST(StrictNumber, AcceptsPlainDecimalNotation)
{
    const std::pair<const char16_t *, double> cases[] = {
        {u"0", 0},    {u"12", 12}, {u"-3.5", -3.5}, {u"+7", 7},
        {u".5", 0.5}, {u"5.", 5},  {u"1e3", 1000},  {u"2.5E-1", 0.25},
    };
    for (const auto &[text, value] : cases) {
        const auto parsed = parseStrictNumber(QString::fromUtf16(text));
        ASSERT_TRUE(parsed) << QString::fromUtf16(text).toStdString();
        EXPECT_DOUBLE_EQ(*parsed, value);
    }
}

TEST(StrictNumber, RefusesNonFiniteAndDecoratedTexts)
{
    for (const char16_t *text : {u"", u"inf", u"-inf", u"nan", u"NaN", u"1e400", u"-1e400", u"0x10", u" 1", u"1 ",
                                 u"1,5", u"1_000", u"--1", u"e5", u".", u"1e", u"١٢"}) {
        EXPECT_FALSE(parseStrictNumber(QString::fromUtf16(text))) << QString::fromUtf16(text).toStdString();
    }
}
