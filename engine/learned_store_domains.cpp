/*
 * Turns a sender address into the forms it is compared by: senderKey first, then companyDomain on
 * that key, which needs lower case because the public domains are matched exactly.
 */
#include "engine/learned_store_domains_p.h"

#include "engine/white_space.h"

namespace engine {

const QSet<QString> &publicMailDomains()
{
    static const QSet<QString> domains{
        QStringLiteral("gmail.com"),      QStringLiteral("googlemail.com"), QStringLiteral("yahoo.com"),
        QStringLiteral("yahoo.gr"),       QStringLiteral("ymail.com"),      QStringLiteral("hotmail.com"),
        QStringLiteral("hotmail.gr"),     QStringLiteral("outlook.com"),    QStringLiteral("live.com"),
        QStringLiteral("msn.com"),        QStringLiteral("icloud.com"),     QStringLiteral("aol.com"),
        QStringLiteral("outlook.com.gr"), QStringLiteral("gmx.com"),        QStringLiteral("otenet.gr"),
    };
    return domains;
}

QString senderKey(QStringView address)
{
    return trimmed(address).toLower();
}

QString companyDomain(const QString &key)
{
    const qsizetype at = key.lastIndexOf(u'@');
    if (at < 0)
        return {};
    // A key ending in "@" gives an empty domain, returned as it is. Only whole domains match, so a
    // subdomain of a listed service counts as a company's.
    const QString domain = key.mid(at + 1);
    return publicMailDomains().contains(domain) ? QString() : domain;
}

}  // namespace engine
