/*
 * Lets a test prepare an environment, start the runner in it and observe the result from outside.
 * A StandInLog creates a temporary file and names it in a variable that child processes inherit,
 * so logs and other ScopedVariables must exist before the program or window they are meant for.
 * Program starts the executable with its error stream on a pipe, and waitForWindow() finds its
 * window by polling runnerWindowOf() through waitUntil(). errors() reads until the writing end is
 * closed, so it belongs after exitCode().
 */
#include "probe_support.h"

#include "stand_in_protocol.h"

#include <filesystem>
#include <fstream>

namespace probe {

ScopedVariable::ScopedVariable(const wchar_t *name, const std::wstring &value) : m_name(name)
{
    SetEnvironmentVariableW(name, value.c_str());
}

// Removes the variable instead of restoring an earlier value, so two scopes for the same name must
// not be nested.
ScopedVariable::~ScopedVariable()
{
    SetEnvironmentVariableW(m_name.c_str(), nullptr);
}

namespace {

std::wstring freshLogPath()
{
    wchar_t folder[MAX_PATH];
    wchar_t path[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    // With 0 as the number, Windows picks an unused name and creates the empty file, so each log
    // starts without lines.
    GetTempFileNameW(folder, L"log", 0, path);
    return path;
}

}  // namespace

// The path is declared before the variable and so is ready when the variable is set to it.
StandInLog::StandInLog() : m_path(freshLogPath()), m_variable(stand_in::logVariable, m_path)
{}

StandInLog::~StandInLog()
{
    DeleteFileW(m_path.c_str());
}

// Reads the file anew on each call, so lines that another process has added since are seen. A file
// that cannot be opened gives no lines.
std::vector<std::string> StandInLog::lines() const
{
    std::ifstream file(std::filesystem::path(m_path), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

bool StandInLog::contains(const std::string &line) const
{
    for (const std::string &logged : lines())
        if (logged == line)
            return true;
    return false;
}

std::vector<std::string> StandInLog::linesStartingWith(const std::vector<std::string> &prefixes) const
{
    std::vector<std::string> matching;
    for (const std::string &line : lines())
        for (const std::string &prefix : prefixes)
            if (line.rfind(prefix, 0) == 0) {
                // One match is enough; without the break a line that fits two prefixes would be
                // listed twice.
                matching.push_back(line);
                break;
            }
    return matching;
}

// Tests the condition before the clock, so one that already holds succeeds even with a limit of 0.
// Messages are dispatched between tests, which keeps this thread's own windows working during the
// wait.
bool waitUntil(const std::function<bool()> &condition, DWORD milliseconds)
{
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    while (!condition()) {
        if (GetTickCount64() > deadline)
            return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(10);
    }
    return true;
}

namespace {

struct WindowSearch {
    DWORD processId;
    HWND found = nullptr;
};

// Returning FALSE stops the enumeration, so the first match wins.
BOOL CALLBACK matchRunnerWindow(HWND window, LPARAM lparam)
{
    auto *search = reinterpret_cast<WindowSearch *>(lparam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && className(window) == runnerWindowClass) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// Either enumeration checks the process as well as the class. The result is null when nothing
// matches.
HWND runnerWindowOf(DWORD processId, DWORD threadId)
{
    WindowSearch search{processId ? processId : GetCurrentProcessId()};
    if (threadId)
        EnumThreadWindows(threadId, matchRunnerWindow, reinterpret_cast<LPARAM>(&search));
    else
        EnumWindows(matchRunnerWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring className(HWND window)
{
    wchar_t name[256];
    const int length = GetClassNameW(window, name, 256);
    return std::wstring(name, length > 0 ? length : 0);
}

// For a window of another process this reads the stored title without sending it a message, so a
// busy program cannot block the probe. Text beyond 255 characters is cut.
std::wstring windowText(HWND window)
{
    wchar_t text[256];
    const int length = GetWindowTextW(window, text, 256);
    return std::wstring(text, length > 0 ? length : 0);
}

std::wstring programFolder()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    // The result has no trailing backslash, so callers add their own: C:\t\probe.exe gives C:\t.
    return folder.substr(0, folder.find_last_of(L'\\'));
}

Program::Program(const std::wstring &arguments)
{
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE errorsWritten = nullptr;
    if (!CreatePipe(&m_errors, &errorsWritten, &inheritable, 0))
        return;
    // The pipe was created with both ends inheritable; the child needs only the writing one.
    SetHandleInformation(m_errors, HANDLE_FLAG_INHERIT, 0);

    const std::wstring program = programFolder() + L"\\Brevanto.exe";
    // The program's path is quoted in case it has spaces. The string is not const because
    // CreateProcessW may write to the command line.
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = errorsWritten;
    // From a folder of its own: the program finds "data" beside itself, not here.
    wchar_t elsewhere[MAX_PATH];
    GetTempPathW(MAX_PATH, elsewhere);
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, elsewhere, &startup,
                        &m_process))
        m_process = {};
    // The child has its own copy of the writing end. If this one stayed open, errors() would never
    // see the end of the stream.
    CloseHandle(errorsWritten);
}

Program::~Program()
{
    if (m_process.hProcess) {
        if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(m_process.hProcess, 99);
            // Termination is asynchronous; waiting makes sure that the old copy's window and files
            // are released.
            WaitForSingleObject(m_process.hProcess, 20000);
        }
        CloseHandle(m_process.hProcess);
        CloseHandle(m_process.hThread);
    }
    if (m_errors)
        CloseHandle(m_errors);
}

// Also stops once the process has ended, so a failed start returns null at once and does not use
// up the time limit.
HWND Program::waitForWindow() const
{
    HWND window = nullptr;
    waitUntil([&] {
        window = runnerWindowOf(m_process.dwProcessId);
        return window != nullptr || WaitForSingleObject(m_process.hProcess, 0) != WAIT_TIMEOUT;
    });
    return window;
}

int Program::exitCode()
{
    if (WaitForSingleObject(m_process.hProcess, 20000) != WAIT_OBJECT_0) {
        TerminateProcess(m_process.hProcess, 99);
        return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(m_process.hProcess, &code);
    return static_cast<int>(code);
}

// ReadFile fails when the last writer closes the pipe, which ends the loop. What has been read is
// consumed, so a second call returns nothing.
std::string Program::errors()
{
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(m_errors, buffer, sizeof buffer, &read, nullptr) && read > 0)
        text.append(buffer, read);
    return text;
}

}  // namespace probe
