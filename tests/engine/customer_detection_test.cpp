#include "engine/customer_detection.h"
#include "engine/fuzzy_score.h"
#include "engine/xlsx_reader.h"

#include "tests/support/qt_printers.h"
#include "tests/support/xlsx_builder.h"

#include <gtest/gtest.h>
#include <ostream>

namespace engine {

void PrintTo(const CustomerGuess &guess, std::ostream *out)
{
    if (guess.customer)
        *out << '{' << guess.customer->code.toStdString() << ", " << guess.customer->name.toStdString() << '}';
    else
        *out << "{none}";
    *out << (guess.sure ? " sure" : " not sure");
}

}  // namespace engine

using namespace engine;

namespace {

const Customer nikos{u"C1"_qs, u"Κάβα Νίκος"_qs};
const Customer ilios{u"C2"_qs, u"Kafe Ilios ΟΕ"_qs};
const Customer thalassa{u"C3"_qs, u"Μπαρ Θάλασσα"_qs};
// Names whose norm forms score exactly 88 and 87.8 against the subjects below.
const Customer at88{u"C4"_qs, u"ΑΒΓΔΕΖΗΘΙΚΛΜ"_qs};
const Customer below88{u"C5"_qs, u"ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥ"_qs};
const QString subjectAt88 = u"ΑΒΓΔΕΖΗΘΙΚΛΞΟ"_qs;
const QString subjectBelow88 = u"ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΦΧΨ"_qs;

class CustomerDetection : public ::testing::Test {
protected:
    CustomerDetection()
        : customers(Customers::fromSheet(readXlsx(testsupport::xlsxFromRows({
            {u"Κωδικός"_qs, u"Επωνυμία"_qs, u"ΑΦΜ"_qs, u"E-mail"_qs},
            {nikos.code, nikos.name, u"123456789"_qs, u"nikos@kavanikos.gr"_qs},
            {ilios.code, ilios.name, u"987654321"_qs, u"ilios@gmail.com; orders@shop.gr"_qs},
            {thalassa.code, thalassa.name, u""_qs, u""_qs},
            {at88.code, at88.name},
            {below88.code, below88.name},
        }))))
        , store({}, {}, {u"shop.gr"_qs})
    {}

    CustomerGuess find(const MailSender &mail, const QString &body = {}) const
    {
        return findCustomer(mail, body, customers.get(), store);
    }

    std::shared_ptr<const Customers> customers;
    Store store;
};

}  // namespace

TEST_F(CustomerDetection, OwnWorkbookRowsNameTheCustomer)
{
    const QString listed = u"Παραγγελία\nΚωδικός πελάτη | C3 \nΠελάτης | Μπαρ Θάλασσα"_qs;
    EXPECT_EQ(find({.email = u"new@unknown.gr"_qs}, listed), (CustomerGuess{thalassa, true}));

    const QString unlisted = u"Πελάτης |  Ταβέρνα Άγνωστη \rΚωδικός πελάτη | 1234"_qs;
    const CustomerGuess expected{Customer{u"1234"_qs, u"Ταβέρνα Άγνωστη"_qs}, true};
    EXPECT_EQ(find({}, unlisted), expected);
    EXPECT_EQ(findCustomer({}, unlisted, nullptr, store), expected);
    EXPECT_EQ(findCustomer({}, u"x\u2028Κωδικός πελάτη | 77"_qs, nullptr, store),
              (CustomerGuess{Customer{u"77"_qs, {}}, true}));

    // The rows count only at the start of a line and beat a learned sender.
    store.rememberCustomer(u"nikos@kavanikos.gr", nikos);
    EXPECT_EQ(find({.email = u"nikos@kavanikos.gr"_qs}, u"Σημείωση: Κωδικός πελάτη | C3"_qs),
              (CustomerGuess{nikos, true}));
    EXPECT_EQ(find({.email = u"nikos@kavanikos.gr"_qs}, listed), (CustomerGuess{thalassa, true}));
}

TEST_F(CustomerDetection, LearnedSenderIsSureWithoutACustomerList)
{
    store.rememberCustomer(u"boss@thalassa.gr", thalassa);
    EXPECT_EQ(findCustomer({.email = u" Boss@Thalassa.GR"_qs}, {}, nullptr, store), (CustomerGuess{thalassa, true}));
    EXPECT_EQ(findCustomer({.email = u"bar@thalassa.gr"_qs}, {}, nullptr, store), (CustomerGuess{thalassa, true}));
    // The learned sender comes before the list's own address.
    store.rememberCustomer(u"nikos@kavanikos.gr", ilios);
    EXPECT_EQ(find({.email = u"nikos@kavanikos.gr"_qs}), (CustomerGuess{ilios, true}));
}

TEST_F(CustomerDetection, ListedAddressIsSure)
{
    EXPECT_EQ(find({.email = u"NIKOS@kavanikos.gr"_qs, .name = u"Κάποιος"_qs}), (CustomerGuess{nikos, true}));
    EXPECT_EQ(find({.email = u"ilios@gmail.com"_qs}), (CustomerGuess{ilios, true}));
}

