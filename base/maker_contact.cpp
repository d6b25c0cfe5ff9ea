/*
 * Returns contact details fixed at build time; each macro must expand to a string literal, because
 * QStringLiteral accepts nothing else.
 */
#include "base/maker_contact.h"

namespace base {

QString makerSite()
{
    return QStringLiteral(BREVANTO_SITE);
}

QString supportEmail()
{
    return QStringLiteral(BREVANTO_SUPPORT_EMAIL);
}

QString supportPhone()
{
    return QStringLiteral(BREVANTO_SUPPORT_PHONE);
}

QString supportPhoneInternational()
{
    return QStringLiteral("+30 ") + supportPhone();
}

QString versionLinePhone()
{
    return QStringLiteral(BREVANTO_VERSION_LINE_PHONE);
}

}  // namespace base
