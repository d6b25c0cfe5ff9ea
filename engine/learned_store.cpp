/*
 * Keeps item codes by scope and line, and customers by sender key, and answers look-ups from both.
 * Codes are found exactly by norm key or loosely by learnKey, the latter through tables that
 * keyCodes builds per scope and discards once the revision has moved. Customers are found by full
 * address first and by company domain second. Remembering and looking up pass the same domain
 * tests, so a change of those settings also hides entries stored earlier.
 */
#include "engine/learned_store.h"

#include "engine/learned_store_domains_p.h"
#include "engine/line_words_p.h"
#include "engine/quantity_expressions_p.h"
#include "engine/text_keys.h"
#include "engine/text_keys_p.h"
#include "engine/white_space.h"

namespace engine {

Store::Store(Learned learned, Senders senders, QStringList shared)
    : m_learned(std::move(learned))
    , m_senders(std::move(senders))
    , m_shared(std::move(shared))
{}

std::optional<QString> Store::learnedCode(const QString &scope, const QString &key) const
{
    // Only an empty scope means everyone's: a named scope that lacks the line gives none, and the
    // general code has to be asked for separately.
    const Lines *lines = m_learned.find(scope.isEmpty() ? everyoneScope : scope);
    const QString *code = lines ? lines->find(key) : nullptr;
    return code ? std::optional(*code) : std::nullopt;
}

void Store::learn(const QString &scope, const QString &key, const QString &code)
{
    if (key.isEmpty())
        return;
    // Everyone's entry takes the latest code whichever scope taught it, while the entries of other
    // scopes stay as they were.
    m_learned[everyoneScope].insert(key, code);
    if (!scope.isEmpty())
        m_learned[scope].insert(key, code);
    ++m_revision;
}

QSet<QString> Store::sharedDomains() const
{
    QSet<QString> domains;
    for (const QString &entry : m_shared) {
        QString domain = trimmed(entry).toLower();
        qsizetype at = 0;
        while (at < domain.size() && domain[at] == u'@')
            ++at;
        domain.remove(0, at);
        if (!domain.isEmpty())
            domains.insert(domain);
    }
    return domains;
}

bool Store::isShared(QStringView address) const
{
    const QString key = senderKey(address);
    // Without an "@" lastIndexOf gives -1 and mid starts at 0, so a bare domain is tested as a
    // whole.
    return sharedDomains().contains(key.mid(key.lastIndexOf(u'@') + 1));
}

void Store::useCustomerList(const Customers *customers)
{
    m_addressOnlyDomains = customers ? customers->multiCustomerDomains() : QSet<QString>();
}

QString Store::companyDomainOf(const QString &key) const
{
    const QString domain = companyDomain(key);
    return m_addressOnlyDomains.contains(domain) ? QString() : domain;
}

void Store::rememberCustomer(QStringView address, const Customer &customer)
{
    const QString key = senderKey(address);
    if (key.isEmpty() || customer.name.isEmpty() || isShared(key))
        return;
    m_senders.insert(key, customer);
    if (const QString domain = companyDomainOf(key); !domain.isEmpty())
        m_senders.insert(u'@' + domain, customer);
}

std::optional<Customer> Store::customerFor(QStringView address) const
{
    if (std::optional<Customer> customer = customerForAddress(address))
        return customer;
    return customerForDomain(address);
}

std::optional<Customer> Store::customerForAddress(QStringView address) const
{
    const QString key = senderKey(address);
    if (key.isEmpty() || isShared(key))
        return std::nullopt;
    const Customer *customer = m_senders.find(key);
    return customer ? std::optional(*customer) : std::nullopt;
}

// A domain learned before its customers were listed gives way once they are.
std::optional<Customer> Store::customerForDomain(QStringView address) const
{
    const QString key = senderKey(address);
    if (key.isEmpty() || isShared(key))
        return std::nullopt;
    const QString domain = companyDomainOf(key);
    const Customer *customer = domain.isEmpty() ? nullptr : m_senders.find(u'@' + domain);
    return customer ? std::optional(*customer) : std::nullopt;
}

// The reference points into the cache and holds only until the cache next changes, so read it
// before another look-up.
const Store::KeyCodes &Store::keyCodes(const QString &scope) const
{
    if (m_keyCache.revision != m_revision)
        m_keyCache = KeyCache{m_revision, {}};
    if (const auto cached = m_keyCache.byScope.constFind(scope); cached != m_keyCache.byScope.cend())
        return *cached;
    KeyCodes codes;
    if (const Lines *lines = m_learned.find(scope)) {
        for (const auto &[line, code] : *lines) {
            const QString key = learnKey(line);
            if (key.isEmpty())
                continue;
            // Lines with codes A and B under one key leave none, and a third line with A keeps it
            // none, because an empty optional differs from every code.
            const auto known = codes.constFind(key);
            if (known == codes.cend())
                codes.insert(key, code);
            else if (*known != code)
                codes.insert(key, std::nullopt);
        }
    }
    return *m_keyCache.byScope.insert(scope, codes);
}

QString learnKey(QStringView line)
{
    QStringList kept;
    qsizetype length = 0;
    // A word of digits alone is a quantity token as well.
    for (const QString &word : words(norm(line))) {
        if (isQuantityWord(word) || stopWords().contains(word))
            continue;
        kept.append(word);
        length += _rlen(word);
    }
    // The joining blanks are not counted: words of 2 and 1 code points make 3 and give no key,
    // words of 2 and 2 make 4 and do.
    return length < 4 ? QString() : kept.join(u' ');
}

std::optional<QString> Store::learnedCodeByLearnKey(const QString &scope, const QString &key) const
{
    if (key.isEmpty() || scope.isEmpty())
        return std::nullopt;
    return keyCodes(scope).value(key);
}

}  // namespace engine
