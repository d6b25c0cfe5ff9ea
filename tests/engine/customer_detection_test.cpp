/*
 * Tests two searches: findCustomer, which names the customer behind a mail, and findOrderNo, which
 * takes an order number out of texts. The evidence for a customer is tried by rank: rows of the
 * order workbook in the body, a learned sender, a listed address, a VAT number, a similar name,
 * and last a new customer named after the sender. The fixture pairs a customer list read from a
 * real workbook with a Store that has one shared domain, while the provider test builds its own
 * list and stores to show how learned domains and listed addresses interact.
 */
#include "engine/customer_detection.h"
#include "engine/fuzzy_score.h"
#include "engine/xlsx_reader.h"

#include "tests/support/qt_printers.h"
#include "tests/support/xlsx_builder.h"

#include <gtest/gtest.h>
#include <ostream>

namespace engine {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of CustomerGuess; elsewhere a failed comparison would not use it.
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

const Customer nikos{QStringLiteral("C1"), QStringLiteral("Κάβα Νίκος")};
// Written in Latin letters so that the label of a web domain, kafe-ilios, can resemble it.
const Customer ilios{QStringLiteral("C2"), QStringLiteral("Kafe Ilios ΟΕ")};
const Customer thalassa{QStringLiteral("C3"), QStringLiteral("Μπαρ Θάλασσα")};
// Names whose norm forms score exactly 88 and 87.8 against the subjects below.
const Customer at88{QStringLiteral("C4"), QStringLiteral("ΑΒΓΔΕΖΗΘΙΚΛΜ")};
const Customer below88{QStringLiteral("C5"), QStringLiteral("ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥ")};
// Shares 11 letters in order with the 12-letter name of at88 and has 13 itself: 2 * 11 / 25 =
// 0.88.
const QString subjectAt88 = QStringLiteral("ΑΒΓΔΕΖΗΘΙΚΛΞΟ");
// Shares 18 letters in order with the 20-letter name of below88 and has 21 itself: 2 * 18 / 41 =
// 0.878. Against at88 it shares 12, 24 / 33, so neither name reaches 88.
const QString subjectBelow88 = QStringLiteral("ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΦΧΨ");

// Each test gets a fresh fixture, so what one test teaches the store does not reach the next.
class CustomerDetection : public ::testing::Test {
protected:
    // The list goes through the xlsx writer and reader, so the tests depend on header and cell
    // parsing too. Ilios has two addresses in one cell, and the last two rows stop before the VAT
    // column, which leaves those customers to be found by name alone. The store starts with no
    // learned senders and with shop.gr as the shared domain.
    CustomerDetection()
        : customers(Customers::fromSheet(readXlsx(testsupport::xlsxFromRows({
            {QStringLiteral("Κωδικός"), QStringLiteral("Επωνυμία"), QStringLiteral("ΑΦΜ"), QStringLiteral("E-mail")},
            {nikos.code, nikos.name, QStringLiteral("123456789"), QStringLiteral("nikos@kavanikos.gr")},
            {ilios.code, ilios.name, QStringLiteral("987654321"), QStringLiteral("ilios@gmail.com; orders@shop.gr")},
            {thalassa.code, thalassa.name, QStringLiteral(""), QStringLiteral("")},
            {at88.code, at88.name},
            {below88.code, below88.name},
        }))))
        , store({}, {}, {QStringLiteral("shop.gr")})
    {}

    // Reads the store as it stands at the call, so a test must teach it senders first.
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
    // The value after the bar is trimmed, so "C3 " still meets the listed code.
    const QString listed = QStringLiteral("Παραγγελία\nΚωδικός πελάτη | C3 \nΠελάτης | Μπαρ Θάλασσα");
    EXPECT_EQ(find({.email = QStringLiteral("new@unknown.gr")}, listed), (CustomerGuess{thalassa, true}));

    // The name may come before the code, and a lone carriage return ends a line. Code 1234 is not
    // in the list, so the guess is built from the two rows themselves and is still sure.
    const QString unlisted = QStringLiteral("Πελάτης |  Ταβέρνα Άγνωστη \rΚωδικός πελάτη | 1234");
    const CustomerGuess expected{Customer{QStringLiteral("1234"), QStringLiteral("Ταβέρνα Άγνωστη")}, true};
    EXPECT_EQ(find({}, unlisted), expected);
    // The rows need no customer list: a null one gives the same answer.
    EXPECT_EQ(findCustomer({}, unlisted, nullptr, store), expected);
    // U+2028 starts a new line as well, and a code without a name row leaves the name empty.
    EXPECT_EQ(findCustomer({}, QStringLiteral("x\u2028Κωδικός πελάτη | 77"), nullptr, store),
              (CustomerGuess{Customer{QStringLiteral("77"), {}}, true}));

