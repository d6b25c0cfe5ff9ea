#include "platform/device_kind.h"

#include <QtGlobal>

namespace platform {

bool isDesktop()
{
    if (qEnvironmentVariableIntValue("BREVANTO_MOBILE") == 1)
        return false;
// Qt defines Q_OS_LINUX on Android too.
#if (defined(Q_OS_WIN) || defined(Q_OS_LINUX) || defined(Q_OS_MACOS)) && !defined(Q_OS_ANDROID)
    return true;
#else
    return false;
#endif
}

}  // namespace platform
