/*
 * Checks how the program's UTF-16 arguments become UTF-8. Each one is cut at the length limit
 * first and converted afterwards, and text that is not valid UTF-16 becomes an empty string. The
 * list of arguments drops the program's name and keeps the rest in their places.
 */
#include "runner/command_line_p.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using runner::Utf8FromWide;

TEST(Utf8FromWide, ConvertsValidTextAndGivesEmptyForInvalidText)
{
    const struct {
        std::u16string text;
        std::string utf8;
    } cases[] = {
        {u"", ""},
        {u"Order 12", "Order 12"},
        {u"Παραγγελία", "Παραγγελία"},
        {u"ñ€𝄞", "ñ€𝄞"},
        {u"x\xD800y", ""},      // unpaired high surrogate
        {u"x\xDC00", ""},       // unpaired low surrogate
        {u"\xDBFF", ""},        // high surrogate at the end
        {u"\xDC00\xD800", ""},  // a pair in the wrong order
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(Utf8FromWide(testCase.text.c_str()), testCase.utf8);
    EXPECT_EQ(Utf8FromWide(static_cast<const char16_t *>(nullptr)), "");
}

TEST(Utf8FromWide, CutsAtTheLimitBeforeConverting)
{
    const std::u16string longest(runner::maxArgumentUnits, u'α');
    // The two letters past the limit are cut off, and each remaining α takes two bytes in UTF-8.
    EXPECT_EQ(Utf8FromWide((longest + u"βγ").c_str()).size(), runner::maxArgumentUnits * 2);
    // A pair that the cut splits leaves a lone surrogate: the whole argument is invalid.
    const std::u16string splitPair = std::u16string(runner::maxArgumentUnits - 1, u'a') + u"𝄞";
    EXPECT_EQ(Utf8FromWide(splitPair.c_str()), "");
    const std::u16string wholePair = std::u16string(runner::maxArgumentUnits - 2, u'a') + u"𝄞";
    // Here the pair fills the last two units and survives the cut: two units of UTF-16 become four
    // bytes of UTF-8.
    EXPECT_EQ(Utf8FromWide(wholePair.c_str()).size(), runner::maxArgumentUnits - 2 + 4);
}

TEST(ArgumentsAfterProgramName, ConvertsEachInItsPlaceWithoutTheProgramsName)
{
    const char16_t *split[] = {u"C:\\Brevanto\\Brevanto.exe", u"Παραγγελία", u"", u"x\xD800", u"a b"};
    // The invalid fourth entry stays as an empty string, so the argument after it does not move
    // up.
    EXPECT_EQ(runner::ArgumentsAfterProgramName(5, split), (std::vector<std::string>{"Παραγγελία", "", "", "a b"}));
    EXPECT_TRUE(runner::ArgumentsAfterProgramName(1, split).empty());
    // A null pointer carries no character type, so the type is named here.
    EXPECT_TRUE(runner::ArgumentsAfterProgramName<char16_t>(0, nullptr).empty()) << "splitting failed";
}

}  // namespace
