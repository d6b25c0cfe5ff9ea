// The Windows program: gives its output a console where there is one to use,
// enters the COM apartment the engine and the plug-ins expect, opens the main
// window with the application from the folder "data" beside the program, and runs
// the message loop until the window is closed. A second start brings the running
// copy's window forward and ends.
#include "host_api/host_api.h"
#include "runner/command_line_p.h"
#include "runner/engine_project_p.h"
#include "runner/running_copy_p.h"
#include "runner/win32/main_window_p.h"
#include "runner/win32/single_copy_p.h"

#include <windows.h>

#include <io.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <ios>
#include <string>
#include <vector>

namespace {

// Only under a debugger without a console: the program is a GUI program, so a
// double-click gives it none, and its output would go nowhere.
void AttachOrCreateConsole()
{
    if (!AllocConsole())
        return;
    if (!std::freopen("CONOUT$", "w", stdout))
        _dup2(_fileno(stdout), 1);
    if (!std::freopen("CONOUT$", "w", stderr))
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    UiHostResyncOutputStreams();
}

// Read again from the system: the command line wWinMain gets has no program name
// and is split by no rule.
std::vector<std::string> CommandLineArguments()
{
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> converted = runner::ArgumentsAfterProgramName(count, arguments);
    if (arguments)
        LocalFree(arguments);
    return converted;
}

std::wstring Utf16(const char *text)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring converted(length > 0 ? length - 1 : 0, L'\0');
    if (length > 1)
        MultiByteToWideChar(CP_UTF8, 0, text, -1, converted.data(), length);
    return converted;
}

}  // namespace

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t *, int)
{
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        AttachOrCreateConsole();
    // Held until the process ends; the application takes no arguments, so a later
    // start hands none over.
    runner::SingleCopy copy;
    switch (copy.claim()) {
    case runner::SingleCopy::Claim::first:
        break;
    case runner::SingleCopy::Claim::handedOver:
        return 0;
    case runner::SingleCopy::Claim::busy:
        std::fprintf(stderr, "%s\n", runner::copyBusyError);
        MessageBoxW(nullptr, Utf16(runner::copyBusyNotice).c_str(), L"Brevanto", MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    runner::EngineProject project = runner::projectForDataFolder();
    project.entryArguments = CommandLineArguments();
    int result = 1;
    {
        runner::MainWindow window(std::move(project));
        if (window.Create(L"Brevanto", POINT{60, 40}, SIZE{1440, 900})) {
            window.SetQuitOnClose(true);
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            CoUninitialize();
            result = 0;
        }
    }
    return result;
}
