/*
 * Plain arithmetic on values passed in: bounds are scaled to the monitor's DPI and then fitted to
 * its work area, and the theme setting becomes a title bar choice.
 */
#include "runner/window_rules_p.h"

#include <algorithm>

namespace runner {

WindowBounds ScaledWindowBounds(int x, int y, int width, int height, unsigned int dpi)
{
    const double scale = dpi / 96.0;
    // At 144 dpi the scale is 1.5, so an origin of 60, 40 becomes 90, 60.
    const auto scaled = [scale](int logical) { return static_cast<int>(logical * scale); };
    return {scaled(x), scaled(y), scaled(width), scaled(height)};
}

WindowBounds FittedWindowBounds(const WindowBounds &wanted, const WindowBounds &workArea)
{
    WindowBounds fitted{wanted.x, wanted.y, std::min(wanted.width, workArea.width),
                        std::min(wanted.height, workArea.height)};
    const bool fitsInPlace = fitted.width == wanted.width && fitted.height == wanted.height && wanted.x >= workArea.x
                             && wanted.y >= workArea.y && wanted.x + wanted.width <= workArea.x + workArea.width
                             && wanted.y + wanted.height <= workArea.y + workArea.height;
    if (!fitsInPlace) {
        // A 1440x900 window wanted at x 600 would end at 2040, past a 1920x1040 area at 0, 0, so
        // it moves to 240, 70.
        fitted.x = workArea.x + (workArea.width - fitted.width) / 2;
        fitted.y = workArea.y + (workArea.height - fitted.height) / 2;
    }
    return fitted;
}

std::optional<bool> DarkTitleBar(std::optional<std::uint32_t> appsUseLightTheme)
{
    if (!appsUseLightTheme)
        return std::nullopt;
    return *appsUseLightTheme == 0;
}

}  // namespace runner
