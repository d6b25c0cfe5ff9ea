/*
 * Appends a line to the log through a handle opened and closed on every call, and gives up
 * silently when the file can't be opened.
 */
#include "stand_in_log.h"

#include "stand_in_protocol.h"

namespace stand_in {

void log(const std::string &line)
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(logVariable, path, MAX_PATH);
    // Zero means unset or empty; MAX_PATH or more means the value did not fit.
    if (length == 0 || length >= MAX_PATH)
        return;
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const std::string text = line + '\n';
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

}  // namespace stand_in
