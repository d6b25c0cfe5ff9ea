#pragma once

#include "engine/fuzzy_score.h"
#include "engine/xlsx_reader.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>

namespace engine {

// One customer as stored with orders and learned senders: {"code", "name"}.
struct Customer {
    QString code;
    QString name;

    nlohmann::ordered_json toJson() const;
    bool operator==(const Customer &) const = default;
};

size_t qHash(const Customer &customer, size_t seed = 0) noexcept;

// The customers of the ERP customers export with the indexes that customer
// detection reads. Never changes once built, so threads share one object.
class Customers {
public:
    // Throws FormatError when the code or name column is missing.
    static std::shared_ptr<const Customers> fromSheet(const Sheet &sheet);

    // In file order, repeated codes kept.
    const QList<Customer> &list() const { return m_list; }
    // Lower-case e-mail address → customer (a later row wins).
    const QHash<QString, Customer> &byEmail() const { return m_byEmail; }
    // 9-digit VAT number → customer (a later row wins).
    const QHash<QString, Customer> &byAfm() const { return m_byAfm; }
    // Customer code → 9-digit VAT number.
    const QHash<QString, QString> &afmByCode() const { return m_afmByCode; }
    // norm of every name, index for index with list().
    const Choices &names() const { return m_names; }
    // The mail domains under which the list holds customers of two or more
    // codes: an internet provider's mail that small shops write from, not one
    // company's own.
    const QSet<QString> &multiCustomerDomains() const { return m_multiCustomerDomains; }

private:
    Customers() = default;

    QList<Customer> m_list;
    QHash<QString, Customer> m_byEmail;
    QHash<QString, Customer> m_byAfm;
    QHash<QString, QString> m_afmByCode;
    Choices m_names;
    QSet<QString> m_multiCustomerDomains;
};

}  // namespace engine
