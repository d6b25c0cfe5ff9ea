#pragma once

#include "engine/customers.h"
#include "engine/learned_store_map.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace engine {

// The scope of the lines learned for everyone.
inline const QString everyoneScope = QStringLiteral("*");

// What the program has learned from the clerk: the item code chosen for a line,
// for everyone and per customer, and the customer behind a sender address or a
// company's mail domain. Domains that many customers share are never learned
// and never recognise anyone.
//
// Plain data owned by the central state. Every background analysis receives a
// copy: copying is cheap (every container is implicitly shared) and the copies
// are independent, each detaching on its own first change. One Store object is
// used by one thread at a time; give another thread a copy, never a reference.
class Store {
public:
    // norm of a source line → item code, in the order learned.
    using Lines = InsertionOrderedMap<QString, QString>;
    // Scope ("*" or a customer's name) → the lines learned in it.
    using Learned = InsertionOrderedMap<QString, Lines>;
    // Sender key (a lower-case address, or "@" + domain) → customer.
    using Senders = InsertionOrderedMap<QString, Customer>;

    Store() = default;
    explicit Store(Learned learned, Senders senders = {}, QStringList shared = {});

    const Learned &learned() const { return m_learned; }
    const Senders &senders() const { return m_senders; }
    // The shared mail domains as configured (blanks, capitals, "@" and all).
    const QStringList &shared() const { return m_shared; }
    void setShared(QStringList domains) { m_shared = std::move(domains); }

    // The code learned in the scope ("*" when the scope is empty) for the key,
    // which is norm of the line.
    std::optional<QString> learnedCode(const QString &scope, const QString &key) const;
    // The code learned in a customer's scope for a learnKey; none for an empty
    // key or scope (the everyone scope is not searched by key) and for a key
    // whose lines were taught different codes.
    std::optional<QString> learnedCodeByLearnKey(const QString &scope, const QString &key) const;
    // Learns the code for everyone and, when the scope is not empty, for the scope.
    // An empty key learns nothing.
    void learn(const QString &scope, const QString &key, const QString &code);

    // The configured domains trimmed, lower-cased, without leading "@"; entries
    // left empty are dropped, so no address is ever shared for lack of a domain.
    QSet<QString> sharedDomains() const;
    bool isShared(QStringView address) const;

    // The customer list of the senders: a domain under which it names
    // customers of two or more codes is an internet provider's, whose senders
    // are known by full address only, as those of the public web-mail
    // services are. None (no list) learns every company domain.
    void useCustomerList(const Customers *customers);

    // Remembers the customer for the address and, for a company domain, for the
    // whole domain. Nothing for an empty address or name or a shared domain.
    void rememberCustomer(QStringView address, const Customer &customer);
    // The customer remembered for the address, else for its company domain.
    std::optional<Customer> customerFor(QStringView address) const;
    // The two halves of customerFor.
    std::optional<Customer> customerForAddress(QStringView address) const;
    std::optional<Customer> customerForDomain(QStringView address) const;

private:
    // The domain of a sender key that names one company, else empty.
    QString companyDomainOf(const QString &key) const;

    // learnKey of a scope's lines → code; none where the lines disagree.
    using KeyCodes = QHash<QString, std::optional<QString>>;
    const KeyCodes &keyCodes(const QString &scope) const;

    Learned m_learned;
    Senders m_senders;
    QStringList m_shared;
    QSet<QString> m_addressOnlyDomains;
    // Bumped by every change of m_learned. Re-teaching a line with another code
    // changes no count, so the cache is checked against this, not against sizes.
    quint64 m_revision = 0;
    // The learn keys of the scopes looked up so far, built lazily and only for
    // those scopes. Copied with the Store and shared until either copy writes
    // (implicit sharing), so a background copy builds into its own object and
    // never touches what the UI thread reads.
    struct KeyCache {
        quint64 revision = 0;
        QHash<QString, KeyCodes> byScope;
    };
    mutable KeyCache m_keyCache;
};

// A looser key for learned lines: the norm words without quantities, units and
// stop words, in line order; empty when fewer than 4 code points remain.
QString learnKey(QStringView line);

}  // namespace engine
