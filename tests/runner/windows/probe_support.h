#pragma once

// What the probe's tests share: the stand-in's log, environment variables for
// the programs it starts, the program itself and its window.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace probe {

// The class the runner registers, as the application looks for it.
inline constexpr wchar_t runnerWindowClass[] = L"APP_RUNNER_WIN32_WINDOW";

// Sets a variable of this process (and of the programs it starts) for the scope.
class ScopedVariable {
public:
    ScopedVariable(const wchar_t *name, const std::wstring &value);
    ~ScopedVariable();

    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
    std::wstring m_name;
};

// A fresh file for the stand-in host and plug-ins to log into, named to them
// through the environment for the scope.
class StandInLog {
public:
    StandInLog();
    ~StandInLog();

    std::vector<std::string> lines() const;
    bool contains(const std::string &line) const;
    // The lines that begin with one of the prefixes, in their order.
    std::vector<std::string> linesStartingWith(const std::vector<std::string> &prefixes) const;
    // What the stand-in was handed that is not a real window or monitor handle.
    std::vector<std::string> handleFaults() const { return linesStartingWith({"not a "}); }

private:
    std::wstring m_path;
    ScopedVariable m_variable;
};

// Runs the thread's messages until the condition holds; false after the time limit.
bool waitUntil(const std::function<bool()> &condition, DWORD milliseconds = 20000);

// The window of the runner's class that the thread (0: this process's) owns.
HWND runnerWindowOf(DWORD processId, DWORD threadId = 0);

std::wstring className(HWND window);
std::wstring windowText(HWND window);
// The folder of the probe, where the program and its libraries lie too.
std::wstring programFolder();

// Brevanto.exe started with the arguments after its name, as written on a command
// line; its standard error stream is kept. One that still runs at the end is
// ended, and gone, before the next test starts one.
class Program {
public:
    explicit Program(const std::wstring &arguments);
    ~Program();

    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    bool started() const { return m_process.hProcess != nullptr; }
    HWND waitForWindow() const;
    // -1 when it has not ended in time (it is then ended).
    int exitCode();
    std::string errors();

private:
    PROCESS_INFORMATION m_process{};
    HANDLE m_errors = nullptr;
};

}  // namespace probe
