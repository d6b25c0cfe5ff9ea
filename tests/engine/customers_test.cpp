/*
 * Tests how a customer workbook becomes a list with lookups by address, VAT number and code, and
 * how Customer compares, hashes and turns into JSON. Rows are written to xlsx bytes and read back
 * before Customers::fromSheet sees them, so headers and cells take the same path as a real file.
 * The first row holds the headers that decide the columns. Rows without a code or a name are
 * dropped, and where rows share a key the later one takes the lookup.
 */
#include "engine/customers.h"
#include "engine/format_error.h"
#include "engine/xlsx_reader.h"

#include "tests/support/qt_printers.h"
#include "tests/support/xlsx_builder.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// The first row is the header row; rows may be shorter than it, and their missing cells count as
// empty.
std::shared_ptr<const Customers> customersOf(const QList<QStringList> &rows)
{
    return Customers::fromSheet(readXlsx(testsupport::xlsxFromRows(rows)));
}

// Keeps order and repeats, so a comparison also shows dropped or reordered rows.
QStringList codesOf(const QList<Customer> &customers)
{
    QStringList codes;
    for (const Customer &customer : customers)
        codes.append(customer.code);
    return codes;
}

}  // namespace

TEST(Customers, RowsAndIndexes)
{
    const auto customers = customersOf({
        {QStringLiteral("Κωδικός"), QStringLiteral("Επωνυμία"), QStringLiteral("Α.Φ.Μ."), QStringLiteral("E-mail"),
         QStringLiteral("Email 2")},
        {QStringLiteral(" C1 "), QStringLiteral(" Καφέ Ήλιος "), QStringLiteral("EL 123 456 789"),
         QStringLiteral("Info@Ilios.GR; orders@ilios.gr"), QStringLiteral("boss@ilios.gr")},
        {QStringLiteral("C2"), QStringLiteral("Μπαρ Θάλασσα"), QStringLiteral("12345678"),
         QStringLiteral("no address here")},
        {QStringLiteral("C3"), QStringLiteral("Ταβέρνα"), QStringLiteral("1234567890"),
         QStringLiteral("a@x.gr,b@y.gr \t c@z.gr")},
        {QStringLiteral(""), QStringLiteral("Χωρίς κωδικό"), QStringLiteral("111111111"),
         QStringLiteral("nocode@x.gr")},
        {QStringLiteral("C5"), QStringLiteral(""), QStringLiteral("222222222")},
        {QStringLiteral("C6"), QStringLiteral("Δεύτερος Ήλιος"), QStringLiteral("123-456-789"),
         QStringLiteral("info@ilios.gr")},
        {QStringLiteral("C1"), QStringLiteral("Καφέ Ήλιος (2)")},
    });
    // The row without a code and C5, which has no name, are gone, while the repeated C1 stays as
    // an entry of its own.
    EXPECT_EQ(codesOf(customers->list()), (QStringList{QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3"),
                                                       QStringLiteral("C6"), QStringLiteral("C1")}));
    EXPECT_EQ(customers->list()[0], (Customer{QStringLiteral("C1"), QStringLiteral("Καφέ Ήλιος")}));
    // The normalized names run parallel to the list, one for each entry in the same order: accents
    // and brackets go, letters become capitals, and "(2)" leaves 2.
    EXPECT_EQ(customers->names().texts(),
              (QStringList{QStringLiteral("ΚΑΦΕ ΗΛΙΟΣ"), QStringLiteral("ΜΠΑΡ ΘΑΛΑΣΣΑ"), QStringLiteral("ΤΑΒΕΡΝΑ"),
                           QStringLiteral("ΔΕΥΤΕΡΟΣ ΗΛΙΟΣ"), QStringLiteral("ΚΑΦΕ ΗΛΙΟΣ 2")}));

    QHash<QString, QString> emails;
    for (auto entry = customers->byEmail().begin(); entry != customers->byEmail().end(); ++entry)
        emails.insert(entry.key(), entry.value().code);
    EXPECT_EQ(emails, (QHash<QString, QString>{{QStringLiteral("info@ilios.gr"), QStringLiteral("C6")},
                                               {QStringLiteral("orders@ilios.gr"), QStringLiteral("C1")},
                                               {QStringLiteral("boss@ilios.gr"), QStringLiteral("C1")},
                                               {QStringLiteral("a@x.gr"), QStringLiteral("C3")},
                                               {QStringLiteral("b@y.gr"), QStringLiteral("C3")},
                                               {QStringLiteral("c@z.gr"), QStringLiteral("C3")}}));
    // Under ilios.gr the list names two customers; x.gr, y.gr and z.gr are one customer's each.
    EXPECT_EQ(customers->multiCustomerDomains(), QSet<QString>{QStringLiteral("ilios.gr")});

    // EL and spaces or dashes around nine digits; 8 and 10 digits are no VAT number.
    EXPECT_EQ(customers->byAfm().keys(), QStringList{QStringLiteral("123456789")});
    // C1 and C6 have the same VAT number. The lookup by number keeps the later one, while the
    // lookup by code below keeps both. The second C1 row has no VAT cell and does not erase the
    // number of the first.
    EXPECT_EQ(customers->byAfm().value(QStringLiteral("123456789")).code, QStringLiteral("C6"));
    EXPECT_EQ(customers->afmByCode(), (QHash<QString, QString>{{QStringLiteral("C1"), QStringLiteral("123456789")},
                                                               {QStringLiteral("C6"), QStringLiteral("123456789")}}));
}

