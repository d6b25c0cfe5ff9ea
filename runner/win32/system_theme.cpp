/*
 * Reads the user's light or dark setting from the registry, lets DarkTitleBar judge it and hands
 * the outcome to the window manager through a replaceable function pointer.
 */
#include "runner/win32/system_theme_p.h"

#include "runner/window_rules_p.h"

#include <dwmapi.h>

namespace runner {

SetWindowAttributeCall setWindowAttribute = &DwmSetWindowAttribute;

namespace {

// Older SDK headers lack its name.
constexpr DWORD immersiveDarkModeAttribute = 20;

std::optional<std::uint32_t> appsUseLightTheme()
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    // A missing value or one of another type than DWORD fails here and counts as unknown.
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size)
        != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

}  // namespace

void ApplySystemTheme(HWND window)
{
    const std::optional<bool> dark = DarkTitleBar(appsUseLightTheme());
    if (!dark)
        return;
    // The attribute is read as a four-byte BOOL, so a C++ bool would have the wrong size.
    const BOOL enable = *dark ? TRUE : FALSE;
    setWindowAttribute(window, immersiveDarkModeAttribute, &enable, sizeof(enable));
}

}  // namespace runner
