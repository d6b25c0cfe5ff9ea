/*
 * Opens inbox mails and repeat files as orders and checks the customer, the rows and which order
 * is then the open one. One fixture works on the demo inbox at a fixed time, the other on imported
 * item and customer lists with a scripted inbox. In both, the state must be started and connected
 * before a header can be opened. Tests with overlapping calls hold the returned tasks and finish
 * them in a chosen order. Row ids and shared pointers show whether a result was replaced, kept or
 * made anew.
 */
#include "app/app_state.h"

#include "app/system/export_files.h"
#include "tests/app/app_state_fixture.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/qt_printers.h"
#include "tests/support/scripted_source.h"
#include "tests/support/xlsx_builder.h"

#include <QDir>
#include <QFile>

using namespace app;
using testsupport::runTask;

using testsupport::athens;

namespace {

// The codes keep the order of the rows, so comparing the lists also checks the sequence.
QStringList codesOf(const Order &order)
{
    QStringList codes;
    for (const engine::Row &row : order.rows)
        codes.append(row.code);
    return codes;
}

// The demo state on a Wednesday morning in Athens, its inbox listed at that time.
class OrderOpeningTest : public StartedStateTest {
protected:
    // The order matters: the base prepares the fixture, the state is started with the fixed clock,
    // and connecting lists the mails that demoMail searches.
    void SetUp() override
    {
        StartedStateTest::SetUp();
        m_state = start({.clock = &m_clock});
        runTask(m_state->connect());
    }

    // A missing mail is recorded as a failure and an empty header returned, so the message names
    // the id even if the test then fails further on.
    mail::MailHeader demoMail(const QString &id) const
    {
        for (const mail::MailHeader &header : m_state->mails()) {
            if (header.id == id)
                return header;
        }
        ADD_FAILURE() << "no demo mail " << id.toStdString();
        return {};
    }

