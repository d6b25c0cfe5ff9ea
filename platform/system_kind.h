#pragma once

#include <optional>

namespace platform {

// Whether the program runs on Windows, decided at run time so that the code for
// each system is built everywhere and the Windows commands can be tested here.
bool onWindows();

// Replaces the answer of onWindows() until called again with none (tests).
void overrideOnWindows(std::optional<bool> windows);

}  // namespace platform
