// The runner's main window inside the probe, on the stand-in engine: the
// plug-ins, the messages the engine sees first, DPI and theme changes, and the
// end of the loop.
#include "probe_support.h"
#include "runner/engine_project_p.h"
#include "runner/win32/main_window_p.h"
#include "runner/win32/system_theme_p.h"
#include "stand_in_protocol.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

using probe::ScopedVariable;
using probe::StandInLog;

// One recorded call. The defaulted equality lets a test compare whole vectors, so an extra,
// missing or reordered call fails as surely as a wrong value.
struct AttributeCall {
    DWORD attribute;
    BOOL value;
    DWORD size;

    bool operator==(const AttributeCall &) const = default;
};
// Global because the hook is a plain function without a context argument. The fixture's destructor
// empties it, so one test's calls do not show up in the next.
std::vector<AttributeCall> attributeCalls;

// Takes the place of the system call behind runner::setWindowAttribute. It reads the value as a
// BOOL, so a caller must pass at least that many bytes; the window handle is not recorded.
HRESULT WINAPI recordAttribute(HWND, DWORD attribute, LPCVOID value, DWORD size)
{
    attributeCalls.push_back({attribute, *static_cast<const BOOL *>(value), size});
    return S_OK;
}

constexpr wchar_t personalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// The user's "AppsUseLightTheme" for the scope: a value, or none at all.
class AppsTheme {
public:
    // Opens the key or creates it if the profile has none, so the tests do not depend on the theme
    // having been set before.
    AppsTheme()
    {
        RegCreateKeyExW(HKEY_CURRENT_USER, personalizeKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key, nullptr);
    }
    ~AppsTheme()
    {
        set(std::nullopt);
        RegCloseKey(m_key);
    }

    // Deleting a value that is not there only returns an error, which is ignored, so clearing
    // twice is harmless.
    void set(std::optional<DWORD> appsUseLightTheme)
    {
        if (appsUseLightTheme)
            RegSetValueExW(m_key, L"AppsUseLightTheme", 0, REG_DWORD,
                           reinterpret_cast<const BYTE *>(&*appsUseLightTheme), sizeof(DWORD));
        else
            RegDeleteValueW(m_key, L"AppsUseLightTheme");
    }

private:
    HKEY m_key = nullptr;
};

class MainWindowTest : public testing::Test {
protected:
    // The hook must be in place before create(), because the window already sets its attribute
    // while it is being created. m_systemCall has its value by then: members are initialised
    // before this body runs.
    MainWindowTest() { runner::setWindowAttribute = recordAttribute; }
    ~MainWindowTest() override
    {
        // The window goes first, while the log file and the recording hook still exist, so faults
        // logged during its destruction are in the log when the next line reads it.
        m_window.reset();
        EXPECT_EQ(m_log.handleFaults(), std::vector<std::string>{});
        runner::setWindowAttribute = m_systemCall;
        attributeCalls.clear();
    }

    // Returns null if creation fails. The window is looked up by class among this thread's own
    // windows, because the test needs the raw handle to send messages to.
    HWND create()
    {
        m_window = std::make_unique<runner::MainWindow>(runner::projectForDataFolder());
        if (!m_window->Create(L"Brevanto", POINT{60, 40}, SIZE{1440, 900}))
            return nullptr;
        return probe::runnerWindowOf(0, GetCurrentThreadId());
    }

    const runner::SetWindowAttributeCall m_systemCall = runner::setWindowAttribute;
    StandInLog m_log;
    ScopedVariable m_frames{stand_in::framesVariable, L"held"};
    AppsTheme m_theme;
    std::unique_ptr<runner::MainWindow> m_window;
};

// The engine logs the request for a registrar, the plug-in's entry logs itself, and publishing
// logs the registrar's name. A null registrar would change the second line and turn the third into
// "by nobody", so equality also proves that each plug-in got its own.
TEST_F(MainWindowTest, RegistersTheFivePluginsInOrderEachWithItsRegistrar)
{
    ASSERT_TRUE(create());
    std::vector<std::string> expected;
    for (const auto &[name, label] : {std::pair{"FileDialogsPlugin", "file_dialogs"},
                                      {"SecureStoragePlugin", "secure_storage"},
                                      {"ShareSheetPlugin", "share_sheet"},
                                      {"SpeechRecognitionPlugin", "speech_recognition"},
                                      {"UrlLauncherPlugin", "url_launcher"}}) {
        expected.push_back(std::string("registrar ") + name);
        expected.push_back(std::string("plugin ") + label);
        expected.push_back(std::string("publish ") + label + " by " + name);
    }
    EXPECT_EQ(m_log.linesStartingWith({"registrar", "plugin", "publish"}), expected);
}

