/*
 * Asks Qt for the running system unless an override is stored, in an atomic that threads may
 * share.
 */
#include "platform/system_kind.h"

#include <QOperatingSystemVersion>

#include <atomic>

namespace platform {

namespace {

// 0: the system's own answer, 1: not Windows, 2: Windows.
std::atomic<int> forcedSystem{0};

}  // namespace

bool onWindows()
{
    // Loaded once, so the test and the comparison see the same value.
    if (const int forced = forcedSystem.load(); forced != 0)
        return forced == 2;
    return QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows;
}

void overrideOnWindows(std::optional<bool> windows)
{
    forcedSystem.store(windows ? (*windows ? 2 : 1) : 0);
}

}  // namespace platform