TEST(Customers, ColumnsAreTheFirstHeadersHoldingTheirWords)
{
    const auto customers = customersOf({
        {QStringLiteral("ΑΦΜ Πελάτη"), QStringLiteral("Όνομα Υπευθύνου"), QStringLiteral("Επωνυμία"),
         QStringLiteral("Κωδικός Πελάτη"), QStringLiteral("Κωδικός 2")},
        {QStringLiteral("999999999"), QStringLiteral("Γιώργος"), QStringLiteral("Καφέ Ήλιος"), QStringLiteral("C1"),
         QStringLiteral("X")},
    });
    ASSERT_EQ(customers->list().size(), 1);
    // "Όνομα Υπευθύνου" stands left of "Επωνυμία" and both words can name the column, so the
    // leftmost wins and the name is Γιώργος. In the same way C1 comes from the first of two code
    // columns, not X from the second.
    EXPECT_EQ(customers->list()[0], (Customer{QStringLiteral("C1"), QStringLiteral("Γιώργος")}));
    EXPECT_EQ(customers->afmByCode().value(QStringLiteral("C1")), QStringLiteral("999999999"));
    // Without an e-mail column the file is still accepted; only code and name are required.
    EXPECT_TRUE(customers->byEmail().isEmpty());
}

TEST(Customers, AFileWithoutCodeOrNameIsRefused)
{
    // In turn: no name column, no code column since the Latin "Code" does not count, and no
    // headers at all.
    const QStringList refused[] = {
        {QStringLiteral("Κωδικός"), QStringLiteral("ΑΦΜ"), QStringLiteral("Email")},
        {QStringLiteral("Επωνυμία"), QStringLiteral("Code")},
        {},
    };
    for (const QStringList &headers : refused) {
        // An empty header list becomes a sheet with no rows, not a sheet with one empty row.
        const QByteArray bytes =
            testsupport::xlsxFromRows(headers.isEmpty() ? QList<QStringList>{} : QList<QStringList>{headers});
        // Caught by hand because the text shown to the user is checked too, not just the type of
        // the error.
        try {
            Customers::fromSheet(readXlsx(bytes));
            ADD_FAILURE() << "accepted";
        } catch (const FormatError &error) {
            EXPECT_EQ(error.message(),
                      QStringLiteral("Το αρχείο πελατών χρειάζεται στήλες «Κωδικός» και «Επωνυμία/Όνομα»."));
        }
    }
}

TEST(Customers, CustomerValue)
{
    const Customer customer{QStringLiteral("C1"), QStringLiteral("Καφέ «Ήλιος»")};
    EXPECT_EQ(customer.toJson().dump(), "{\"code\":\"C1\",\"name\":\"Καφέ «Ήλιος»\"}");
    EXPECT_NE(customer, (Customer{QStringLiteral("C1"), QStringLiteral("Καφέ")}));
    EXPECT_NE(customer, (Customer{QStringLiteral("C2"), customer.name}));
    // Equal values must hash alike for the second entry to merge with the first. The third shares
    // only the code and stays, which makes two.
    const QSet<Customer> set{customer, Customer{QStringLiteral("C1"), QStringLiteral("Καφέ «Ήλιος»")},
                             Customer{QStringLiteral("C1"), QStringLiteral("Καφέ")}};
    EXPECT_EQ(set.size(), 2);
}
