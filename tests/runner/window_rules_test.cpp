#include "runner/window_rules_p.h"

#include <gtest/gtest.h>

namespace {

using runner::WindowBounds;

TEST(ScaledWindowBounds, ScalesByTheMonitorsDpiAndTruncates)
{
    const struct {
        unsigned int dpi;
        WindowBounds bounds;
    } cases[] = {
        {96, {60, 40, 1440, 900}},    {144, {90, 60, 2160, 1350}}, {120, {75, 50, 1800, 1125}},
        {168, {105, 70, 2520, 1575}}, {110, {68, 45, 1650, 1031}},  // 68.75, 45.83, 1031.25 cut to whole pixels
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(runner::ScaledWindowBounds(60, 40, 1440, 900, testCase.dpi), testCase.bounds) << testCase.dpi;
}

TEST(FittedWindowBounds, StaysWhereWantedWhenItFitsElseShrinksAndCentresInTheWorkArea)
{
    const WindowBounds wanted{60, 40, 1440, 900};
    const struct {
        WindowBounds workArea;
        WindowBounds fitted;
    } cases[] = {
        {{0, 0, 1920, 1040}, {60, 40, 1440, 900}},     // a full HD screen above its task bar
        {{0, 0, 1440, 860}, {0, 0, 1440, 860}},        // as wide as the window: shrunk and centred
        {{0, 0, 1366, 728}, {0, 0, 1366, 728}},        // smaller on both sides
        {{0, 0, 1600, 900}, {80, 0, 1440, 900}},       // as high: centred, the height kept
        {{1920, 0, 1366, 728}, {1920, 0, 1366, 728}},  // a second screen to the right
        {{0, 60, 1920, 1020}, {240, 120, 1440, 900}},  // a bar along the top pushes it out of place
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(runner::FittedWindowBounds(wanted, testCase.workArea), testCase.fitted)
            << testCase.workArea.width << "x" << testCase.workArea.height;
}

TEST(DarkTitleBar, IsDarkOnlyWhenAppsAreDarkAndUnsetWhenUnknown)
{
    EXPECT_EQ(runner::DarkTitleBar(0u), true);
    EXPECT_EQ(runner::DarkTitleBar(1u), false);
    EXPECT_EQ(runner::DarkTitleBar(2u), false);
    EXPECT_EQ(runner::DarkTitleBar(std::nullopt), std::nullopt);
}

}  // namespace
