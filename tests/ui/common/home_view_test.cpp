/*
 * Checks which home view is chosen from the splash flag, the kind of device and the width, one row
 * a case.
 */
#include "ui/common/home_view_p.h"

#include <gtest/gtest.h>

using ui::HomeView;

TEST(HomeView, SplashFirstThenTheLayoutForTheDeviceAndTheWidth)
{
    struct Case {
        bool splash;
        bool isDesktop;
        int width;
        HomeView expected;
    };
    // Off the desktop the border lies at 900: 899 still gives the phone view. A desktop keeps its
    // own even at 320, and the splash wins over both.
    const Case cases[] = {
        {true, true, 1440, HomeView::splash},   {true, false, 400, HomeView::splash},
        {false, true, 1440, HomeView::desktop}, {false, true, 899, HomeView::desktop},
        {false, true, 320, HomeView::desktop},  {false, false, 900, HomeView::tablet},
        {false, false, 1366, HomeView::tablet}, {false, false, 899, HomeView::phone},
        {false, false, 360, HomeView::phone},   {false, false, 0, HomeView::phone},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ui::chooseHomeView(c.splash, c.isDesktop, c.width), c.expected)
            << "splash " << c.splash << ", desktop " << c.isDesktop << ", width " << c.width;
}
