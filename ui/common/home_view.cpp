/*
 * Picks the layout by precedence, splash, then desktop, then width: 900 gives the tablet, 899 the
 * phone.
 */
#include "ui/common/home_view_p.h"

namespace ui {

HomeView chooseHomeView(bool splash, bool isDesktop, int logicalWidth)
{
    if (splash)
        return HomeView::splash;
    if (isDesktop)
        return HomeView::desktop;
    return logicalWidth >= tabletMinWidth ? HomeView::tablet : HomeView::phone;
}

}  // namespace ui