TEST_F(CustomerDetection, VatNumberInSubjectOrBody)
{
    EXPECT_EQ(find({.subject = u"Παραγγελία ΑΦΜ 123456789"_qs}), (CustomerGuess{nikos, true}));
    EXPECT_EQ(find({}, u"Στοιχεία\nΑ.Φ.Μ.: 111111111, 987654321"_qs), (CustomerGuess{ilios, true}));
    EXPECT_EQ(find({.subject = u"Τιμολόγιο 1234567890"_qs}), CustomerGuess{});
    EXPECT_EQ(find({.subject = u"x9876543210"_qs}), CustomerGuess{});

    // Only the first 20000 characters of the body are searched.
    EXPECT_EQ(find({}, QString(19992, u'.') + u"123456789"_qs), CustomerGuess{});
    EXPECT_EQ(find({}, QString(19991, u'.') + u"123456789"_qs), (CustomerGuess{nikos, true}));
}

TEST_F(CustomerDetection, FuzzyNamesAreGuessesToConfirm)
{
    EXPECT_EQ(find({.email = u"info@kafe-ilios.gr"_qs}), (CustomerGuess{ilios, false}));
    EXPECT_EQ(find({.email = u"someone@gmail.com"_qs, .name = u"Κάβα του Νίκου"_qs, .subject = u"Μπαρ Θάλασσα"_qs}),
              (CustomerGuess{thalassa, false}));
    // The label of a public web-mail domain says nothing about the company.
    EXPECT_EQ(find({.email = u"kava.nikos@gmail.com"_qs}), CustomerGuess{});
    // Three letters are too few to compare.
    EXPECT_EQ(find({.subject = u"ΚΑΒ"_qs}), CustomerGuess{});
}

TEST_F(CustomerDetection, FuzzyThresholdIs88)
{
    ASSERT_EQ(tokenSetRatio(subjectAt88, at88.name), 88.0);
    ASSERT_LT(tokenSetRatio(subjectBelow88, below88.name), 88.0);
    ASSERT_GT(tokenSetRatio(subjectBelow88, below88.name), 87.7);
    EXPECT_EQ(find({.subject = subjectAt88}), (CustomerGuess{at88, false}));
    EXPECT_EQ(find({.subject = subjectBelow88}), CustomerGuess{});
}

TEST_F(CustomerDetection, SharedDomainNeverIdentifiesTheSender)
{
    // The list holds orders@shop.gr for Ilios and the display name is a customer's.
    const MailSender fromShop{.email = u"orders@shop.gr"_qs, .name = u"Kafe Ilios"_qs};
    EXPECT_EQ(find(fromShop), CustomerGuess{});
    EXPECT_EQ(find({.email = u"kafe-ilios@shop.gr"_qs}), CustomerGuess{});
    // Other evidence still counts.
    EXPECT_EQ(find({.email = fromShop.email, .name = fromShop.name, .subject = u"ΑΦΜ 123456789"_qs}),
              (CustomerGuess{nikos, true}));
    EXPECT_EQ(find({.email = fromShop.email, .name = fromShop.name, .subject = u"Μπαρ Θάλασσα"_qs}),
              (CustomerGuess{thalassa, false}));
}

TEST_F(CustomerDetection, OtherwiseANewCustomerNamedAfterTheSender)
{
    EXPECT_EQ(find({.email = u"maria@gmail.com"_qs, .name = u" Μαρία Π. "_qs}),
              (CustomerGuess{Customer{QString(), u"Μαρία Π."_qs}, false}));
    EXPECT_EQ(findCustomer({.name = u"Μαρία"_qs}, {}, nullptr, store),
              (CustomerGuess{Customer{QString(), u"Μαρία"_qs}, false}));
    EXPECT_EQ(find({.email = u"maria@gmail.com"_qs, .name = u"  "_qs}), CustomerGuess{});
    EXPECT_EQ(find({.email = u"maria@shop.gr"_qs, .name = u"Μαρία"_qs}), CustomerGuess{});
}

TEST(OrderNumber, WorkedExamples)
{
    const struct {
        const char16_t *text;
        const char16_t *number;
    } cases[] = {
        {u"Παραγγελία αρ. 4521", u"4521"},
        {u"PO: 12-77/B", u"12-77/B"},
        {u"Order No. 4521 / delivery", u"4521"},
        {u"παραγγελίας: 2024/15", u"2024/15"},
        {u"Order #A12", u""},
        {u"Παραγγελία 12", u""},
        {u"Ordine n. 88-1", u"88-1"},
        {u"Re: p.o. 9981", u""},
        {u"P O 5512", u"5512"},
        {u"ΠΑΡΑΓΓΕΛΙΑ\n\nΑριθμός 300", u"300"},
        // Invisible characters (direction mark, zero-width space, word joiner) are not there.
        {u"Order \u200E4521", u"4521"},
        {u"PO\u200B: 45\u00AD21", u"4521"},
        {u"Order\u2060 4521", u"4521"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(findOrderNo({QString::fromUtf16(c.text)}), QString::fromUtf16(c.number))
            << QString::fromUtf16(c.text).toStdString();
}

TEST(OrderNumber, FirstTextThatHoldsOneWins)
{
    EXPECT_EQ(findOrderNo({u"Παραγγελία"_qs, u"Order 555\nPO 666"_qs}), u"555"_qs);
    EXPECT_EQ(findOrderNo({u"PO 111"_qs, u"Order 555"_qs}), u"111"_qs);
    EXPECT_EQ(findOrderNo({}), QString());
}

TEST(OrderNumber, LongBlankRunsDoNotHideTheNumber)
{
    const QString blanks(5000, u' ');
    EXPECT_EQ(findOrderNo({u"ORDER"_qs + blanks + u"X\nPO 4521"_qs}), u"4521"_qs);
    EXPECT_EQ(findOrderNo({u"ORDER"_qs + blanks + u"NO."_qs + blanks + u":\n"_qs + blanks + u"4521"_qs}), u"4521"_qs);
}
