// Brevanto.exe as a user starts it, with the stand-in engine: its window, its exit
// codes, what reaches the engine, and one running copy.
#include "probe_support.h"
#include "runner/window_rules_p.h"
#include "stand_in_protocol.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

using probe::Program;
using probe::ScopedVariable;
using probe::StandInLog;

// RECT has no comparison of its own. GoogleTest's templates would not find this one in the unnamed
// namespace, so the tests write EXPECT_TRUE(a == b) and not EXPECT_EQ.
bool operator==(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The system DPI the run under wine was set up with (LogPixels).
unsigned int expectedDpi()
{
    // Text that is not a number becomes 0, which then fails the comparison with the system's DPI.
    const char *dpi = std::getenv("BREVANTO_PROBE_DPI");
    return dpi ? static_cast<unsigned int>(std::atoi(dpi)) : 96;
}

// The run under wine on a screen smaller than the window.
bool smallScreen()
{
    // Only the variable's presence counts, so a value of "0" also means a small screen.
    return std::getenv("BREVANTO_PROBE_SMALL_SCREEN") != nullptr;
}

TEST(Program, StartsHiddenAtItsScaledPlaceAndAppearsWithTheFirstFrame)
{
    struct Placement {
        unsigned int dpi;
        RECT window;
    };
    // Edges in physical pixels. At 96 DPI the window is 1440 by 900 at 60,40. At 144 DPI
    // everything is multiplied by 1.5: 2160 by 1350 at 90,60, so its right edge is 2250 and its
    // bottom edge 1410.
    const Placement placements[] = {{96, {60, 40, 60 + 1440, 40 + 900}}, {144, {90, 60, 90 + 2160, 60 + 1350}}};
    const unsigned int dpi = expectedDpi();
    ASSERT_EQ(GetDpiForSystem(), dpi) << "the prefix's LogPixels";

    StandInLog log;
    // Without the hold the first frame could arrive before the checks below, and the hidden window
    // could not be observed reliably.
    ScopedVariable frames(stand_in::framesVariable, L"held");
    Program program(L"");
    const HWND window = program.waitForWindow();
    // The streamed text is evaluated only on failure, so a passing run does not wait for an exit
    // code here. On failure the exit code is fetched first, which means the program has ended
    // before its errors are read.
    ASSERT_TRUE(window) << "Brevanto.exe ended with " << program.exitCode() << ": " << program.errors();
    // The window exists before the engine has started in it.
    ASSERT_TRUE(probe::waitUntil([&log] { return log.contains("force redraw"); }));
    EXPECT_EQ(probe::windowText(window), L"Brevanto");
    EXPECT_FALSE(IsWindowVisible(window));
    RECT bounds{};
    GetWindowRect(window, &bounds);
    const Placement *expected = std::find_if(std::begin(placements), std::end(placements),
                                             [dpi](const Placement &placement) { return placement.dpi == dpi; });
    ASSERT_NE(expected, std::end(placements)) << "no placement for " << dpi << " DPI";
    // On a screen too small for it the window stands within the work area.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{60, 40}, MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT &work = monitor.rcWork;
    const RECT &wanted = expected->window;
    // The expected place comes from the runner's own rule, which takes position and size, so edges
    // are converted on the way in and back. Containment in the work area and the comparison with
    // the table are then checked separately, so an error in the rule itself does not go unnoticed.
    const runner::WindowBounds fitted =
        runner::FittedWindowBounds({wanted.left, wanted.top, wanted.right - wanted.left, wanted.bottom - wanted.top},
                                   {work.left, work.top, work.right - work.left, work.bottom - work.top});
    const RECT placed{fitted.x, fitted.y, fitted.x + fitted.width, fitted.y + fitted.height};
    EXPECT_TRUE(bounds == placed) << "at " << dpi << " DPI: " << bounds.left << "," << bounds.top << " "
                                  << bounds.right - bounds.left << "x" << bounds.bottom - bounds.top;
    EXPECT_TRUE(bounds.left >= work.left && bounds.top >= work.top && bounds.right <= work.right
                && bounds.bottom <= work.bottom);
    // The small screen must really have forced a narrower window; otherwise that run would prove
    // nothing about fitting.
    if (smallScreen())
        EXPECT_LT(bounds.right - bounds.left, wanted.right - wanted.left) << "shrunk to the small screen";
    else
        EXPECT_TRUE(bounds == wanted) << "a screen larger than the window keeps it where it was wanted";
    EXPECT_FALSE(log.contains("frame drawn"));

    const HWND view = GetWindow(window, GW_CHILD);
    ASSERT_TRUE(view);
    // A registered message has the same number in both processes, so the probe can command a view
    // it does not own. The drawn frame runs the runner's callback, which shows the window.
    PostMessageW(view, RegisterWindowMessageW(stand_in::commandMessageName), stand_in::drawFrame, 0);
    EXPECT_TRUE(probe::waitUntil([window] { return IsWindowVisible(window) != FALSE; }));
    RECT client{};
    RECT content{};
    GetClientRect(window, &client);
    GetClientRect(view, &content);
    EXPECT_TRUE(client == content) << "the engine's view fills the window";

    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.exitCode(), 0);
    // The engine starts with the window's client area, draws, and goes with the window.
    const std::vector<std::string> steps =
        log.linesStartingWith({"view controller", "next frame", "force redraw", "frame drawn"});
    // Guards the iterator range and back() below, which need four opening steps and a closing one.
    ASSERT_GE(steps.size(), 5u);
    // The size given to the engine at creation must equal the client area measured after the
    // window appeared, so the view was not created at some other size first.
    EXPECT_EQ(std::vector<std::string>(steps.begin(), steps.begin() + 4),
              (std::vector<std::string>{"view controller " + std::to_string(client.right) + "x"
                                            + std::to_string(client.bottom),
                                        "next frame callback", "force redraw", "frame drawn"}));
    EXPECT_EQ(steps.back(), "view controller destroy");
    EXPECT_EQ(log.handleFaults(), std::vector<std::string>{});
}

