#include "engine/customer_detection.h"

#include "engine/expressions.h"
#include "engine/invisible_characters_p.h"
#include "engine/learned_store_domains_p.h"
#include "engine/order_number_p.h"
#include "engine/text_keys.h"
#include "engine/white_space.h"

#include <QRegularExpression>

namespace engine {

namespace {

// A fuzzy match below this is no guess at all.
constexpr double fuzzyCustomerScore = 88;
// VAT numbers are looked for in this many UTF-16 units of the body.
constexpr qsizetype vatSearchLength = 20000;
// Shorter texts (blanks not counted) match too many names by chance.
constexpr qsizetype shortestFuzzyText = 4;

// A 9-digit VAT number that is not part of a longer number.
const QRegularExpression &_afm()
{
    static const QRegularExpression expression = re(QStringLiteral(R"((?<!\d)(\d{9})(?!\d))"));
    return expression;
}

// The customer rows of our own order workbook, read as text with its cells
// joined by " | ". Line by line: a line starts after any of the line breaks
// that "." excludes, and the greedy "(.+)" ends at the line's end by itself.
const QRegularExpression &_bvCustomer()
{
    static const QRegularExpression expression =
        compileDirect(QStringLiteral(R"((?:^|(?<=[\n\r\x{2028}\x{2029}]))Κωδικός πελάτη \| (.+))"));
    return expression;
}

const QRegularExpression &_bvName()
{
    static const QRegularExpression expression =
        compileDirect(QStringLiteral(R"((?:^|(?<=[\n\r\x{2028}\x{2029}]))Πελάτης \| (.+))"));
    return expression;
}

std::optional<Customer> ownWorkbookCustomer(QStringView body, const Customers *customers)
{
    const QRegularExpressionMatch codeRow = _bvCustomer().match(body);
    if (!codeRow.hasMatch())
        return std::nullopt;
    const QString code = trimmed(codeRow.capturedView(1));
    if (customers) {
        for (const Customer &customer : customers->list()) {
            if (customer.code == code)
                return customer;
        }
    }
    const QRegularExpressionMatch nameRow = _bvName().match(body);
    return Customer{code, nameRow.hasMatch() ? trimmed(nameRow.capturedView(1)) : QString()};
}

std::optional<Customer> vatCustomer(const QString &subject, QStringView body, const Customers &customers)
{
    QString text = subject + u'\n';
    text += body.left(vatSearchLength);
    for (auto matches = _afm().globalMatch(text); matches.hasNext();) {
        const auto customer = customers.byAfm().constFind(matches.next().captured(1));
        if (customer != customers.byAfm().cend())
            return *customer;
    }
    return std::nullopt;
}

// The best customer name for the company label of the sender's domain, the
// display name (both only outside shared domains) and the subject; the first
// text wins a tie.
std::optional<Customer> fuzzyCustomer(const MailSender &mail, const QString &address, bool shared,
                                      const Customers &customers)
{
    QStringList texts;
    if (!shared) {
        const QString domain = companyDomain(address);
        if (!domain.isEmpty())
            texts.append(domain.left(domain.indexOf(u'.')).replace(u'-', u' '));
        texts.append(mail.name);
    }
    texts.append(mail.subject);
    std::optional<Match> best;
    for (const QString &text : texts) {
        const QString key = norm(text);
        if (key.size() - key.count(u' ') < shortestFuzzyText)
            continue;
        const QList<Match> hits = extract(key, customers.names(), 1);
        if (!hits.isEmpty() && (!best || hits.first().score > best->score))
            best = hits.first();
    }
    if (!best || best->score < fuzzyCustomerScore)
        return std::nullopt;
    return customers.list()[best->index];
}

}  // namespace

CustomerGuess findCustomer(const MailSender &mail, QStringView body, const Customers *customers, const Store &store)
{
    const QString address = senderKey(mail.email);
    const bool shared = store.isShared(address);
    if (const auto customer = ownWorkbookCustomer(body, customers))
        return {customer, true};
    if (const auto customer = store.customerForAddress(address))
        return {customer, true};
    // A shared address is no evidence, even when the list holds it.
    if (customers && !shared) {
        const auto known = customers->byEmail().constFind(address);
        if (known != customers->byEmail().cend())
            return {*known, true};
    }
    // After the addresses: a customer learned for the domain is never the one
    // of an address that the list gives to another customer.
    if (const auto customer = store.customerForDomain(address))
        return {customer, true};
    if (customers) {
        if (const auto customer = vatCustomer(mail.subject, body, *customers))
            return {customer, true};
        if (const auto customer = fuzzyCustomer(mail, address, shared, *customers))
            return {customer, false};
    }
    const QString name = trimmed(mail.name);
    if (shared || name.isEmpty())
        return {};
    return {Customer{QString(), name}, false};
}

QString findOrderNo(const QStringList &texts)
{
    for (const QString &text : texts) {
        const QRegularExpressionMatch match = _orderRe().match(plainUpper(withoutInvisible(text)));
        if (match.hasMatch())
            return match.captured(1);
    }
    return {};
}

}  // namespace engine
