/*
 * Checks what an order becomes when it is sent: the mail's subject and body, the file name and the
 * workbook. It also checks which order ids count as hand-offs. These functions work from the order
 * and settings passed in, so no application state is started; workbooks are read back with the
 * engine's reader and compared cell by cell.
 */
#include "app/orders/order_sending.h"
#include "engine/xlsx_reader.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

// Adds one row per score, so the list sets both the number of items and how many of them still
// need a check.
Order orderOf(std::optional<engine::Customer> customer, QString fromName, QList<int> scores)
{
    Order order;
    order.header.id = QStringLiteral("m1");
    order.header.date = QDateTime(QDate(2025, 3, 5), QTime(9, 7));
    order.read.fromName = std::move(fromName);
    order.read.subject = QStringLiteral("ΠΑΡΑΓΓΕΛΙΑ ΓΙΑ ΑΥΡΙΟ");
    order.customer = std::move(customer);
    for (const int score : scores) {
        engine::Row row;
        row.code = QStringLiteral("D1001");
        row.qty = QStringLiteral("2");
        row.score = score;
        order.rows.append(row);
    }
    return order;
}

Settings salesNamed(const QString &name)
{
    Settings settings;
    settings.salesName = name;
    return settings;
}

}  // namespace

// The customer's name comes from the chosen customer, else from the sender's display name, else it
// is "Άγνωστος πελάτης". Scores 95 and 80 give two items with one unchecked; with 95 alone that
// remark is left out. Without a sales name the subject has no brackets and the body says "πωλητή".
TEST(SendTexts, NameTheCustomerTheSalespersonAndTheRowsToCheck)
{
    const engine::Customer kava{QStringLiteral("30.0123"), QStringLiteral("Κάβα Παράδειγμα")};
    struct Case {
        Order order;
        QString salesName;
        QString subject;
        QString body;
    } cases[] = {
        {orderOf(kava, QStringLiteral("Γιώργος"), {95, 80}), QStringLiteral("Νίκος"),
         QStringLiteral("Παραγγελία: Κάβα Παράδειγμα (Νίκος)"),
         QStringLiteral("Παραγγελία από Νίκος\nΠελάτης: Κάβα Παράδειγμα (30.0123)\n2 είδη, 1 χωρίς έλεγχο (κίτρινα "
                        "στο Excel)\n\nΑπό το email: ΠΑΡΑΓΓΕΛΙΑ ΓΙΑ ΑΥΡΙΟ")},
        {orderOf(std::nullopt, QStringLiteral("Γιώργος"), {95}), QString(), QStringLiteral("Παραγγελία: Γιώργος"),
         QStringLiteral("Παραγγελία από πωλητή\nΠελάτης: Γιώργος\n1 είδη\n\nΑπό το email: ΠΑΡΑΓΓΕΛΙΑ ΓΙΑ ΑΥΡΙΟ")},
        {orderOf(std::nullopt, QString(), {}), QString(), QStringLiteral("Παραγγελία: Άγνωστος πελάτης"),
         QStringLiteral("Παραγγελία από πωλητή\nΠελάτης: Άγνωστος πελάτης\n0 είδη\n\nΑπό το email: ΠΑΡΑΓΓΕΛΙΑ ΓΙΑ "
                        "ΑΥΡΙΟ")},
        // A display name that would end the subject header stays on its line.
        {orderOf(std::nullopt, QStringLiteral("Bar\r\nBcc: x@y.gr"), {}), QStringLiteral("Ν\tΚ"),
         QStringLiteral("Παραγγελία: Bar  Bcc: x@y.gr (Ν Κ)"), QString()},
    };
    for (const Case &c : cases) {
        const SendTexts texts = sendTexts(c.order, salesNamed(c.salesName));
        // Each control character becomes one space: "\r\n" turns into two and the tab in "Ν\tΚ"
        // into one. A line break left in the subject could begin a further mail header.
        EXPECT_EQ(texts.subject, c.subject);
        // An empty body in the table means that it is not compared.
        if (!c.body.isEmpty()) {
            EXPECT_EQ(texts.body, c.body);
        }
        // The file name is built from the same customer name, so a line break must not get through
        // here either.
        EXPECT_FALSE(texts.fileName.contains(u'\n'));
    }
    EXPECT_EQ(sendTexts(orderOf(std::nullopt, QString(), {}), {}).fileName,
              QStringLiteral("Άγνωστος πελάτης - 05-03-2025.xlsx"));
}

