#pragma once

namespace platform {

// True on desktop operating systems (Windows, Linux, macOS). The phone and tablet
// layouts appear when it is false; tests and development force that with the
// environment variable BREVANTO_MOBILE=1.
bool isDesktop();

}  // namespace platform
