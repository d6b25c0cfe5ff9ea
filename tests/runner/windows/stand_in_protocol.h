#pragma once

// How the probe steers the stand-in engine host inside the program it starts:
// environment variables read when an engine is made, and a window message to the
// engine's view.
#include <windows.h>

namespace stand_in {

// The file every call of the host and of the plug-ins is appended to, one line each.
inline constexpr wchar_t logVariable[] = L"BREVANTO_STAND_IN_LOG";
// "engine" or "view": that part cannot be created.
inline constexpr wchar_t failVariable[] = L"BREVANTO_STAND_IN_FAIL";
// "held": no frame is drawn until the probe sends drawFrame.
inline constexpr wchar_t framesVariable[] = L"BREVANTO_STAND_IN_FRAMES";

// Sent to the view's window with one of the commands as wparam.
inline constexpr wchar_t commandMessageName[] = L"BrevantoStandInCommand";
enum Command : WPARAM {
    drawFrame = 1,
};

// A top-level message the engine claims, and what it answers.
inline constexpr UINT claimedMessage = WM_APP + 17;
inline constexpr LRESULT claimedResult = 4242;

}  // namespace stand_in