TEST(Program, AFailedStartEndsWithOneSaysWhyAndShowsNothing)
{
    for (const wchar_t *failing : {L"view", L"engine"}) {
        StandInLog log;
        ScopedVariable fail(stand_in::failVariable, failing);
        Program program(L"");
        ASSERT_TRUE(program.started());
        EXPECT_EQ(program.exitCode(), 1);
        // The program has ended at this point, so reading its errors cannot block on an open pipe.
        EXPECT_NE(program.errors().find("Failed to create view controller."), std::string::npos);
        EXPECT_TRUE(log.linesStartingWith({"registrar", "next frame", "frame drawn"}).empty());
    }
}

TEST(Program, HandsTheEngineItsProjectAndTheArgumentsAsUtf8InTheirPlaces)
{
    StandInLog log;
    // The engine logs its properties before the view fails, so the program ends by itself with
    // everything this test needs in the log.
    ScopedVariable fail(stand_in::failVariable, L"view");
    // Greek, an empty argument, one with an unpaired surrogate, a quoted space and
    // characters beyond the basic plane.
    Program program(L"\u03a0\u03b1\u03c1\u03b1\u03b3\u03b3\u03b5\u03bb\u03af\u03b1 \"\" x\xd800y \"a b\" "
                    L"\u00f1\u20ac\U0001d11e");
    EXPECT_EQ(program.exitCode(), 1);
    // The argument with the unpaired surrogate has no UTF-8 form and arrives empty, but it keeps
    // its place: five arguments go in and five come out, with "a b" still fourth. The program's
    // own name is not among them.
    EXPECT_EQ(log.linesStartingWith({"engine create", "argument"}),
              (std::vector<std::string>{
                  "engine create assets=data\\app_assets icu=data\\icudtl.dat app=data\\app.so entry=\"\" arguments=5",
                  "argument \"\u03a0\u03b1\u03c1\u03b1\u03b3\u03b3\u03b5\u03bb\u03af\u03b1\"", "argument \"\"",
                  "argument \"\"", "argument \"a b\"", "argument \"\u00f1\u20ac\U0001d11e\""}));
}

// The running copy's lock, where the application keeps its store.
std::wstring lockFile()
{
    wchar_t *roaming = nullptr;
    SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &roaming);
    const std::wstring path = std::wstring(roaming ? roaming : L"") + L"\\Brevanto\\running.lock";
    // The system allocates the path, and the caller must free it even when the call failed; null
    // is accepted.
    CoTaskMemFree(roaming);
    return path;
}

bool exists(const std::wstring &path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Frames are not held here, so the first copy shows its window without a command from the probe.
TEST(Program, ASecondStartBringsTheRunningCopyForwardAndEndsWithoutAWindowOfItsOwn)
{
    StandInLog log;
    Program first(L"");
    const HWND window = first.waitForWindow();
    ASSERT_TRUE(window);
    // The window has to be shown first: if the first frame came after the minimising, it could
    // change the state under test.
    ASSERT_TRUE(probe::waitUntil([window] { return IsWindowVisible(window) != FALSE; }));
    EXPECT_TRUE(exists(lockFile())) << "the running copy holds no lock";
    ShowWindow(window, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(window));

    // Both copies inherit the same log, so an engine started by this one would add lines to those
    // of the first.
    Program second(L"\u03a0\u03b1\u03c1\u03b1\u03b3\u03b3\u03b5\u03bb\u03af\u03b1");
    // Waits until the second copy has ended, so whatever it does to the first window has been
    // requested before the next check.
    EXPECT_EQ(second.exitCode(), 0) << second.errors();
    EXPECT_FALSE(IsIconic(window)) << "the running copy's window did not come forward";
    // The window's placement asks for its monitor's DPI first: once, by the first copy.
    EXPECT_EQ(log.linesStartingWith({"monitor dpi", "engine create"}).size(), 2u);

    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(first.exitCode(), 0);
    // Checked after the exit code, because the lock may exist for as long as the process runs.
    EXPECT_FALSE(exists(lockFile())) << "the lock outlived its copy";
}

}  // namespace
