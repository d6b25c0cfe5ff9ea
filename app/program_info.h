#pragma once

#include <QString>

namespace app {

// The release, as the update check, the backup record and the problem report give it.
inline QString programVersion()
{
    return QStringLiteral("1.4.11");
}

// Where problem reports and account questions go.
inline QString supportEmail()
{
    return QStringLiteral("support@brevanto.gr");
}

}  // namespace app
