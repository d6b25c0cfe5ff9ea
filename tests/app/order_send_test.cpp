/*
 * Drives a started AppState through whole sends, with the mail account, the mail program and the
 * share sheet replaced by doubles that record what reaches them. The fixture starts the state,
 * then saves settings that select the scripted account. A test sends orders and compares the
 * outcome with the doubles' recordings, the sent ids, the stored statistics and the last send
 * error. The doubles and the script are shared through the fixture, so a test can change them
 * after the start and before its first send.
 */
#include "app/app_state.h"
#include "app/stats/pick_list.h"

#include "app/system/export_files.h"
#include "tests/app/app_state_fixture.h"
#include "tests/support/fake_programs.h"
#include "tests/support/scripted_composer.h"
#include "tests/support/scripted_share_sheet.h"
#include "tests/support/scripted_source.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace app;
using testsupport::runTask;

namespace {

const engine::Customer kava{QStringLiteral("30.0123"), QStringLiteral("Κάβα Παράδειγμα")};

// Gives a new object on each call, so two orders with one id are still separate objects. Customer
// and date are the same for all, which gives their workbooks the same file name; the tests of free
// names and of separate folders rest on that. The two equal rows make two lines of two boxes each,
// four boxes of one item.
std::shared_ptr<Order> orderOf(const QString &id)
{
    auto order = std::make_shared<Order>();
    order->header.id = id;
    order->header.date = QDateTime(QDate(2026, 12, 16), QTime(9, 30));
    order->read.fromEmail = QStringLiteral("orders@kava-paradeigma.gr");
    order->read.subject = QStringLiteral("ΠΑΡΑΓΓΕΛΙΑ");
    order->customer = kava;
    engine::Row row;
    row.code = QStringLiteral("D1001");
    row.qty = QStringLiteral("2");
    row.unit = engine::unitBoxes;
    row.score = 95;
    order->rows = {row, row};
    return order;
}

// A state out of demo mode whose account is a scripted source, with automatic
// mail to the office on, and a mail program and share sheet of the test's own.
class OrderSendTest : public StartedStateTest {
protected:
    void SetUp() override
    {
        StartedStateTest::SetUp();
        m_programs.addRecorder(QStringLiteral("xdg-open"));
        // The key is the name that mailKind selects below. The lambda captures the fixture, so the
        // source works from m_script, which the tests fill in or read after the start.
        m_state = start({.sourceMakers = {{QStringLiteral("scripted"), [this] {
                                               return testsupport::made(std::make_unique<testsupport::ScriptedSource>(
                                                   QStringLiteral("scripted"), m_script));
                                           }}}});
        useSettings([this](Settings &settings) {
            settings.demo = false;
            settings.mailKind = QStringLiteral("scripted");
            settings.autoSend = true;
            settings.officeEmail = QStringLiteral("office@poteia.gr");
            settings.outDir = path(QStringLiteral("exports"));
        });
    }

    // Changes a copy of the current settings, so a test names only the fields that differ and the
    // rest of SetUp stays in force. It waits for the save to end, so the next send already runs
    // under the new settings. It needs m_state, hence its place after start() in SetUp.
    void useSettings(const std::function<void(Settings &)> &change)
    {
        Settings settings = m_state->settings();
        change(settings);
        runTask(m_state->saveSettings(std::move(settings), true));
    }

    // Runs the send to its end on the fixture's doubles. A test that needs a failing share sheet,
    // or that acts while the send is under way, calls m_state->send() itself.
    SendOutcome send(const std::shared_ptr<Order> &order, SendWay way = SendWay::send)
    {
        return runTask(m_state->send(order, way, {&m_composer, &m_shareSheet}));
    }

    QList<OrderStat> records() { return runTask(m_state->loadStats()); }

    testsupport::FakePrograms m_programs;
    testsupport::SourceScript m_script;
    testsupport::ScriptedComposer m_composer{testsupport::Composer::opens};
    testsupport::ScriptedShareSheet m_shareSheet{true};
    // Declared last and so destroyed first, while the script and the doubles it was given still
    // exist.
    std::unique_ptr<AppState> m_state;
};

}  // namespace

