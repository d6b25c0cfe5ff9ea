#include "engine/learned_store_domains_p.h"

#include "engine/white_space.h"

namespace engine {

const QSet<QString> &publicMailDomains()
{
    static const QSet<QString> domains{
        u"gmail.com"_qs,   u"googlemail.com"_qs, u"yahoo.com"_qs,      u"yahoo.gr"_qs, u"ymail.com"_qs,
        u"hotmail.com"_qs, u"hotmail.gr"_qs,     u"outlook.com"_qs,    u"live.com"_qs, u"msn.com"_qs,
        u"icloud.com"_qs,  u"aol.com"_qs,        u"outlook.com.gr"_qs, u"gmx.com"_qs,  u"otenet.gr"_qs,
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
    const QString domain = key.mid(at + 1);
    return publicMailDomains().contains(domain) ? QString() : domain;
}

}  // namespace engine
