/*
 * Runs the order page's send, export, Pylon, product and delete flows against two fakes, one for
 * the screen and one for the central state. The flow asks the screen its questions and then calls
 * the state; both fakes write down what reaches them, and the tests compare these logs. Answers,
 * failures and a gate are set before a flow starts, and some are used up as it runs. Holding the
 * gate lets a test press again or remove the page in the middle of a send.
 */
#include "ui/order/order_dispatch.h"

#include "app/stats/stats_queries.h"
#include "platform/errors.h"
#include "platform/lifetime_guard.h"
#include "tests/support/coro.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/qt_printers.h"
#include "tests/ui/screen_fixture.h"
#include "ui/common/reply.h"

#include <QPointer>

#include <deque>

namespace {

using testsupport::runTask;

// The page's screen: every question and message as a line of the log, and
// scripted answers, given in order.
class FakeScreen final : public ui::DispatchScreen {
public:
    // Tests often compare the whole list, so an extra message or a changed order fails them too.
    QStringList log;
    std::deque<bool> confirmations;
    std::deque<std::optional<QString>> texts;
    // Clears itself when the flow is deleted, so changed() never reaches into a page that is gone.
    QPointer<ui::OrderDispatch> flow;
    std::function<void()> onInfo;  // runs while a message is shown

    QCoro::Task<bool> confirmChecks(QString title, QString text) override
    {
        log << QStringLiteral("checks %1: %2").arg(title, text);
        co_return next();
    }
    QCoro::Task<bool> confirmDuplicate(QString text) override
    {
        // Keeps only the part before the first colon, so tests can name the customer phrase
        // without repeating the details that follow.
        log << QStringLiteral("duplicate: ") + text.section(u':', 0, 0);
        co_return next();
    }
    QCoro::Task<> info(QString title, QString text) override
    {
        log << QStringLiteral("info %1: %2").arg(title, text);
        if (onInfo)
            onInfo();
        co_return;
    }
    void snack(QString text) override { log << QStringLiteral("snack: ") + text; }
    QCoro::Task<std::optional<QString>> askTaxNumber(QString customerName) override
    {
        log << QStringLiteral("tax number for ") + customerName;
        co_return nextText();
    }
    QCoro::Task<std::optional<QString>> askProducts() override
    {
        log << QStringLiteral("products?");
        co_return nextText();
    }
    QCoro::Task<bool> confirmDeleteScan() override
    {
        log << QStringLiteral("delete?");
        co_return next();
    }
    void status(QString text) override { log << QStringLiteral("status: ") + text; }
    void close() override { log << QStringLiteral("close"); }
    // Records the busy state at each notice; a complete send leaves true, then false.
    void changed() override { busySeen << (flow && flow->busy()); }

    QList<bool> busySeen;

private:
    // Takes the next scripted answer. With none left it says yes, so a test scripts only the
    // questions it wants refused or counted.
    bool next()
    {
        if (confirmations.empty())
            return true;
        const bool answer = confirmations.front();
        confirmations.pop_front();
        return answer;
    }
    // Takes the next scripted text. With none left it answers nullopt, the same as a cancelled
    // question.
    std::optional<QString> nextText()
    {
        if (texts.empty())
            return std::nullopt;
        std::optional<QString> answer = texts.front();
        texts.pop_front();
        return answer;
    }
};

// The central state: what was asked of it, and a gate that holds a call until
// the test opens it.
class FakeState final : public ui::DispatchState {
public:
    // One line for each call that acts, with its argument where there is one; plain lookups such
    // as officeEmail() are not listed.
    QStringList calls;
    QString office = QStringLiteral("office@kava.gr");
    bool demo = false;
    int inactive = 0;
    QStringList missed;
    std::optional<app::Duplicate> duplicate;
    QString way = QStringLiteral("sent");
    std::optional<QString> mailFailure;
    // Used once: failIfAsked() clears it as it throws, so the call after the failed one succeeds.
    std::optional<QString> failure;  // of the next send, Pylon post, matching or deletion
    QString afm;
    bool relay = false;
    QString pylonReply = QStringLiteral("OK 17");
    // Unset means that calls run straight through. When set, send() and sendPylon() wait until the
    // test resolves it.
    std::optional<ui::Reply<bool>> gate;
    // Noon on a fixed day, so nothing that reads the clock depends on when the tests run.
    testsupport::FixedClock fixedClock{QDateTime(QDate(2026, 3, 10), QTime(12, 0)), QTimeZone::systemTimeZone()};

