#pragma once

namespace runner {

// Whether the toolkit will find a platform to run on (a display, or a platform
// such as offscreen). Asked before QApplication exists: Qt ends the process with
// an abort when no platform plug-in starts.
bool canStartToolkit();

}  // namespace runner
