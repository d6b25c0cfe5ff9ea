#pragma once

#include "base/maker_contact.h"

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
    return base::supportEmail();
}

// The application id the program signs in to Microsoft 365 with, registered
// for the build; empty in builds without one.
inline QString msClientId()
{
    return QStringLiteral(BREVANTO_MS_CLIENT_ID);
}

}  // namespace app