TEST_F(MainWindowTest, OffersMessagesToTheEngineFirstAndReloadsFontsOnAFontChange)
{
    const HWND window = create();
    ASSERT_TRUE(window);
    EXPECT_EQ(SendMessageW(window, stand_in::claimedMessage, 0, 0), stand_in::claimedResult);

    SendMessageW(window, WM_FONTCHANGE, 0, 0);
    const std::vector<std::string> lines = m_log.lines();
    ASSERT_GE(lines.size(), 2u);
    // 0x001d is WM_FONTCHANGE. The last two lines show the order: the engine was offered the
    // message, did not claim it, and the runner then asked for the reload.
    EXPECT_EQ(lines[lines.size() - 2], "message 0x001d");
    EXPECT_EQ(lines.back(), "reload system fonts");
}

TEST_F(MainWindowTest, MovesToTheRectangleWindowsSuggestsOnADpiChange)
{
    const HWND window = create();
    ASSERT_TRUE(window);
    // A window of 1200 by 700 at 150% scaling (144 / 96). The pointer can travel in the message
    // because sender and window share the process.
    RECT suggested{100, 80, 1300, 780};
    EXPECT_EQ(SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested)), 0);
    RECT bounds{};
    GetWindowRect(window, &bounds);
    EXPECT_EQ(bounds.left, 100);
    EXPECT_EQ(bounds.top, 80);
    EXPECT_EQ(bounds.right, 1300);
    EXPECT_EQ(bounds.bottom, 780);
    RECT client{};
    RECT content{};
    GetClientRect(window, &client);
    // The engine's view must have been resized along with the window. Client rectangles start at
    // 0,0, so right and bottom are the sizes.
    GetClientRect(GetWindow(window, GW_CHILD), &content);
    EXPECT_EQ(content.right, client.right);
    EXPECT_EQ(content.bottom, client.bottom);
}

TEST_F(MainWindowTest, TitleBarFollowsTheAppsThemeAtCreationAndOnEveryColourChange)
{
    constexpr DWORD darkMode = 20;
    m_theme.set(0);
    const HWND window = create();
    ASSERT_TRUE(window);
    EXPECT_EQ(attributeCalls, (std::vector<AttributeCall>{{darkMode, TRUE, sizeof(BOOL)}}));

    struct Case {
        std::optional<DWORD> appsUseLightTheme;
        std::vector<AttributeCall> calls;
    };
    // Zero means dark, so the attribute is TRUE; 1 and 7 both count as light. Without a value no
    // call is expected, so the title bar keeps what it had.
    const Case cases[] = {{1, {{darkMode, FALSE, sizeof(BOOL)}}},
                          {0, {{darkMode, TRUE, sizeof(BOOL)}}},
                          {7, {{darkMode, FALSE, sizeof(BOOL)}}},
                          {std::nullopt, {}}};
    for (const Case &change : cases) {
        m_theme.set(change.appsUseLightTheme);
        // Drops the calls from creation or the previous case, so each comparison sees only what
        // this message caused.
        attributeCalls.clear();
        SendMessageW(window, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
        EXPECT_EQ(attributeCalls, change.calls) << (change.appsUseLightTheme ? *change.appsUseLightTheme : -1);
    }
}

TEST_F(MainWindowTest, ClosingEndsTheLoopWithZeroAndTheLastWindowTakesItsClassAlong)
{
    const HWND window = create();
    ASSERT_TRUE(window);
    m_window->SetQuitOnClose(true);
    // Posted ahead of WM_CLOSE, so the held frame is drawn while the window and its view still
    // exist.
    PostMessageW(GetWindow(window, GW_CHILD), RegisterWindowMessageW(stand_in::commandMessageName), stand_in::drawFrame,
                 0);
    PostMessageW(window, WM_CLOSE, 0, 0);
    MSG message{};
    // GetMessageW returns 0 for WM_QUIT and -1 for an error; both leave the loop, and the check
    // after it tells them apart.
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    EXPECT_EQ(message.message, UINT(WM_QUIT));
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(m_log.contains("view controller destroy"));

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    EXPECT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), probe::runnerWindowClass, &windowClass))
        << "registered while the window object lives";
    // The handle is already gone, but the class stays registered until the window object is
    // destroyed.
    m_window.reset();
    EXPECT_FALSE(GetClassInfoExW(GetModuleHandleW(nullptr), probe::runnerWindowClass, &windowClass));
}

}  // namespace
