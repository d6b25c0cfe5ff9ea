#include "runner/win32/single_copy_p.h"

#include "runner/win32/win32_window_p.h"

#include <shlobj.h>

#include <string>

namespace runner {

namespace {

constexpr int attempts = 10;       // a copy that is still starting has this long to show its window
constexpr DWORD retryPause = 200;  // milliseconds

// Where the application keeps its store: the folder named after it in the user's
// roaming application data, as its toolkit names it. Empty when there is none.
std::wstring supportFolder()
{
    wchar_t *roaming = nullptr;
    std::wstring folder;
    if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &roaming) == S_OK)
        folder = std::wstring(roaming) + L"\\Brevanto";
    CoTaskMemFree(roaming);
    if (!folder.empty() && !CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        folder.clear();
    return folder;
}

// Hidden while it starts: it shows with the engine's first frame.
HWND shownRunnerWindow()
{
    for (HWND window = FindWindowExW(nullptr, nullptr, runnerWindowClass, nullptr); window;
         window = FindWindowExW(nullptr, window, runnerWindowClass, nullptr))
        if (IsWindowVisible(window))
            return window;
    return nullptr;
}

// A program the user has just started may hand the foreground on.
void bringForward(HWND window)
{
    if (IsIconic(window))
        ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
}

}  // namespace

SingleCopy::~SingleCopy()
{
    if (m_lock != INVALID_HANDLE_VALUE)
        CloseHandle(m_lock);
}

SingleCopy::Claim SingleCopy::claim()
{
    const std::wstring folder = supportFolder();
    // Without a support folder there is no store that two copies could share.
    if (folder.empty())
        return Claim::first;
    const std::wstring lockFile = folder + L"\\running.lock";
    for (int attempt = 0; attempt < attempts; ++attempt) {
        m_lock = CreateFileW(lockFile.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (m_lock != INVALID_HANDLE_VALUE)
            return Claim::first;
        // Either the copy that held the lock is ending, or the folder takes no files,
        // and then no documents either: two such copies cannot harm the store.
        if (GetLastError() != ERROR_SHARING_VIOLATION)
            return Claim::first;
        if (const HWND window = shownRunnerWindow()) {
            bringForward(window);
            return Claim::handedOver;
        }
        Sleep(retryPause);
    }
    return Claim::busy;
}

}  // namespace runner
