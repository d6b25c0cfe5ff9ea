#pragma once

#include "ui/common/home_view.h"

namespace ui {

// Windows at least this many logical pixels wide get the tablet layout.
inline constexpr int tabletMinWidth = 900;

// The splash while it lasts; then the desktop window on the desktop, whatever the
// width, and elsewhere the tablet or the phone layout by the window's width.
HomeView chooseHomeView(bool splash, bool isDesktop, int logicalWidth);

}  // namespace ui