// The direct way: the account takes the mail, so the mail program gets no draft. A finished send
// leaves its traces in the sent ids in memory, in the stored "sent" entry, in the statistics and
// in the customer remembered for the sender's address.
TEST_F(OrderSendTest, AnAccountThatSendsMailsTheWorkbookToTheOffice)
{
    m_script.sends = true;
    const SendOutcome outcome = send(orderOf(QStringLiteral("7")));
    EXPECT_EQ(outcome.way, QStringLiteral("sent"));
    EXPECT_EQ(outcome.warning, std::nullopt);
    ASSERT_EQ(m_script.sent.size(), 1);
    EXPECT_EQ(m_script.sent[0].to, QStringLiteral("office@poteia.gr"));
    EXPECT_EQ(m_script.sent[0].subject, QStringLiteral("Παραγγελία: Κάβα Παράδειγμα"));
    EXPECT_EQ(m_script.sent[0].fileName, QStringLiteral("Κάβα Παράδειγμα - 16-12-2026.xlsx"));
    // An xlsx workbook is a ZIP archive, and those begin with "PK".
    EXPECT_TRUE(m_script.sent[0].bytes.startsWith("PK"));
    EXPECT_TRUE(m_composer.drafts.isEmpty());
    EXPECT_TRUE(m_state->sentIds().contains(QStringLiteral("7")));
    EXPECT_EQ(m_state->store().customerFor(u"orders@kava-paradeigma.gr"), kava);
    const platform::Json sent = m_state->storage().readJson(QStringLiteral("sent"));
    EXPECT_EQ(sent, (platform::Json{{"ids", {"7"}}}));

    // The same order again: one record, one sent id.
    send(orderOf(QStringLiteral("7")));
    const QList<OrderStat> recorded = records();
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded[0].via, QStringLiteral("sent"));
    EXPECT_EQ(m_state->sentIds().size(), 1);
}

// The script's sends flag is left alone here, and the account refuses. The refusal does not fail
// the send: it is kept as the last send error and the order goes on to the mail program, so the
// outcome is "email".
TEST_F(OrderSendTest, AnAccountThatCannotSendLeavesTheMailToTheMailProgram)
{
    const SendOutcome first = send(orderOf(QStringLiteral("7")));
    EXPECT_EQ(first.way, QStringLiteral("email"));
    EXPECT_EQ(m_state->lastSendError(), QStringLiteral("Αυτός ο λογαριασμός δεν στέλνει απευθείας."));
    send(orderOf(QStringLiteral("8")));
    ASSERT_EQ(m_composer.drafts.size(), 2);
    const services::MailDraft &draft = m_composer.drafts[0];
    EXPECT_EQ(draft.to, QStringLiteral("office@poteia.gr"));
    EXPECT_TRUE(draft.body.startsWith(QStringLiteral("Παραγγελία από πωλητή\n")));
    // Each send's workbook lies in a folder of its own.
    const QFileInfo one(draft.attachments.value(0));
    const QFileInfo two(m_composer.drafts[1].attachments.value(0));
    EXPECT_TRUE(one.exists() && two.exists());
    // Both orders have the same customer and day, so the folder alone tells the files apart. In a
    // shared folder the second workbook would replace the first while a mail program may still
    // read it.
    EXPECT_EQ(one.fileName(), two.fileName());
    EXPECT_NE(one.absolutePath(), two.absolutePath());

    // Without automatic mail nothing is tried, and the last error is cleared.
    useSettings([](Settings &settings) { settings.autoSend = false; });
    send(orderOf(QStringLiteral("9")));
    EXPECT_EQ(m_state->lastSendError(), std::nullopt);
}

TEST_F(OrderSendTest, ExportsAreSavedUnderFreeNamesAndSharesGoToTheShareSheet)
{
    EXPECT_EQ(send(orderOf(QStringLiteral("1")), SendWay::exportFile).way, QStringLiteral("export"));
    send(orderOf(QStringLiteral("2")), SendWay::exportFile);
    EXPECT_EQ(QFileInfo(m_state->lastExportPath()).fileName(), QStringLiteral("Κάβα Παράδειγμα - 16-12-2026 (2).xlsx"));
    EXPECT_TRUE(m_script.sent.isEmpty());

    EXPECT_EQ(send(orderOf(QStringLiteral("3")), SendWay::share).way, QStringLiteral("share"));
    ASSERT_EQ(m_shareSheet.shared.size(), 1);
    EXPECT_EQ(m_shareSheet.shared[0].subject, QStringLiteral("Παραγγελία: Κάβα Παράδειγμα"));
    // Orders 1 and 2 were exported and order 3 shared: each way of sending adds its record.
    EXPECT_EQ(records().size(), 3);
}

// The sent id and the record may be written only once the share sheet has taken the file. Written
// earlier, they would show an order as sent that reached nobody.
TEST_F(OrderSendTest, AFailedShareChangesNothing)
{
    testsupport::ScriptedShareSheet missing(false);
    try {
        runTask(m_state->send(orderOf(QStringLiteral("5")), SendWay::share, {&m_composer, &missing}));
        FAIL() << "no failure";
    } catch (const platform::AppError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Η κοινοποίηση αρχείων δεν είναι διαθέσιμη σε αυτό το σύστημα."));
    }
    EXPECT_FALSE(m_state->sentIds().contains(QStringLiteral("5")));
    EXPECT_TRUE(records().isEmpty());
}

