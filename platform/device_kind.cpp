#include "platform/device_kind.h"

#include <QtGlobal>

namespace platform {

bool isDesktop()
{
    if (qEnvironmentVariableIntValue("BREVANTO_MOBILE") == 1)
        return false;
#if defined(Q_OS_WIN) || defined(Q_OS_LINUX) || defined(Q_OS_MACOS)
    return true;
#else
    return false;
#endif
}

}  // namespace platform
