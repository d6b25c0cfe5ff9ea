#pragma once

#include <QString>

#include <optional>

namespace platform {

// The folders the program keeps its files in, from the system's standard
// locations (never from a path pieced together out of environment variables).
// Each is absolute; none when the system has no such folder.

// The application-support folder, created when missing; none when it cannot be.
std::optional<QString> appSupportDir();
std::optional<QString> documentsDir();
// The user's Desktop; none also when the folder does not exist.
std::optional<QString> desktopDir();
std::optional<QString> tempDir();

// Stand-ins for the system's folders, for tests; a field of none is a system
// without that folder.
struct Folders {
    std::optional<QString> appSupport;
    std::optional<QString> documents;
    std::optional<QString> temp;
    std::optional<QString> desktop = std::nullopt;
};

// Replaces the system's folders until called again with none.
void overrideFolders(std::optional<Folders> folders);

}  // namespace platform