    QString officeEmail() const override { return office; }
    bool demoMode() const override { return demo; }
    int inactiveRows(const app::Order &) const override { return inactive; }
    QStringList missedLines(const app::Order &) const override { return missed; }
    QCoro::Task<std::optional<app::Duplicate>> duplicateFor(std::shared_ptr<const app::Order>) override
    {
        // Returned through a local copy, because co_return on the member could move its contents
        // out of the fake.
        const std::optional<app::Duplicate> found = duplicate;
        co_return found;
    }
    QCoro::Task<app::SendOutcome> send(std::shared_ptr<const app::Order>, app::SendWay asked) override
    {
        // Logged before the gate and the failure, so a call that is held or fails still counts as
        // made.
        calls << (asked == app::SendWay::exportFile ? QStringLiteral("export")
                  : asked == app::SendWay::share    ? QStringLiteral("share")
                                                    : QStringLiteral("send"));
        // The gate comes before the failure, so a test can change the page first and let the call
        // fail afterwards.
        co_await waitAtGate();
        failIfAsked();
        // An export reports itself as such; the other two ways report whatever the test put in
        // way.
        co_return app::SendOutcome{asked == app::SendWay::exportFile ? QStringLiteral("export") : way, {}};
    }
    std::optional<QString> lastSendError() const override { return mailFailure; }
    QString lastExportPath() const override { return QStringLiteral("/exports/order.xlsx"); }
    QString afmOf(const app::Order &) const override { return afm; }
    bool pylonRelayMode() const override { return relay; }
    QCoro::Task<QString> sendPylon(std::shared_ptr<const app::Order>, QString taxNumber) override
    {
        calls << QStringLiteral("pylon ") + taxNumber;
        co_await waitAtGate();
        failIfAsked();
        // A copy: QCoro moves from whatever lvalue it is given.
        const QString reply = pylonReply;
        co_return reply;
    }
    QCoro::Task<> addWrittenProducts(std::shared_ptr<app::Order>, QString text) override
    {
        calls << QStringLiteral("match ") + text;
        failIfAsked();
        co_return;
    }
    QCoro::Task<> deleteScan(QString id) override
    {
        calls << QStringLiteral("delete ") + id;
        failIfAsked();
        co_return;
    }
    const platform::Clock &clock() const override { return fixedClock; }

private:
    QCoro::Task<> waitAtGate()
    {
        if (gate) {
            // The copy shares its outcome with the gate, so resolving the gate in the test wakes
            // this wait.
            const ui::Reply<bool> waiting = *gate;
            co_await waiting;
        }
    }
    void failIfAsked()
    {
        // The exchange empties failure before the throw. A test that deletes twice therefore sees
        // one failure and then one success.
        if (failure)
            throw platform::AppError(*std::exchange(failure, std::nullopt));
    }
};

// Builds a fresh order, fakes and flow for each test. The members are public because the case
// tables use lambdas that take an OrderDispatchTest reference, through which a derived test could
// not reach protected members.
class OrderDispatchTest : public testsupport::UiTest {
public:
    void SetUp() override
    {
        UiTest::SetUp();
        order->header.id = QStringLiteral("scan:20260310-1200.jpg");
        order->customer = engine::Customer{QStringLiteral("C1"), QStringLiteral("Κάβα Α.Ε.")};
        engine::Row row;
        row.code = QStringLiteral("N1");
        // A score of 100 raises no question about unchecked rows, so the default order goes
        // straight through; a case below lowers it to 70 to get one.
        row.score = 100;
        order->rows = {row};
        // Held by a QPointer and not owned by a smart pointer, so a test may delete the flow while
        // a send is running.
        flow = new ui::OrderDispatch(order, screen, state);
        screen.flow = flow;
    }
    void TearDown() override
    {
        // If the test has already deleted the flow, the pointer is null and this does nothing.
        delete flow;
        UiTest::TearDown();
    }

    std::shared_ptr<app::Order> order = std::make_shared<app::Order>();
    FakeScreen screen;
    FakeState state;
    QPointer<ui::OrderDispatch> flow;
};

}  // namespace

