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

TEST(DarkTitleBar, IsDarkOnlyWhenAppsAreDarkAndUnsetWhenUnknown)
{
    EXPECT_EQ(runner::DarkTitleBar(0u), true);
    EXPECT_EQ(runner::DarkTitleBar(1u), false);
    EXPECT_EQ(runner::DarkTitleBar(2u), false);
    EXPECT_EQ(runner::DarkTitleBar(std::nullopt), std::nullopt);
}

}  // namespace