    // A repeat file in the scans folder, as a repeat or a hand-off leaves it.
    mail::MailHeader repeatScan(const QString &name, const QByteArray &json)
    {
        QDir().mkpath(path(QStringLiteral("scans")));
        QFile file(path(QStringLiteral("scans/") + name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
        // Closing writes out what QFile still buffers; without it the scan listing could meet an
        // empty or partial file.
        file.close();
        runTask(m_state->loadScans());
        // A scan's id is its file name behind "scan:", so the header is found without knowing its
        // place in the list.
        for (const mail::MailHeader &header : m_state->scans()) {
            if (header.id == QStringLiteral("scan:") + name)
                return header;
        }
        ADD_FAILURE() << "no scan " << name.toStdString();
        return {};
    }

    // Declared before the state, which holds a pointer to it: members are destroyed in reverse
    // order, so the clock outlives the state. The expected deliveries of the first two mails lie
    // one and two days after this time.
    testsupport::FixedClock m_clock{QDateTime(QDate(2026, 12, 16), QTime(10, 0), athens), athens};
    std::unique_ptr<AppState> m_state;
};

}  // namespace

TEST_F(OrderOpeningTest, EveryDemoMailOpensIntoItsCustomerNumberAndRows)
{
    // An empty customerCode stands for an order without a customer, and an absent delivery for a
    // mail that names no date.
    struct Expected {
        QString id;
        QString customerCode;
        bool sure;
        QString orderNo;
        std::optional<QDate> delivery;
        QStringList codes;
    };
    const Expected expected[] = {
        {QStringLiteral("m1"), QStringLiteral("30.0123"), true, QString(), QDate(2026, 12, 17),
         QStringList{QStringLiteral("D1001"), QStringLiteral("D2001"), QStringLiteral("D3001"), QStringLiteral("D4001"),
                     QStringLiteral("D2002")}},
        {QStringLiteral("m2"), QStringLiteral("30.0124"), true, QString(), QDate(2026, 12, 18),
         QStringList{QStringLiteral("D4003"), QStringLiteral("D4002"), QStringLiteral("D5001")}},
        // The salesperson writes from the company's shared domain: the customer
        // is found in the text and waits for the clerk.
        {QStringLiteral("m3"), QStringLiteral("30.0125"), false, QString(), std::nullopt,
         QStringList{QStringLiteral("D6001"), QStringLiteral("D6002"), QStringLiteral("D1002")}},
        {QStringLiteral("m4"), QString(), false, QString(), std::nullopt, QStringList{}},
        {QStringLiteral("m5"), QStringLiteral("30.0126"), true, QStringLiteral("2045"), std::nullopt,
         QStringList{QStringLiteral("D1003"), QStringLiteral("D3002")}},
        {QStringLiteral("m6"), QStringLiteral("30.0127"), true, QString(), std::nullopt,
         QStringList{QStringLiteral("D2003"), QStringLiteral("D1004")}},
    };
    // Collected across all the mails, since a row id must be unique between orders and not only
    // within one.
    QSet<quint64> rowIds;
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.id.toStdString());
        const std::shared_ptr<Order> order = runTask(m_state->open(demoMail(e.id)));
        ASSERT_TRUE(order);
        EXPECT_EQ(order->customer ? order->customer->code : QString(), e.customerCode);
        EXPECT_EQ(order->customerSure, e.sure);
        EXPECT_EQ(order->orderNo, e.orderNo);
        EXPECT_EQ(order->delivery, e.delivery);
        EXPECT_EQ(codesOf(*order), e.codes);
        // This compares pointers: the order handed back is the very object the state holds as
        // open, so edits through either are seen by both.
        EXPECT_EQ(m_state->currentOrder(), order);
        for (const engine::Row &row : order->rows) {
            // Opening must already have filled the totals, so each row has pieces or boxes without
            // a further call.
            EXPECT_TRUE(row.pieces || row.boxes);
            EXPECT_FALSE(rowIds.contains(row.id)) << "row id " << row.id << " given twice";
            rowIds.insert(row.id);
        }
    }
    // Opening an entry also marks it as read.
    EXPECT_TRUE(m_state->readIds().contains(QStringLiteral("m1")));
}

TEST_F(OrderOpeningTest, WithoutACatalogNothingIsOpenedEvenWhenTheMailWasRead)
{
    const mail::MailHeader m1 = demoMail(QStringLiteral("m1"));
    // The mail is read while the demo inbox is still there, so the later refusal cannot be blamed
    // on a mail that could not be fetched.
    runTask(m_state->readMail(m1.id));
    changeSettings(*m_state, [](Settings &settings) { settings.demo = false; });
    // Turning the demo off does not by itself show that the catalog is gone; it is loaded anew and
    // the result asserted before the open is tried.
    runTask(m_state->loadCatalog());
    ASSERT_FALSE(m_state->catalog());
    try {
        runTask(m_state->open(m1));
        FAIL() << "opened without a catalog";
    } catch (const platform::AppError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Ορίστε πρώτα τον κατάλογο ειδών του ERP: Ρυθμίσεις → Κατάλογος."));
    }
}