// The check question has no scripted answer, so it is accepted and the send goes on. One missed
// line gives the singular wording, and the row with score 100 adds nothing to the question.
TEST_F(OrderDispatchTest, SendingChecksThenMailsThenCloses)
{
    state.missed = {QStringLiteral("3 τεμ ούζο")};
    runTask(flow->send());
    EXPECT_EQ(screen.log,
              (QStringList{QStringLiteral("checks Αποστολή: 1 γραμμή του email (κόκκινη) μοιάζει με είδος "
                                          "αλλά δεν πέρασε στην παραγγελία:\n  • 3 τεμ ούζο\n\nΝα "
                                          "συνεχίσω έτσι κι αλλιώς;"),
                           QStringLiteral("snack: Στάλθηκε στο γραφείο (office@kava.gr)."), QStringLiteral("close")}));
    EXPECT_EQ(state.calls, QStringList{QStringLiteral("send")});
    // Busy from the first step to the last.
    EXPECT_EQ(screen.busySeen, (QList<bool>{true, false}));
}

// Each case puts one obstacle in the way. The flow must stop there with at most one message, call
// nothing on the state and be free for the next press.
TEST_F(OrderDispatchTest, EachQuestionCanStopTheSend)
{
    struct Case {
        const char *name;
        std::function<void(OrderDispatchTest &)> arrange;
        QString shown;  // how the one message shown begins; empty for none
    };
    const Case cases[] = {
        {"rows to check, «Έλεγχος»",
         [](OrderDispatchTest &t) {
             t.order->rows.front().score = 70;
             t.screen.confirmations = {false};
         },
         QStringLiteral("checks Αποστολή: 1 γραμμή δεν έχει ελεγχθεί (κίτρινη).\n\nΝα συνεχίσω έτσι κι αλλιώς;")},
        {"a duplicate, «Άκυρο»",
         [](OrderDispatchTest &t) {
             t.state.duplicate = app::Duplicate{};
             t.screen.confirmations = {false};
         },
         QStringLiteral("duplicate: Για τον πελάτη «»")},
        {"no office address", [](OrderDispatchTest &t) { t.state.office.clear(); },
         QStringLiteral("info Αποστολή: Ορίστε πρώτα το email του γραφείου: Ρυθμίσεις → Αποστολή στο γραφείο.")},
        {"no rows", [](OrderDispatchTest &t) { t.order->rows.clear(); }, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the earlier case changed: its duplicate, the cleared office address and the
        // lowered score would otherwise stop the wrong case. Scripted refusals need no reset, as
        // each is used up by its own case.
        screen.log.clear();
        state.duplicate.reset();
        state.office = QStringLiteral("office@kava.gr");
        order->rows = {engine::Row{.code = QStringLiteral("N1"), .score = 100}};
        c.arrange(*this);
        runTask(flow->send());
        // An order without rows stops silently, so its log stays empty; the other cases show
        // exactly the one line.
        ASSERT_EQ(screen.log.size(), c.shown.isEmpty() ? 0 : 1);
        if (!c.shown.isEmpty()) {
            EXPECT_TRUE(screen.log.first().startsWith(c.shown)) << screen.log.first().toStdString();
        }
        EXPECT_TRUE(state.calls.isEmpty());
        EXPECT_FALSE(flow->busy());
    }
}

// The way is email and no mail error is set, so the page closes without the notice that names the
// office.
TEST_F(OrderDispatchTest, InDemoModeNoOfficeAddressIsNeeded)
{
    state.office.clear();
    state.demo = true;
    state.way = QStringLiteral("email");
    runTask(flow->send());
    EXPECT_EQ(state.calls, QStringList{QStringLiteral("send")});
    EXPECT_EQ(screen.log, QStringList{QStringLiteral("close")});
}

TEST_F(OrderDispatchTest, AMailThatFellBackToTheMailProgramIsReported)
{
    state.way = QStringLiteral("email");
    state.mailFailure = QStringLiteral("Ο διακομιστής αρνήθηκε.");
    // The true argument selects sharing, which the fake logs as share instead of send.
    runTask(flow->send(true));
    EXPECT_EQ(state.calls, QStringList{QStringLiteral("share")});
    EXPECT_EQ(screen.log, (QStringList{QStringLiteral("info Αυτόματη αποστολή: Δεν στάλθηκε απευθείας (Ο διακομιστής "
                                                      "αρνήθηκε.). Άνοιξε η εφαρμογή email."),
                                       QStringLiteral("close")}));
}

// The failure's own text appears under the title of the action. No close follows, and the flow is
// free again for another try.
TEST_F(OrderDispatchTest, AFailedSendIsShownAndThePageStays)
{
    state.failure = QStringLiteral("Δεν γράφτηκε το αρχείο.");
    runTask(flow->send());
    EXPECT_EQ(screen.log, QStringList{QStringLiteral("info Αποστολή: Δεν γράφτηκε το αρχείο.")});
    EXPECT_FALSE(flow->busy());
}

TEST_F(OrderDispatchTest, ASecondPressWhileOneRunsStartsNothing)
{
    state.duplicate = app::Duplicate{};
    // The duplicate question is accepted at once for want of a script, so the first send is held
    // inside the state's send() until the gate opens.
    state.gate = ui::Reply<bool>();
    // The clerk presses again while the duplicate question is open.
    QCoro::Task<> first = flow->send();
    // Both must finish while the gate is still shut. Had either reached the state, a second call
    // would show in the list below.
    runTask(flow->send());
    runTask(flow->exportFile());
    // Lets the first send run on to its close; the single send and single close prove that the
    // other presses left no trace.
    state.gate->resolve(true);
    runTask(std::move(first));
    EXPECT_EQ(state.calls, QStringList{QStringLiteral("send")});
    EXPECT_EQ(screen.log.count(QStringLiteral("close")), 1);
}

// The gate holds the send while the page is deleted, and the failure comes only afterwards. With
// the page alive it would be shown as a message; here the task ends with Gone and the log stays
// empty.
TEST_F(OrderDispatchTest, APageThatGoesDuringTheSendShowsNothing)
{
    state.gate = ui::Reply<bool>();
    state.failure = QStringLiteral("Δεν στάλθηκε.");
    QCoro::Task<> sending = flow->send();
    delete flow;
    state.gate->resolve(true);
    EXPECT_THROW(runTask(std::move(sending)), platform::Gone);
    EXPECT_TRUE(screen.log.isEmpty());
}

// A saved export only sets the status line with the path and does not close the page. The second
// round fails and shows a message in its place.
TEST_F(OrderDispatchTest, ExportingSavesAndStaysOpen)
{
    runTask(flow->exportFile());
    EXPECT_EQ(state.calls, QStringList{QStringLiteral("export")});
    EXPECT_EQ(screen.log, QStringList{QStringLiteral("status: Αποθηκεύτηκε: /exports/order.xlsx")});
    state.failure = QStringLiteral("Ο φάκελος δεν γράφεται.");
    screen.log.clear();
    runTask(flow->exportFile());
    EXPECT_EQ(screen.log, QStringList{QStringLiteral("info Εξαγωγή Excel: Ο φάκελος δεν γράφεται.")});
    EXPECT_FALSE(flow->busy());
}

// With no number known for the customer, the flow asks for one. Dropping everything but digits
// turns "EL 123-456-789" into 123456789, which is posted; eight digits, ten digits, an empty text
// and a cancelled question all end without a call.
TEST_F(OrderDispatchTest, PylonAsksForNineDigitsOutsideRelayMode)
{
    struct Case {
        std::optional<QString> answer;
        QStringList calls;
    };
    const Case cases[] = {
        {QStringLiteral("EL 123-456-789"), {QStringLiteral("pylon 123456789")}},
        {QStringLiteral("12345678"), {}},
        {QStringLiteral("1234567890"), {}},
        {QString(), {}},
        {std::nullopt, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer.value_or(QStringLiteral("(cancelled)")).toStdString());
        state.calls.clear();
        screen.log.clear();
        // One answer for each round, used up by the question, so nothing carries over to the next
        // case.
        screen.texts = {c.answer};
        runTask(flow->sendPylon());
        EXPECT_EQ(state.calls, c.calls);
        EXPECT_EQ(screen.log.first(), QStringLiteral("tax number for Κάβα Α.Ε."));
        // A posted order logs the question and the reply, hence two lines. A refused number logs
        // the question alone, with no message about it.
        EXPECT_EQ(screen.log.size(), c.calls.isEmpty() ? 1 : 2);
        EXPECT_FALSE(flow->busy());
    }
}

// A number already known is used without asking. Outside relay mode a reply of 1000 characters is
// cut to 400 and placed under a fixed sentence.
TEST_F(OrderDispatchTest, PylonRepliesAreCutOutsideRelayModeOnly)
{
    state.afm = QStringLiteral("099999999");
    state.pylonReply = QString(1000, u'x');
    runTask(flow->sendPylon());
    EXPECT_EQ(state.calls, QStringList{QStringLiteral("pylon 099999999")});
    EXPECT_EQ(screen.log,
              QStringList{QStringLiteral("info Pylon: Η παραγγελία καταχωρήθηκε στο Pylon.\n\n") + QString(400, u'x')});
    state.calls.clear();
    screen.log.clear();
    // In relay mode an empty number is passed on without a question, and the reply is shown whole
    // and without the fixed sentence.
    state.afm.clear();
    state.relay = true;
    runTask(flow->sendPylon());
    EXPECT_EQ(state.calls, QStringList{QStringLiteral("pylon ")});
    EXPECT_EQ(screen.log, QStringList{QStringLiteral("info Pylon: ") + QString(1000, u'x')});
    state.failure = QStringLiteral("Το Pylon δεν απαντά.");
    screen.log.clear();
    runTask(flow->sendPylon());
    EXPECT_EQ(screen.log, QStringList{QStringLiteral("info Pylon: Το Pylon δεν απαντά.")});
}

// The three texts serve the three calls in turn. The first is only blanks and never reaches the
// state; the second is matched as typed.
TEST_F(OrderDispatchTest, TypedProductsAreMatchedOrTheFailureShown)
{
    screen.texts = {QStringLiteral("   \n "), QStringLiteral("2 κιβώτια νερό"), QStringLiteral("3 μπύρες")};
    runTask(flow->addWrittenProducts());
    EXPECT_TRUE(state.calls.isEmpty());
    runTask(flow->addWrittenProducts());
    EXPECT_EQ(state.calls, QStringList{QStringLiteral("match 2 κιβώτια νερό")});
    // Unlike a failed send, a failed matching shows a fixed sentence, and the text of the error
    // itself does not appear.
    state.failure = QStringLiteral("Φόρτωσε πρώτα τον κατάλογο ειδών.");
    runTask(flow->addWrittenProducts());
    EXPECT_EQ(screen.log.last(), QStringLiteral("info Προϊόντα: Δεν ολοκληρώθηκε η αναγνώριση."));
}

// The answers are no, yes and yes. The refusal calls nothing, the first accepted deletion fails
// and keeps the page, and the second succeeds because the failure has been used up.
TEST_F(OrderDispatchTest, ADeletedScanClosesThePageAFailedOneKeepsIt)
{
    screen.confirmations = {false, true, true};
    runTask(flow->deleteScan());
    EXPECT_TRUE(state.calls.isEmpty());
    state.failure = QStringLiteral("Δεν σβήστηκε.");
    runTask(flow->deleteScan());
    EXPECT_EQ(screen.log.last(), QStringLiteral("info Διαγραφή: Δεν σβήστηκε."));
    runTask(flow->deleteScan());
    EXPECT_EQ(screen.log.last(), QStringLiteral("close"));
    // Two calls, because the failed deletion was logged before it threw; the refused one is not
    // among them.
    EXPECT_EQ(state.calls.count(QStringLiteral("delete scan:20260310-1200.jpg")), 2);
}

// Checks the digit rule directly, without a page. Letters, blanks and dashes are ignored, eight
// digits give nothing, and a cancelled question passes through as nothing.
TEST(DispatchRules, TaxNumbersAreNineDigits)
{
    EXPECT_EQ(ui::taxNumberOf(QStringLiteral("EL 123-456-789")), QStringLiteral("123456789"));
    EXPECT_EQ(ui::taxNumberOf(QStringLiteral("12345678")), std::nullopt);
    EXPECT_EQ(ui::taxNumberOf(std::nullopt), std::nullopt);
}
