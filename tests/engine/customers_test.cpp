#include "engine/customers.h"
#include "engine/format_error.h"
#include "engine/xlsx_reader.h"

#include "tests/support/qt_printers.h"
#include "tests/support/xlsx_builder.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace engine;

namespace {

std::shared_ptr<const Customers> customersOf(const QList<QStringList> &rows)
{
    return Customers::fromSheet(readXlsx(testsupport::xlsxFromRows(rows)));
}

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
        {u"Κωδικός"_qs, u"Επωνυμία"_qs, u"Α.Φ.Μ."_qs, u"E-mail"_qs, u"Email 2"_qs},
        {u" C1 "_qs, u" Καφέ Ήλιος "_qs, u"EL 123 456 789"_qs, u"Info@Ilios.GR; orders@ilios.gr"_qs,
         u"boss@ilios.gr"_qs},
        {u"C2"_qs, u"Μπαρ Θάλασσα"_qs, u"12345678"_qs, u"no address here"_qs},
        {u"C3"_qs, u"Ταβέρνα"_qs, u"1234567890"_qs, u"a@x.gr,b@y.gr \t c@z.gr"_qs},
        {u""_qs, u"Χωρίς κωδικό"_qs, u"111111111"_qs, u"nocode@x.gr"_qs},
        {u"C5"_qs, u""_qs, u"222222222"_qs},
        {u"C6"_qs, u"Δεύτερος Ήλιος"_qs, u"123-456-789"_qs, u"info@ilios.gr"_qs},
        {u"C1"_qs, u"Καφέ Ήλιος (2)"_qs},
    });
    EXPECT_EQ(codesOf(customers->list()), (QStringList{u"C1"_qs, u"C2"_qs, u"C3"_qs, u"C6"_qs, u"C1"_qs}));
    EXPECT_EQ(customers->list()[0], (Customer{u"C1"_qs, u"Καφέ Ήλιος"_qs}));
    EXPECT_EQ(customers->names().texts(), (QStringList{u"ΚΑΦΕ ΗΛΙΟΣ"_qs, u"ΜΠΑΡ ΘΑΛΑΣΣΑ"_qs, u"ΤΑΒΕΡΝΑ"_qs,
                                                       u"ΔΕΥΤΕΡΟΣ ΗΛΙΟΣ"_qs, u"ΚΑΦΕ ΗΛΙΟΣ 2"_qs}));

    QHash<QString, QString> emails;
    for (auto entry = customers->byEmail().begin(); entry != customers->byEmail().end(); ++entry)
        emails.insert(entry.key(), entry.value().code);
    EXPECT_EQ(emails, (QHash<QString, QString>{{u"info@ilios.gr"_qs, u"C6"_qs},
                                               {u"orders@ilios.gr"_qs, u"C1"_qs},
                                               {u"boss@ilios.gr"_qs, u"C1"_qs},
                                               {u"a@x.gr"_qs, u"C3"_qs},
                                               {u"b@y.gr"_qs, u"C3"_qs},
                                               {u"c@z.gr"_qs, u"C3"_qs}}));

    // EL and spaces or dashes around nine digits; 8 and 10 digits are no VAT number.
    EXPECT_EQ(customers->byAfm().keys(), QStringList{u"123456789"_qs});
    EXPECT_EQ(customers->byAfm().value(u"123456789"_qs).code, u"C6"_qs);
    EXPECT_EQ(customers->afmByCode(),
              (QHash<QString, QString>{{u"C1"_qs, u"123456789"_qs}, {u"C6"_qs, u"123456789"_qs}}));
}

TEST(Customers, ColumnsAreTheFirstHeadersHoldingTheirWords)
{
    const auto customers = customersOf({
        {u"ΑΦΜ Πελάτη"_qs, u"Όνομα Υπευθύνου"_qs, u"Επωνυμία"_qs, u"Κωδικός Πελάτη"_qs, u"Κωδικός 2"_qs},
        {u"999999999"_qs, u"Γιώργος"_qs, u"Καφέ Ήλιος"_qs, u"C1"_qs, u"X"_qs},
    });
    ASSERT_EQ(customers->list().size(), 1);
    EXPECT_EQ(customers->list()[0], (Customer{u"C1"_qs, u"Γιώργος"_qs}));
    EXPECT_EQ(customers->afmByCode().value(u"C1"_qs), u"999999999"_qs);
    EXPECT_TRUE(customers->byEmail().isEmpty());
}

TEST(Customers, AFileWithoutCodeOrNameIsRefused)
{
    const QStringList refused[] = {
        {u"Κωδικός"_qs, u"ΑΦΜ"_qs, u"Email"_qs},
        {u"Επωνυμία"_qs, u"Code"_qs},
        {},
    };
    for (const QStringList &headers : refused) {
        const QByteArray bytes =
            testsupport::xlsxFromRows(headers.isEmpty() ? QList<QStringList>{} : QList<QStringList>{headers});
        try {
            Customers::fromSheet(readXlsx(bytes));
            ADD_FAILURE() << "accepted";
        } catch (const FormatError &error) {
            EXPECT_EQ(error.message(), u"Το αρχείο πελατών χρειάζεται στήλες «Κωδικός» και «Επωνυμία/Όνομα»."_qs);
        }
    }
}

TEST(Customers, CustomerValue)
{
    const Customer customer{u"C1"_qs, u"Καφέ «Ήλιος»"_qs};
    EXPECT_EQ(customer.toJson().dump(), "{\"code\":\"C1\",\"name\":\"Καφέ «Ήλιος»\"}");
    EXPECT_NE(customer, (Customer{u"C1"_qs, u"Καφέ"_qs}));
    EXPECT_NE(customer, (Customer{u"C2"_qs, customer.name}));
    const QSet<Customer> set{customer, Customer{u"C1"_qs, u"Καφέ «Ήλιος»"_qs}, Customer{u"C1"_qs, u"Καφέ"_qs}};
    EXPECT_EQ(set.size(), 2);
}
