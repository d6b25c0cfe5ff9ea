#pragma once

#include "engine/customers.h"
#include "engine/learned_store.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace engine {

// Whose order a message is. sure: the evidence names the customer; a fuzzy
// match or a name taken from the sender must be confirmed by the clerk. The
// default value is the answer when nothing names a customer.
struct CustomerGuess {
    std::optional<Customer> customer;
    bool sure = false;

    bool operator==(const CustomerGuess &) const = default;
};

// What customer detection reads of a message's header; absent fields are empty.
struct MailSender {
    QString email{};
    QString name{};
    QString subject{};
};

// The evidence, strongest first: the customer rows of our own order workbook
// in the body, the learned sender address, the customer list's addresses, the
// customer learned for the sender's domain, a VAT number in the subject or
// body, a fuzzy match of the company domain, display name and subject against
// the customer names, and finally a new customer named after the sender. A
// sender in a shared domain is never recognised by address, domain or name.
// body: the message's text lines joined with "\n"; customers: null when no
// customers file has been imported.
CustomerGuess findCustomer(const MailSender &mail, QStringView body, const Customers *customers, const Store &store);

// The customer's order number from the first text that holds one («Παραγγελία
// αρ. 4521», «PO: 12-77/B»), else empty. Each text is searched as a whole.
QString findOrderNo(const QStringList &texts);

}  // namespace engine
