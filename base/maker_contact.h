#pragma once

#include <QString>

namespace base {

// How the maker is reached, as the build sets it (the CMake cache values
// BREVANTO_SITE, BREVANTO_SUPPORT_EMAIL, BREVANTO_SUPPORT_PHONE and
// BREVANTO_VERSION_LINE_PHONE): the help texts, the about dialog, the settings'
// version line and the problem report all take them from here.
// The website as a host name only.
QString makerSite();
QString supportEmail();
// The support number as dialled inside Greece, and with +30 in front.
QString supportPhone();
QString supportPhoneInternational();
// The number the settings' version line offers; empty when the build names none.
QString versionLinePhone();

}  // namespace base
