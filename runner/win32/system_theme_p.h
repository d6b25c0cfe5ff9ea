#pragma once

#include <windows.h>

namespace runner {

// The desktop window manager's attribute call (DwmSetWindowAttribute). A test
// puts a recorder in its place: not every window manager honours the call.
using SetWindowAttributeCall = HRESULT(WINAPI *)(HWND window, DWORD attribute, LPCVOID value, DWORD size);
extern SetWindowAttributeCall setWindowAttribute;

// A dark title bar when the user's apps are dark, a light one when they are
// light, and the system's own when the setting cannot be read.
void ApplySystemTheme(HWND window);

}  // namespace runner
