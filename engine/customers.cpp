/*
 * Reads the customers sheet into one list and the look-ups built over it. Column headers are found
 * by word, and a sheet without a code or name column is refused. Each row with both values joins
 * the list and, as far as its cells allow, the e-mail and VAT indexes. The name choices and the
 * domains of several customers are derived last, once all rows are in.
 */
#include "engine/customers.h"

#include "engine/catalog_columns_p.h"
#include "engine/expressions.h"
#include "engine/format_error.h"
#include "engine/text_keys.h"
#include "engine/white_space.h"

#include <QRegularExpression>

namespace engine {

namespace {

QStringList emailAddresses(QStringView cell)
{
    static const QRegularExpression separators = re(QStringLiteral(R"([;,\s]+)"));
    QStringList addresses;
    for (const QString &part : cell.toString().toLower().split(separators)) {
        if (part.contains(u'@'))
            addresses.append(part);
    }
    return addresses;
}

// Keeps ASCII digits only, so "EL 123456789" gives 123456789. The length is left to the caller to
// check.
QString vatDigits(QStringView cell)
{
    QString digits;
    for (const QChar c : cell) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    return digits;
}

// Remembers the first code met for each domain and reports the domain once a different code turns
// up. Several addresses of one code do not count, and the hash's iteration order does not affect
// the result.
QSet<QString> domainsOfSeveralCodes(const QHash<QString, Customer> &byEmail)
{
    QHash<QString, QString> codeOfDomain;
    QSet<QString> domains;
    for (auto entry = byEmail.cbegin(); entry != byEmail.cend(); ++entry) {
        const QString domain = entry.key().mid(entry.key().lastIndexOf(u'@') + 1);
        if (domain.isEmpty())
            continue;
        const auto known = codeOfDomain.constFind(domain);
        if (known == codeOfDomain.cend())
            codeOfDomain.insert(domain, entry->code);
        else if (*known != entry->code)
            domains.insert(domain);
    }
    return domains;
}

}  // namespace

nlohmann::ordered_json Customer::toJson() const
{
    return {{"code", code.toStdString()}, {"name", name.toStdString()}};
}

// Hashes the same two fields that operator== compares, so equal customers have equal hashes.
size_t qHash(const Customer &customer, size_t seed) noexcept
{
    return qHashMulti(seed, customer.code, customer.name);
}

std::shared_ptr<const Customers> Customers::fromSheet(const Sheet &sheet)
{
    const auto codeColumn = pickCol(sheet.columns, {{}, {QStringLiteral("ΚΩΔΙΚ")}});
    const auto nameColumn =
        pickCol(sheet.columns, {{}, {QStringLiteral("ΕΠΩΝΥΜ"), QStringLiteral("ΟΝΟΜΑ"), QStringLiteral("ΕΠΩΝΥΜΙΑ")}});
    const auto vatColumn = pickCol(sheet.columns, {{}, {QStringLiteral("ΑΦΜ"), QStringLiteral("Α Φ Μ")}});
    const QStringList emailColumns = headersWithWords(sheet.columns, {{}, {QStringLiteral("MAIL")}});
    if (!codeColumn || !nameColumn)
        throw FormatError(QStringLiteral("Το αρχείο πελατών χρειάζεται στήλες «Κωδικός» και «Επωνυμία/Όνομα»."));
    // The constructor is private, which rules out std::make_shared. The object is filled through
    // this non-const pointer and becomes const on return.
    std::shared_ptr<Customers> customers(new Customers);
    QStringList names;
    const qsizetype codeAt = sheet.at(codeColumn);
    const qsizetype nameAt = sheet.at(nameColumn);
    const qsizetype vatAt = sheet.at(vatColumn);
    QList<qsizetype> emailsAt;
    for (const QString &column : emailColumns)
        emailsAt.append(sheet.at(column));
    for (const QStringList &row : sheet.rows) {
        const Customer customer{trimmed(row[codeAt]), trimmed(row[nameAt])};
        if (customer.code.isEmpty() || customer.name.isEmpty())
            continue;
        customers->m_list.append(customer);
        // Appended right after the customer, so a match's index in the names is also its index in
        // the list. A row skipped above enters neither.
        names.append(norm(customer.name));
        for (const qsizetype emailAt : emailsAt) {
            for (const QString &address : emailAddresses(row[emailAt]))
                customers->m_byEmail.insert(address, customer);
        }
        // The VAT column is optional, and a negative position stands for its absence. A number
        // without exactly nine digits is ignored, but the customer stays in the list.
        if (vatAt >= 0) {
            const QString afm = vatDigits(row[vatAt]);
            if (afm.size() == 9) {
                customers->m_byAfm.insert(afm, customer);
                customers->m_afmByCode.insert(customer.code, afm);
            }
        }
    }
    customers->m_names = Choices(names);
    customers->m_multiCustomerDomains = domainsOfSeveralCodes(customers->m_byEmail);
    return customers;
}

}  // namespace engine