TEST(SendTexts, AHandOffOrderCarriesItsContactNotes)
{
    Order order = orderOf(engine::Customer{QString(), QStringLiteral("Νέος")}, QString(), {100});
    order.header.id = QStringLiteral("scan:tradeloom_0b7e3f0e-5d0b-4c8e-9d1a-6a2b3c4d5e6f.repeat");
    order.read.notes = {base::UserText(QStringLiteral("Διεύθυνση: {0}"), {QStringLiteral("Οδός 1")}),
                        base::UserText(QStringLiteral("Τηλέφωνο: {0}"), {QStringLiteral("210")})};
    // Skips the salesperson's line; the notes follow the customer directly, with their {0} filled
    // in. This customer has no code, so no brackets come after the name.
    EXPECT_EQ(sendTexts(order, {}).body.split(u'\n').mid(1, 3),
              (QStringList{QStringLiteral("Πελάτης: Νέος"), QStringLiteral("Διεύθυνση: Οδός 1"),
                           QStringLiteral("Τηλέφωνο: 210")}));
}

// An id counts when it is "scan:" followed directly by a name of the form that handOffScanName()
// makes. The file name alone, another scan's name or a further prefix such as "2:" is refused.
TEST(HandOff, OnlyTheScanOfAHandOffIdIsAHandOffOrder)
{
    const QString handOffId = QStringLiteral("0b7e3f0e-5d0b-4c8e-9d1a-6a2b3c4d5e6f");
    EXPECT_EQ(handOffScanName(handOffId), QStringLiteral("tradeloom_0b7e3f0e-5d0b-4c8e-9d1a-6a2b3c4d5e6f.repeat"));
    const struct {
        QString id;
        bool handOff;
    } cases[] = {
        {QStringLiteral("scan:") + handOffScanName(handOffId), true},
        {QStringLiteral("scan:20250305_090700.repeat"), false},  // a repeat of the clerk's own
        {handOffScanName(handOffId), false},                     // a file name, no entry id
        {QStringLiteral("2:scan:") + handOffScanName(handOffId), false},
        {QStringLiteral("scan:"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isHandOff(c.id), c.handOff) << c.id.toStdString();
}

TEST(OrderWorkbook, TheSettingsChooseTheLayout)
{
    const Order order = orderOf(engine::Customer{QStringLiteral("30.0123"), QStringLiteral("Κάβα")}, QString(), {95});
    Settings settings;
    settings.excelFormat = QStringLiteral("custom");
    // No columns chosen: the general workbook, titled by the subject.
    const engine::Grid general = engine::readXlsxGrids(orderWorkbook(order, settings, {}, {}, {})).value(0);
    EXPECT_EQ(general.value(0).value(0), order.read.subject);

    settings.excelColumns = QStringList{QStringLiteral("customerCode"), QStringLiteral("afm"), QStringLiteral("itemCode")};
    const engine::Grid custom =
        engine::readXlsxGrids(orderWorkbook(order, settings, {}, QStringLiteral("800000017"), {})).value(0);
    // One heading row and one row for the order's single item. It has to be an ASSERT, since
    // custom[1] is read next.
    ASSERT_EQ(custom.size(), 2);
    // The cells follow the order in which the columns were chosen. The tax number is the one
    // passed to orderWorkbook(), as the order itself carries none.
    EXPECT_EQ(custom[1].mid(0, 3),
              (QStringList{QStringLiteral("30.0123"), QStringLiteral("800000017"), QStringLiteral("D1001")}));
}
