#pragma once

#include "platform/json.h"

#include <QList>
#include <QSet>
#include <QString>

#include <utility>

namespace ai {

// Keeps the customers' personal data out of what goes to a cloud model: known
// names become stable pseudonyms ("Πελάτης 1"), which restore() turns back, and
// e-mail addresses, IBANs, VAT numbers, postal codes, street addresses and
// phone numbers are masked for good. Lives as long as its assistant; nothing
// is stored.
class Privacy {
public:
    static inline const QString customerKind = QStringLiteral("Πελάτης");
    static inline const QString senderKind = QStringLiteral("Αποστολέας");

    // The pseudonym of the trimmed name; a name seen before keeps its first
    // one, whatever the kind. An empty name gives the empty text.
    QString alias(const QString &name, const QString &kind);
    // Known names of 3 characters or more replaced wherever they stand, whatever
    // their case and accents, longest first; then the masks. A sender's display
    // name of one word is left out: it is as often a word of the language
    // ("Παραγγελίες", "Orders") as a name, and it keeps its pseudonym where a
    // tool names the sender. Named as a customer too, or asked for by its
    // pseudonym in a tool's argument, it is replaced.
    QString redact(const QString &text) const;
    // Every string value of a tool result redacted, before it becomes JSON text.
    platform::Json redactJson(const platform::Json &value) const;
    // Each pseudonym written exactly as given back as the name it was made for.
    QString restore(const QString &text) const;
    // restore() for a text argument of a tool call. A one-word sender's name
    // that comes back here was asked for by its pseudonym, and the tool may
    // echo it: from now on it is replaced wherever it stands.
    QString restoreArgument(const QString &text);

private:
    // restore(), collecting the names it brought back.
    QString restored(const QString &text, QSet<QString> *brought) const;

    // Real name and pseudonym, in the order the names were aliased.
    QList<std::pair<QString, QString>> m_names;
    // The names above that only a one-word sender display name brought in.
    QSet<QString> m_oneWordSenders;
    int m_counter = 0;
};

// The masks alone, in their order.
QString maskPersonalData(const QString &text);

}  // namespace ai
