#pragma once

#include <QString>

#include <optional>

namespace mail {

// A raw header value as one line: folding line breaks removed, stripped.
QString unfoldHeader(const QString &raw);

// One parameter of a structured header value ("filename" of a disposition),
// decoded; RFC 2231 continuations and charsets joined. name is in lower case.
// None when the value or the parameter is absent.
std::optional<QString> headerParam(const std::optional<QString> &value, const QString &name);

struct Mailbox {
    QString name;
    QString address;
};

// The first mailbox of an address-list header value; its display name decoded.
Mailbox firstMailbox(const QString &raw);

}  // namespace mail