TEST_F(OrderSendTest, EditsMadeWhileTheSendRunsAreNotPartOfIt)
{
    const std::shared_ptr<Order> order = orderOf(QStringLiteral("6"));
    // The order is emptied before the task is run to its end, so send() must have its own copy of
    // rows and customer by the time it returns. Read later, the record would show 0 lines and no
    // customer instead of 2 lines for kava.
    auto sending = m_state->send(order, SendWay::send, {&m_composer, &m_shareSheet});
    order->rows.clear();
    order->customer = std::nullopt;
    runTask(std::move(sending));
    const QList<OrderStat> recorded = records();
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded[0].lines, 2);
    EXPECT_EQ(recorded[0].customer, kava.name);
    EXPECT_EQ(m_composer.drafts.value(0).subject, QStringLiteral("Παραγγελία: Κάβα Παράδειγμα"));
}

TEST_F(OrderSendTest, InDemoModeNoAutomaticMailIsTriedAndNothingIsRecorded)
{
    useSettings([](Settings &settings) { settings.demo = true; });
    EXPECT_EQ(send(orderOf(QStringLiteral("m1"))).way, QStringLiteral("email"));
    // SetUp leaves automatic mail on and this account refuses to send, so an attempt would have
    // left its refusal here. No error means that none was made.
    EXPECT_EQ(m_state->lastSendError(), std::nullopt);
    EXPECT_TRUE(m_state->sentIds().contains(QStringLiteral("m1")));
}

// A mail program's workbook stays while it may still be read: a dispatch that
// no program took leaves nothing behind, and the next start clears the rest.
TEST_F(OrderSendTest, TheMailProgramsFolderGoesOnceNoProgramCanReadItAnyMore)
{
    const auto dispatchFolders = [this] {
        return QDir(path(QString())).entryList({QStringLiteral("brevanto-send-*")}, QDir::Dirs);
    };
    useSettings([](Settings &settings) { settings.autoSend = false; });
    EXPECT_EQ(send(orderOf(QStringLiteral("1"))).way, QStringLiteral("email"));
    ASSERT_EQ(dispatchFolders().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(m_composer.drafts.value(0).attachments.value(0)));

    testsupport::ScriptedShareSheet missing(false);
    EXPECT_THROW(runTask(m_state->send(orderOf(QStringLiteral("2")), SendWay::share, {&m_composer, &missing})),
                 platform::AppError);
    // Still the folder of order 1: the failed share removed its own and left alone the one a mail
    // program may be reading.
    EXPECT_EQ(dispatchFolders().size(), 1);

    // Reset first, since plain assignment would start the second state while the first still works
    // on the same directory.
    m_state.reset();
    m_state = start();
    EXPECT_TRUE(dispatchFolders().isEmpty());
}

// The catalog does not give the item its pieces per box: the two boxes of each
// line are recorded and picked as boxes, never as two pieces.
TEST_F(OrderSendTest, ABoxLineWithoutPiecesPerBoxIsRecordedAndPickedInBoxes)
{
    const std::shared_ptr<Order> order = orderOf(QStringLiteral("1"));
    for (engine::Row &row : order->rows)
        row.code = QStringLiteral("X-404");
    // The premise of the test: with a known box size the two boxes could be turned into pieces and
    // nothing below would hold.
    ASSERT_FALSE(m_state->perBoxOf(QStringLiteral("X-404")));
    send(order, SendWay::exportFile);
    QFile file(path(QStringLiteral("stats.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Looks at the file itself, so the unknown quantity is checked as stored, apart from how
    // loadStats() reads it back.
    EXPECT_TRUE((*platform::parseJson(file.readAll()))[0]["i"][0][2].is_null());
    const QList<OrderStat> recorded = records();
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_FALSE(recorded[0].items.value(0).qty);
    EXPECT_EQ(recorded[0].items.value(0).unsizedBoxes(), 2);

    // The day comes from the record, so the test does not depend on when it runs. The two lines of
    // the same item become one pick line: 2 + 2 = 4 boxes.
    const PickDay pick = PickDay::of(recorded, recorded[0].time.date(), false);
    ASSERT_EQ(pick.lines.size(), 1);
    const PickFigures unsized = pickFigures(pick.lines[0].total, std::nullopt);
    EXPECT_EQ(unsized.boxes, 4);
    EXPECT_EQ(unsized.pieces, std::nullopt);
    EXPECT_EQ(pickCustomers(pick.lines[0], std::nullopt), QStringLiteral("Κάβα Παράδειγμα (4)"));
    // Pieces per box known by now count the boxes at that size.
    EXPECT_EQ(pickFigures(pick.lines[0].total, 6).pieces, 24);
}
