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
// A name without an address ("From: Μαρία") is a name, and an address that is
// none ("<>", "<maria>") is left empty: nothing may be learned from it.
Mailbox firstMailbox(const QString &raw);

// Whether the text can be a sender's address: a local part, "@" and a domain,
// without white space.
bool isMailAddress(QStringView text);

}  // namespace mail
