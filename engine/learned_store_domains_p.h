#pragma once

#include <QSet>
#include <QString>

namespace engine {

// The big public web-mail services: many unrelated senders share each of them,
// so a sender there is known by full address only, never by domain.
const QSet<QString> &publicMailDomains();

// How a sender address is compared and remembered: trimmed, lower-cased.
QString senderKey(QStringView address);

// The domain of a sender key that names one company: the part after the last
// "@" when there is one, it is not empty and it is not a public web-mail
// domain; else the empty text.
QString companyDomain(const QString &key);

}  // namespace engine
