/*
 * Pins which texts are read as numbers and with what value. parseStrictNumber takes a whole text
 * or refuses it, while parseDecimalNumber also accepts a decimal comma and tells whole numbers
 * from fractions.
 */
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
        // Stops the test on a refusal, since the dereference below needs a value.
        ASSERT_TRUE(parsed) << QString::fromUtf16(text).toStdString();
        EXPECT_DOUBLE_EQ(*parsed, value);
    }
}

TEST(StrictNumber, RefusesNonFiniteAndDecoratedTexts)
{
    // 1e400 exceeds the range of a double and is refused, not turned into infinity.
    for (const char16_t *text : {u"", u"inf", u"-inf", u"nan", u"NaN", u"1e400", u"-1e400", u"0x10", u" 1", u"1 ",
                                 u"1,5", u"1_000", u"--1", u"e5", u".", u"1e", u"١٢"}) {
        EXPECT_FALSE(parseStrictNumber(QString::fromUtf16(text))) << QString::fromUtf16(text).toStdString();
    }
}

TEST(StrictNumber, TellsWholeNumbersFromFractions)
{
    // The flag follows the notation, not the value: 3 gives false, but 3.0 and 1e3 give true.
    const std::pair<const char16_t *, engine::Number> cases[] = {
        {u"3", {3, false}},
        {u"007", {7, false}},
        {u"999999999999999", {999999999999999, false}},    // the most digits read at once
        {u"9007199254740993", {9007199254740992, false}},  // rounded as the general reader rounds
        {u"-12", {-12, false}},
        {u"3.0", {3, true}},
        {u"5.", {5, true}},
        {u"1e3", {1000, true}},
        {u"2,5", {2.5, true}},
        {u"99999999999999999999", {1e20, true}},  // beyond a 64-bit integer
    };
    for (const auto &[text, number] : cases)
        EXPECT_EQ(engine::parseDecimalNumber(QString::fromUtf16(text)), number)
            << QString::fromUtf16(text).toStdString();
    EXPECT_FALSE(engine::parseNumber(u"2,5"));
    EXPECT_EQ(engine::Number::of(4), (engine::Number{4, false}));
    // With no text to go by, the value itself decides.
    EXPECT_EQ(engine::Number::of(0.25), (engine::Number{0.25, true}));
}
