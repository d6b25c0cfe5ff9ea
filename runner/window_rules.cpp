#include "runner/window_rules_p.h"

namespace runner {

WindowBounds ScaledWindowBounds(int x, int y, int width, int height, unsigned int dpi)
{
    const double scale = dpi / 96.0;
    const auto scaled = [scale](int logical) { return static_cast<int>(logical * scale); };
    return {scaled(x), scaled(y), scaled(width), scaled(height)};
}

std::optional<bool> DarkTitleBar(std::optional<std::uint32_t> appsUseLightTheme)
{
    if (!appsUseLightTheme)
        return std::nullopt;
    return *appsUseLightTheme == 0;
}

}  // namespace runner