TEST_F(OrderOpeningTest, ARepeatTakesItsRowsAndItsCustomerFromItsFile)
{
    // A row in the file is code, text, quantity and unit, and the quantity may be text or a
    // number, as "2" and 3 in the first case. There the name in the file is shorter than the
    // listed one, and the listed one wins because the code is known.
    struct Case {
        QString name;
        QByteArray json;
        QString customerCode;
        QString customerName;
        bool sure;
        QStringList codes;
    } cases[] = {
        // A listed code is the listed customer; a row of three elements is left out.
        {QStringLiteral("20261216_090000.repeat"),
         R"({"c":"Κάβα","cc":"30.0123","rows":[["D1001","ΣΙΡΟΠΙ","2","ΚΙΒ"],["X","Y","1"],["D2001","ΠΟΥΡΕ",3,"ΤΕΜ"]]})",
         QStringLiteral("30.0123"), QStringLiteral("Κάβα Παράδειγμα"), true,
         QStringList{QStringLiteral("D1001"), QStringLiteral("D2001")}},
        // A hand-off for a customer the list does not have yet.
        {QStringLiteral("tradeloom_0f8fad5b-d9cb-469f-a165-70867728950e.repeat"),
         R"({"c":"Ταβέρνα Θάλασσα","cc":"Π042","rows":[],"tradeloom":true})", QStringLiteral("Π042"),
         QStringLiteral("Ταβέρνα Θάλασσα"), true, QStringList{}},
        // Neither code nor name: no customer, and nothing is sure.
        {QStringLiteral("20261216_091500.repeat"), R"({"rows":[["D1001","ΣΙΡΟΠΙ","1","ΚΙΒ"]]})", QString(), QString(),
         false, QStringList{QStringLiteral("D1001")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const std::shared_ptr<Order> order = runTask(m_state->open(repeatScan(c.name, c.json)));
        EXPECT_EQ(order->customer ? order->customer->code : QString(), c.customerCode);
        EXPECT_EQ(order->customer ? order->customer->name : QString(), c.customerName);
        EXPECT_EQ(order->customerSure, c.sure);
        EXPECT_EQ(codesOf(*order), c.codes);
        // Each row's source text is the read line at the same index, so a skipped row must leave
        // no line behind either. value() gives an empty string past the end, which fails the
        // comparison instead of stopping the test.
        for (qsizetype i = 0; i < order->rows.size(); ++i) {
            EXPECT_EQ(order->rows[i].src, order->read.lines.value(i));
            EXPECT_EQ(order->rows[i].how, engine::how::repeat);
            EXPECT_EQ(order->rows[i].score, 100);
        }
        // A repeat is never analysed again.
        const QList<engine::Row> rows = order->rows;
        runTask(m_state->reanalyze(order));
        EXPECT_EQ(order->rows.size(), rows.size());
    }
}

TEST_F(OrderOpeningTest, TheAnalysisStartedLastSetsTheRowsOfTheOpenOrderOnly)
{
    const std::shared_ptr<Order> order = runTask(m_state->open(demoMail(QStringLiteral("m2"))));
    // A copy of the rows as first opened; later changes to the order do not reach it.
    const QList<engine::Row> before = order->rows;
    // The customer changes twice; the first analysis finishes last, but the second counts.
    order->customer = engine::Customer{QStringLiteral("30.0124"), QStringLiteral("Bar Demo")};
    // The task starts running when it is called, so both analyses are under way before either
    // result is awaited.
    auto first = m_state->reanalyze(order);
    order->customer = std::nullopt;
    auto second = m_state->reanalyze(order);
    runTask(std::move(second));
    const QList<engine::Row> applied = order->rows;
    // The older analysis is finished only now and must find that a newer one was started since, so
    // it drops its rows.
    runTask(std::move(first));
    EXPECT_EQ(order->rows.size(), applied.size());
    // Each analysis gives its rows new ids, so an equal id means the same rows are still there.
    // The check against the rows from before shows that the second analysis did replace them.
    EXPECT_EQ(order->rows.first().id, applied.first().id);
    EXPECT_NE(applied.first().id, before.first().id);

    // Once another entry is open, the earlier order's page is gone: its rows stay.
    const std::shared_ptr<Order> next = runTask(m_state->open(demoMail(QStringLiteral("m6"))));
    EXPECT_EQ(m_state->currentOrder(), next);
    runTask(m_state->reanalyze(order));
    // The analysis ran to its end without error, but its order is no longer the open one, so
    // nothing was applied.
    EXPECT_EQ(order->rows.first().id, applied.first().id);
}

TEST_F(OrderOpeningTest, OfTwoOpensTheNewerOneBecomesTheOpenOrder)
{
    // Both opens are started before either is awaited, and the newer is finished first. The older
    // still returns its own order to its caller, but must not take the place of the open one.
    auto older = m_state->open(demoMail(QStringLiteral("m1")));
    auto newer = m_state->open(demoMail(QStringLiteral("m2")));
    const std::shared_ptr<Order> second = runTask(std::move(newer));
    const std::shared_ptr<Order> first = runTask(std::move(older));
    EXPECT_EQ(first->header.id, QStringLiteral("m1"));
    EXPECT_EQ(m_state->currentOrder(), second);
}

namespace {

// The import and the expectations share these three customers, so a code or name cannot differ
// between them.
const engine::Customer glaros{QStringLiteral("Π101"), QStringLiteral("ΚΑΦΕΤΕΡΙΑ ΓΛΑΡΟΣ")};
const engine::Customer ampeli{QStringLiteral("Π102"), QStringLiteral("ΤΑΒΕΡΝΑ ΑΜΠΕΛΙ")};
const engine::Customer meltemi{QStringLiteral("Π103"), QStringLiteral("ΜΠΑΡ ΜΕΛΤΕΜΙ")};

// Out of demo mode, with items and customers imported as the ERP exports them
// and an inbox of mails from shops that write from their provider's mail.
class ProviderMailTest : public StartedStateTest {
protected:
    // Items and customers are imported first, then the mails are written, and connecting comes
    // last because it copies the headers gathered so far. A mail added after that would not be in
    // the listing.
    void SetUp() override
    {
        StartedStateTest::SetUp();
        m_state = start(scriptedInbox());
        runTask(m_state->importFile(ErpFile::items, QStringLiteral("είδη.xlsx"),
                                    testsupport::xlsxFromRows({
                                        {QStringLiteral("Κωδικός"), QStringLiteral("Όνομα")},
                                        {QStringLiteral("B1"), QStringLiteral("ΑΛΦΑ 330ML ΚΟΥΤΙ")},
                                        {QStringLiteral("B2"), QStringLiteral("ΑΛΦΑ 500ML ΚΟΥΤΙ")},
                                        {QStringLiteral("B3"), QStringLiteral("ΑΛΦΑ 330ML ΦΙΑΛΗ")},
                                        {QStringLiteral("B10"), QStringLiteral("AMSTEL 330ML ΦΙΑΛΗ")},
                                        {QStringLiteral("B11"), QStringLiteral("AMSTEL 500ML ΚΟΥΤΙ")},
                                    })));
        runTask(
            m_state->importFile(ErpFile::customers, QStringLiteral("πελάτες.xlsx"),
                                testsupport::xlsxFromRows({
                                    {QStringLiteral("Κωδικός"), QStringLiteral("Επωνυμία"), QStringLiteral("E-mail")},
                                    {glaros.code, glaros.name, QStringLiteral("glaros.cafe@mail.gr")},
                                    {ampeli.code, ampeli.name, QStringLiteral("ampeli.taverna@mail.gr")},
                                    {meltemi.code, meltemi.name, QStringLiteral("meltemi.bar@mail.gr")},
                                })));
        // The first three senders are in the customer list and the fourth is not, yet all four
        // share one domain. Only the full address can tell them apart.
        mail(QStringLiteral("1"), QStringLiteral("glaros.cafe@mail.gr"), QStringLiteral("Γλάρος"),
             {QStringLiteral("ΑΛΦΑ 330 κουτι 5κιβ")});
        mail(QStringLiteral("2"), QStringLiteral("ampeli.taverna@mail.gr"), QStringLiteral("Αμπέλι"),
             {QStringLiteral("8 κιβ AMSTEL 500ML ΚΟΥΤΙ")});
        mail(QStringLiteral("3"), QStringLiteral("meltemi.bar@mail.gr"), QStringLiteral("Μελτέμι"),
             {QStringLiteral("3 κουτια ΑΜΣΤΕΛ 500")});
        mail(QStringLiteral("4"), QStringLiteral("psistaria@mail.gr"), QStringLiteral("Ψησταριά Μάκης"),
             {QStringLiteral("24 κουτιά ΑΛΦΑ 330")});
        connectTo(*m_state);
    }

    // The id ties the message in the script to its header in the list. The lines go in twice,
    // joined as the body and as separate lines.
    void mail(const QString &id, const QString &from, const QString &name, const QStringList &lines)
    {
        m_script.messages.insert(
            id, mail::MailRead{from, name, QStringLiteral("Παραγγελία"), lines.join(u'\n'), lines, {}});
        m_headers.append(testsupport::entry(id, 0, QStringLiteral("Παραγγελία"), from));
    }

    // The services of a state whose inbox can be the test's script.
    StateServices scriptedInbox()
    {
        // The key of this maker must equal the mailKind that connectTo() sets, or the state would
        // not find the script. The maker captures the fixture, so the fixture has to outlive the
        // state.
        return {.sourceMakers = {{QStringLiteral("scripted"), [this] {
                                      return testsupport::made(std::make_unique<testsupport::ScriptedSource>(
                                          QStringLiteral("scripted"), m_script));
                                  }}}};
    }

    // Makes the script the inbox of a state started over scriptedInbox().
    void connectTo(AppState &state)
    {
        testsupport::SourceScript::Answer answer;
        answer.headers = m_headers;
        m_script.answers = {answer};
        // The settings are changed before connecting, so that the scripted inbox is the one
        // listed. The export folder lies within the test's own folder, which keeps the sent
        // order's file there.
        changeSettings(state, [this](Settings &settings) {
            settings.mailKind = QStringLiteral("scripted");
            settings.outDir = path(QStringLiteral("exports"));
        });
        runTask(state.connect());
    }

    // The index counts from zero in the order the mails were added, so 0 is the mail with id "1".
    std::shared_ptr<Order> open(AppState &state, qsizetype at) { return runTask(state.open(m_headers[at])); }

    testsupport::SourceScript m_script;
    QList<mail::MailHeader> m_headers;
    std::unique_ptr<AppState> m_state;
};

// The customer, and whether it is sure.
QString whoseIs(const Order &order)
{
    // The code comes first even when it is empty, so an unlisted customer reads as a space and
    // then the name. The unlisted shop's expectation below has that leading space.
    const QString who = order.customer ? order.customer->code + u' ' + order.customer->name : QStringLiteral("none");
    return order.customerSure ? who + QStringLiteral(", sure") : who;
}

// The expected form for a listed customer, who must be sure; the order's own text carries the same
// ending only if its flag is set.
QString whoseIs(const engine::Customer &customer)
{
    return customer.code + u' ' + customer.name + QStringLiteral(", sure");
}

// Anything but exactly one row is returned as a count, so the failed comparison shows how many
// rows there were instead of reading one that may not exist.
QString rowOf(const Order &order)
{
    if (order.rows.size() != 1)
        return QStringLiteral("%1 rows").arg(order.rows.size());
    const engine::Row &row = order.rows[0];
    return row.code + u' ' + row.qty + u' ' + row.unit;
}

}  // namespace

// Once the first of them is sent, the shops at one provider still open each as
// its own customer, and a shop the list lacks as no listed one, now and after a
// start; each row is the item and the boxes the clerk reads.
TEST_F(ProviderMailTest, AfterOneSendEachShopOpensAsItsOwnCustomer)
{
    const std::shared_ptr<Order> first = open(*m_state, 0);
    EXPECT_EQ(whoseIs(*first), whoseIs(glaros));
    // The mail says can and 330, which picks B1 over the 500 can B2 and the bottle B3.
    EXPECT_EQ(rowOf(*first), QStringLiteral("B1 5 ΚΙΒ"));
    // The send is what makes the state remember the sender; the checks after it depend on this
    // having happened.
    EXPECT_EQ(runTask(m_state->send(first, SendWay::exportFile, {})).way, QStringLiteral("export"));
    // The sender is stored under the full address. A key for the domain alone would hand the other
    // shops' mails to this customer.
    EXPECT_EQ(m_state->storage().readJson(QStringLiteral("senders")),
              (platform::Json{{"glaros.cafe@mail.gr", {{"code", "Π101"}, {"name", "ΚΑΦΕΤΕΡΙΑ ΓΛΑΡΟΣ"}}}}));

    // Takes the state as a parameter so the same expectations can run before and after the
    // restart.
    const auto expectOpened = [&](AppState &state) {
        const std::shared_ptr<Order> second = open(state, 1);
        EXPECT_EQ(whoseIs(*second), whoseIs(ampeli));
        EXPECT_EQ(rowOf(*second), QStringLiteral("B11 8 ΚΙΒ"));
        const std::shared_ptr<Order> third = open(state, 2);
        EXPECT_EQ(whoseIs(*third), whoseIs(meltemi));
        // The mail spells the brand in Greek letters and the item list in Latin ones, and the row
        // must still be B11. The three cans it asks for are read as three boxes.
        EXPECT_EQ(rowOf(*third), QStringLiteral("B11 3 ΚΙΒ"));
        const std::shared_ptr<Order> unlisted = open(state, 3);
        // The shop is in no list, so its customer is the sender's display name with no code, and
        // it is not sure.
        EXPECT_EQ(whoseIs(*unlisted), QStringLiteral(" Ψησταριά Μάκης"));
        EXPECT_EQ(rowOf(*unlisted), QStringLiteral("B1 24 ΚΙΒ"));
    };
    expectOpened(*m_state);

    // A start over what an earlier version learned: the provider's domain.
    platform::Json learned = m_state->storage().readJson(QStringLiteral("senders"));
    // If this entry were applied, all the shops at the provider would open as the first customer,
    // so the same expectations must hold in spite of it.
    learned["@mail.gr"] = {{"code", "Π101"}, {"name", "ΚΑΦΕΤΕΡΙΑ ΓΛΑΡΟΣ"}};
    runTask(storageOf(*m_state).writeJson(QStringLiteral("senders"), std::move(learned)));
    // The old state is gone before the new one starts, so what the new one knows of senders comes
    // from storage, including the entry just written.
    m_state.reset();
    const std::unique_ptr<AppState> restarted = start(scriptedInbox());
    // The new state needs its inbox listed again before entries can be opened from it.
    connectTo(*restarted);
    expectOpened(*restarted);
}

TEST_F(OrderOpeningTest, AnEntryWhoseOrderIsKeptOpensAsTheClerkLeftIt)
{
    const std::shared_ptr<Order> first = runTask(m_state->open(demoMail(QStringLiteral("m1"))));
    // The order is kept before it is edited. That works because the same object is shared, so the
    // later change of quantity is part of what is kept.
    m_state->keptOrders().keep(first);
    first->rows.first().qty = QStringLiteral("7");
    runTask(m_state->open(demoMail(QStringLiteral("m2"))));
    // Shelving comes after another entry was opened, as when the clerk moves on from the order.
    m_state->keptOrders().shelve(QStringLiteral("m1"));

    const std::shared_ptr<Order> again = runTask(m_state->open(demoMail(QStringLiteral("m1"))));
    // It is the same object, not an equal one read anew; the quantity of 7 shows the edit
    // survived.
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->rows.first().qty, QStringLiteral("7"));
    EXPECT_EQ(m_state->currentOrder(), again);

    // Without edits nothing is kept: the entry is read and analysed anew.
    again->rows.first().qty = QStringLiteral("1");
    // Passing the order on settles its edits, so the shelving that follows has nothing to keep,
    // although a quantity was changed just before.
    m_state->keptOrders().passedOn(*again);
    m_state->keptOrders().shelve(QStringLiteral("m1"));
    const std::shared_ptr<Order> fresh = runTask(m_state->open(demoMail(QStringLiteral("m1"))));
    // Only the pointer is compared: a different object shows that the entry was opened from its
    // mail again.
    EXPECT_NE(fresh, first);
}
