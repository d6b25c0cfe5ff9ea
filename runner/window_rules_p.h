#pragma once

// What the runner's window decides without asking the window system.
#include <cstdint>
#include <optional>

namespace runner {

struct WindowBounds {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const WindowBounds &) const = default;
};

// Logical origin and size in physical pixels of a monitor with this many dots per
// inch (96 is one to one), each truncated to a whole pixel.
WindowBounds ScaledWindowBounds(int x, int y, int width, int height, unsigned int dpi);

// The window within the screen's work area (the part that task bars and docks
// leave): no larger than the area, where it was wanted when it fits there
// whole, else centred in the area.
WindowBounds FittedWindowBounds(const WindowBounds &wanted, const WindowBounds &workArea);

// The title bar is dark when the user's apps are ("AppsUseLightTheme" is 0), light
// for any other value, and left as the system made it when the value is unknown.
std::optional<bool> DarkTitleBar(std::optional<std::uint32_t> appsUseLightTheme);

}  // namespace runner