    // The rows count only at the start of a line and beat a learned sender.
    store.rememberCustomer(u"nikos@kavanikos.gr", nikos);
    // Here the label follows other words on its line, so the learned sender decides; in the next
    // check the same sender loses to proper rows.
    EXPECT_EQ(find({.email = QStringLiteral("nikos@kavanikos.gr")}, QStringLiteral("Σημείωση: Κωδικός πελάτη | C3")),
              (CustomerGuess{nikos, true}));
    EXPECT_EQ(find({.email = QStringLiteral("nikos@kavanikos.gr")}, listed), (CustomerGuess{thalassa, true}));
}

TEST_F(CustomerDetection, LearnedSenderIsSureWithoutACustomerList)
{
    // Remembering one address also teaches its domain: boss@ is found despite the blank and the
    // capitals, and bar@, which was never taught, is found through thalassa.gr.
    store.rememberCustomer(u"boss@thalassa.gr", thalassa);
    EXPECT_EQ(findCustomer({.email = QStringLiteral(" Boss@Thalassa.GR")}, {}, nullptr, store),
              (CustomerGuess{thalassa, true}));
    EXPECT_EQ(findCustomer({.email = QStringLiteral("bar@thalassa.gr")}, {}, nullptr, store),
              (CustomerGuess{thalassa, true}));
    // The learned sender comes before the list's own address.
    store.rememberCustomer(u"nikos@kavanikos.gr", ilios);
    EXPECT_EQ(find({.email = QStringLiteral("nikos@kavanikos.gr")}), (CustomerGuess{ilios, true}));
}

TEST_F(CustomerDetection, ListedAddressIsSure)
{
    EXPECT_EQ(find({.email = QStringLiteral("NIKOS@kavanikos.gr"), .name = QStringLiteral("Κάποιος")}),
              (CustomerGuess{nikos, true}));
    // gmail.com is a public domain, yet a full address in the list still identifies its customer.
    EXPECT_EQ(find({.email = QStringLiteral("ilios@gmail.com")}), (CustomerGuess{ilios, true}));
}

TEST_F(CustomerDetection, VatNumberInSubjectOrBody)
{
    EXPECT_EQ(find({.subject = QStringLiteral("Παραγγελία ΑΦΜ 123456789")}), (CustomerGuess{nikos, true}));
    // 111111111 has nine digits but belongs to nobody in the list, so the search must go on to the
    // second number.
    EXPECT_EQ(find({}, QStringLiteral("Στοιχεία\nΑ.Φ.Μ.: 111111111, 987654321")), (CustomerGuess{ilios, true}));
    // The first nine of these ten digits are the VAT number of nikos, and those in the next check
    // are that of ilios. A longer run of digits must not match by a part of itself.
    EXPECT_EQ(find({.subject = QStringLiteral("Τιμολόγιο 1234567890")}), CustomerGuess{});
    EXPECT_EQ(find({.subject = QStringLiteral("x9876543210")}), CustomerGuess{});

    // Only the first 20000 characters of the body are searched.
    EXPECT_EQ(find({}, QString(19992, u'.') + QStringLiteral("123456789")), CustomerGuess{});
    EXPECT_EQ(find({}, QString(19991, u'.') + QStringLiteral("123456789")), (CustomerGuess{nikos, true}));
}

TEST_F(CustomerDetection, FuzzyNamesAreGuessesToConfirm)
{
    // The address is not listed; only the domain label resembles the name, so the guess is left
    // unsure.
    EXPECT_EQ(find({.email = QStringLiteral("info@kafe-ilios.gr")}), (CustomerGuess{ilios, false}));
    // The display name merely resembles that of nikos, while the subject spells out thalassa,
    // which is the one answered.
    EXPECT_EQ(find({.email = QStringLiteral("someone@gmail.com"),
                    .name = QStringLiteral("Κάβα του Νίκου"),
                    .subject = QStringLiteral("Μπαρ Θάλασσα")}),
              (CustomerGuess{thalassa, false}));
    // The label of a public web-mail domain says nothing about the company.
    EXPECT_EQ(find({.email = QStringLiteral("kava.nikos@gmail.com")}), CustomerGuess{});
    // Three letters are too few to compare.
    EXPECT_EQ(find({.subject = QStringLiteral("ΚΑΒ")}), CustomerGuess{});
}

TEST_F(CustomerDetection, FuzzyThresholdIs88)
{
    // These checks pin the scores the test rests on. If the scoring changes, the test stops here
    // instead of blaming the threshold.
    ASSERT_EQ(tokenSetRatio(subjectAt88, at88.name), 88.0);
    ASSERT_LT(tokenSetRatio(subjectBelow88, below88.name), 88.0);
    ASSERT_GT(tokenSetRatio(subjectBelow88, below88.name), 87.7);
    // The limit is inclusive: exactly 88 is a guess, 87.8 is none.
    EXPECT_EQ(find({.subject = subjectAt88}), (CustomerGuess{at88, false}));
    EXPECT_EQ(find({.subject = subjectBelow88}), CustomerGuess{});
}

TEST_F(CustomerDetection, SharedDomainNeverIdentifiesTheSender)
{
    // The list holds orders@shop.gr for Ilios and the display name is a customer's.
    const MailSender fromShop{.email = QStringLiteral("orders@shop.gr"), .name = QStringLiteral("Kafe Ilios")};
    // Listed address and display name both point to ilios, but with a shared domain neither
    // counts, nor does the part before the @ in the next check.
    EXPECT_EQ(find(fromShop), CustomerGuess{});
    EXPECT_EQ(find({.email = QStringLiteral("kafe-ilios@shop.gr")}), CustomerGuess{});
    // Other evidence still counts.
    EXPECT_EQ(find({.email = fromShop.email, .name = fromShop.name, .subject = QStringLiteral("ΑΦΜ 123456789")}),
              (CustomerGuess{nikos, true}));
    EXPECT_EQ(find({.email = fromShop.email, .name = fromShop.name, .subject = QStringLiteral("Μπαρ Θάλασσα")}),
              (CustomerGuess{thalassa, false}));
}

TEST_F(CustomerDetection, OtherwiseANewCustomerNamedAfterTheSender)
{
    // A new customer has an empty code and the trimmed display name, and is never sure here. A
    // blank name gives no guess at all, and neither does the name of a sender at the shared
    // domain.
    EXPECT_EQ(find({.email = QStringLiteral("maria@gmail.com"), .name = QStringLiteral(" Μαρία Π. ")}),
              (CustomerGuess{Customer{QString(), QStringLiteral("Μαρία Π.")}, false}));
    EXPECT_EQ(findCustomer({.name = QStringLiteral("Μαρία")}, {}, nullptr, store),
              (CustomerGuess{Customer{QString(), QStringLiteral("Μαρία")}, false}));
    EXPECT_EQ(find({.email = QStringLiteral("maria@gmail.com"), .name = QStringLiteral("  ")}), CustomerGuess{});
    EXPECT_EQ(find({.email = QStringLiteral("maria@shop.gr"), .name = QStringLiteral("Μαρία")}), CustomerGuess{});
}

// Small shops write from their internet provider's mail: one order from such a
// sender teaches its address, never the provider's domain, and a customer that
// an older store learned for the domain gives way to the listed addresses.
TEST(CustomerDetectionAtAProvider, EachListedAddressIsItsOwnCustomer)
{
    const Customer glaros{QStringLiteral("Π101"), QStringLiteral("ΚΑΦΕΤΕΡΙΑ ΓΛΑΡΟΣ")};
    const Customer ampeli{QStringLiteral("Π102"), QStringLiteral("ΤΑΒΕΡΝΑ ΑΜΠΕΛΙ")};
    const Customer meltemi{QStringLiteral("Π103"), QStringLiteral("ΜΠΑΡ ΜΕΛΤΕΜΙ")};
    const Customer kava{QStringLiteral("Π104"), QStringLiteral("ΚΑΒΑ ΠΑΡΑΔΕΙΓΜΑ")};
    const auto customers = Customers::fromSheet(readXlsx(testsupport::xlsxFromRows({
        {QStringLiteral("Κωδικός"), QStringLiteral("Επωνυμία"), QStringLiteral("E-mail")},
        {glaros.code, glaros.name, QStringLiteral("glaros.cafe@mail.gr; glaros.orders@mail.gr")},
        {ampeli.code, ampeli.name, QStringLiteral("ampeli.taverna@mail.gr")},
        {meltemi.code, meltemi.name, QStringLiteral("meltemi.bar@mail.gr")},
        {kava.code, kava.name, QStringLiteral("orders@kava-paradeigma.gr; boss@kava-paradeigma.gr")},
    })));
    // Takes the store as an argument because the same list is tried against several stores.
    const auto find = [&](const QString &email, const Store &store, const QString &name = {}) {
        return findCustomer({.email = email, .name = name}, {}, customers.get(), store);
    };
    const CustomerGuess unlisted{Customer{QString(), QStringLiteral("Ψησταριά")}, false};

    Store store;
    // The list is handed over before anything is remembered, so the store can tell mail.gr, with
    // three customers, from kava-paradeigma.gr, which has two addresses but one customer.
    store.useCustomerList(customers.get());
    store.rememberCustomer(u"glaros.cafe@mail.gr", glaros);
    store.rememberCustomer(u"orders@kava-paradeigma.gr", kava);
    QStringList learned;
    for (const auto &[key, customer] : store.senders())
        learned.append(key);
    // Domains are stored under a key that begins with @. The comparison includes the order: each
    // address comes before its domain, and nothing is sorted.
    EXPECT_EQ(learned, (QStringList{QStringLiteral("glaros.cafe@mail.gr"), QStringLiteral("orders@kava-paradeigma.gr"),
                                    QStringLiteral("@kava-paradeigma.gr")}));
    EXPECT_EQ(find(QStringLiteral("glaros.cafe@mail.gr"), store), (CustomerGuess{glaros, true}));
    EXPECT_EQ(find(QStringLiteral("ampeli.taverna@mail.gr"), store), (CustomerGuess{ampeli, true}));
    EXPECT_EQ(find(QStringLiteral("meltemi.bar@mail.gr"), store), (CustomerGuess{meltemi, true}));
    // Neither listed nor learned, so only the display name is left and the guess is a new
    // customer.
    EXPECT_EQ(find(QStringLiteral("psistaria@mail.gr"), store, QStringLiteral("Ψησταριά")), unlisted);
    // A company's own domain, one customer's alone, is learned as before.
    EXPECT_EQ(find(QStringLiteral("accounts@kava-paradeigma.gr"), store), (CustomerGuess{kava, true}));

    // A store that learned the domain before the list named its customers.
    Store::Senders senders;
    // Filled directly, since rememberCustomer is not what is tested here: the domain entry stands
    // for every sender at mail.gr.
    senders.insert(QStringLiteral("glaros.cafe@mail.gr"), glaros);
    senders.insert(QStringLiteral("@mail.gr"), glaros);
    const Store older({}, senders);
    // A listed address beats a learned domain, though not a learned address.
    EXPECT_EQ(find(QStringLiteral("ampeli.taverna@mail.gr"), older), (CustomerGuess{ampeli, true}));
    // The lookup is given the list, but the store was not, so its domain entry still answers. It
    // is useCustomerList that takes this entry out of use, as the copy below shows.
    EXPECT_EQ(find(QStringLiteral("psistaria@mail.gr"), older), (CustomerGuess{glaros, true}));
    Store listed = older;
    listed.useCustomerList(customers.get());
    EXPECT_EQ(find(QStringLiteral("psistaria@mail.gr"), listed, QStringLiteral("Ψησταριά")), unlisted);
    EXPECT_EQ(listed.customerFor(u"psistaria@mail.gr"), std::nullopt);
    // The clerk's word for an address beats the list's.
    listed.rememberCustomer(u"meltemi.bar@mail.gr", glaros);
    EXPECT_EQ(find(QStringLiteral("meltemi.bar@mail.gr"), listed), (CustomerGuess{glaros, true}));
}

TEST(OrderNumber, WorkedExamples)
{
    // An empty number means that none may be found. Two digits alone are too few, as in
    // "Παραγγελία 12", while "12-77/B" is taken whole; a slash followed by a blank ends the
    // number, so "4521 / delivery" gives 4521. The label may be inflected, and blank lines may
    // separate it from the number.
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
    // The text is added to the message because all cases share this one check.
    for (const auto &c : cases)
        EXPECT_EQ(findOrderNo({QString::fromUtf16(c.text)}), QString::fromUtf16(c.number))
            << QString::fromUtf16(c.text).toStdString();
}

TEST(OrderNumber, FirstTextThatHoldsOneWins)
{
    // A text with a label but no number is passed over. Within one text the earlier number wins,
    // and across texts the order of the list decides, whatever the label.
    EXPECT_EQ(findOrderNo({QStringLiteral("Παραγγελία"), QStringLiteral("Order 555\nPO 666")}), QStringLiteral("555"));
    EXPECT_EQ(findOrderNo({QStringLiteral("PO 111"), QStringLiteral("Order 555")}), QStringLiteral("111"));
    EXPECT_EQ(findOrderNo({}), QString());
}

TEST(OrderNumber, LongBlankRunsDoNotHideTheNumber)
{
    // Several adjacent runs of optional blanks can make a regular expression backtrack until PCRE
    // gives up, which looks like no match. In the first case the long run leads nowhere and the
    // number on the next line must still be found; in the second, three runs lie between label and
    // number.
    const QString blanks(5000, u' ');
    EXPECT_EQ(findOrderNo({QStringLiteral("ORDER") + blanks + QStringLiteral("X\nPO 4521")}), QStringLiteral("4521"));
    EXPECT_EQ(findOrderNo({QStringLiteral("ORDER") + blanks + QStringLiteral("NO.") + blanks + QStringLiteral(":\n")
                           + blanks + QStringLiteral("4521")}),
              QStringLiteral("4521"));
}
