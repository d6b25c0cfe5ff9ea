// Making and restoring backups through the central state, over support folders
// and secret stores of the tests' own.
#include "app/app_state.h"
#include "app/storage/write_gate_p.h"
#include "app/system/backup_file.h"
#include "app/system/backup_record_p.h"
#include "app/system/error_text.h"
#include "app/system/export_files.h"
#include "platform/folders.h"

#include "tests/support/coro.h"
#include "tests/support/fake_programs.h"
#include "tests/support/scripted_share_sheet.h"
#include "tests/support/secret_stores.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::Json;
using testsupport::runTask;

namespace {

const QString password = QStringLiteral("κλειδί αντιγράφου");

// Keeps secrets in memory and takes its time over every write, telling how many began.
class SlowSecretStore final : public platform::SecretStore {
public:
    // Reads pass straight through; only writes and removals are slowed.
    QCoro::Task<platform::SecretRead> read(QString name) override { return memory.read(std::move(name)); }
    QCoro::Task<bool> write(QString name, QString value) override
    {
        // Counted before the sleep, so a test can see that a write has begun while it is still
        // unfinished.
        ++writes;
        co_await QCoro::sleepFor(std::chrono::milliseconds(40));
        co_return co_await memory.write(std::move(name), std::move(value));
    }
    QCoro::Task<bool> remove(QString name) override
    {
        // Removals count as writes too, because a restore deletes the secrets that its backup
        // holds as null.
        ++writes;
        co_await QCoro::sleepFor(std::chrono::milliseconds(40));
        co_return co_await memory.remove(std::move(name));
    }

    testsupport::MemorySecretStore memory;
    int writes = 0;
};

class BackupRestoreTest : public testing::Test {
protected:
    void SetUp() override { qunsetenv("APPDATA"); }
    // The folder override is global, so it is cleared before the next test, which would otherwise
    // inherit folders that are deleted with this fixture.
    void TearDown() override { platform::overrideFolders(std::nullopt); }

    // A started state over a support folder of its own.
    std::unique_ptr<app::AppState> startIn(const QTemporaryDir &folder, std::unique_ptr<platform::SecretStore> secrets)
    {
        // Set before the state is built, so that init() already loads from this folder. The
        // override holds for the whole process: the latest call decides where any state goes.
        platform::overrideFolders(platform::Folders{folder.path(), folder.path(), folder.path()});
        auto state = std::make_unique<app::AppState>(app::StateServices{.secretStore = std::move(secrets)});
        runTask(state->init());
        return state;
    }

    // The state hands out its storage as const. The cast lets a test prepare documents and secrets
    // without going through the state's own methods.
    static app::Storage &storageOf(app::AppState &state) { return const_cast<app::Storage &>(state.storage()); }

    // Returns void because of the fatal assertion inside. The QFile closes when it goes out of
    // scope, so the bytes are on disk when the call returns.
    static void writeFile(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A missing file gives the marker "(missing)", so it cannot be mistaken for an empty one.
    static QByteArray fileIn(const QTemporaryDir &folder, const QString &name)
    {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    // The installation whose backup is restored: its settings, learned lines,
    // one secret, the statistics and no logo.
    QByteArray sourceBackup()
    {
        auto store = std::make_unique<testsupport::MemorySecretStore>();
        store->secrets.insert(QStringLiteral("imap_password"), QStringLiteral("πρώτος"));
        auto state = startIn(m_source, std::move(store));
        app::Settings settings = state->settings();
        settings.demo = false;
        settings.companyName = QStringLiteral("Ποτά Αιγαίου");
        runTask(state->saveSettings(settings));
        runTask(storageOf(*state).writeJson(QStringLiteral("learned"), Json{{"*", {{"ΝΕΡΟ 05", "D1001"}}}}));
        // Put straight into the folder, which is where the backup has to pick it up.
        writeFile(m_source, QStringLiteral("stats.json"), "[]");
        // The state ends with this function, so only the returned bytes outlive the source
        // installation.
        return runTask(state->makeBackup(password));
    }

    // The installation it is restored on: a logo, a relay key, lines marked as
    // not an item and a password of its own.
    std::unique_ptr<app::AppState> target(std::unique_ptr<platform::SecretStore> secrets)
    {
        // Points the global folders at the target. The source backup has to be made before this,
        // or its files would no longer be the ones in use.
        auto state = startIn(m_target, std::move(secrets));
        runTask(storageOf(*state).writeJson(QStringLiteral("not_items"), Json{{"t", {"ΜΕΤΑΦΟΡΙΚΑ"}}}));
        runTask(storageOf(*state).setSecret(QStringLiteral("relay_key"), QStringLiteral("relay")));
        runTask(storageOf(*state).setSecret(QStringLiteral("imap_password"), QStringLiteral("δεύτερος")));
        runTask(state->setLogo(std::nullopt));
        // Written past the state after its own logo is cleared, so it is the file in the folder
        // that a restore has to deal with.
        writeFile(m_target, QStringLiteral("logo.png"), "logo");
        return state;
    }

    static std::optional<QString> secretOf(app::AppState &state, const QString &name)
    {
        return runTask(storageOf(state).secret(name));
    }

    // Two folders keep the installations apart, so what turns up in the target after a restore
    // came through the backup.
    QTemporaryDir m_source;
    QTemporaryDir m_target;
};

}  // namespace

TEST_F(BackupRestoreTest, ARestoreReplacesDocumentsSecretsAndFilesAndReloadsTheState)
{
    // Made first, because target() redirects the folders and they must still point at the target
    // when the restore runs.
    const QByteArray backup = sourceBackup();
    auto memory = std::make_unique<testsupport::MemorySecretStore>();
    // The state owns the store after the move; this pointer is good only while the state lives.
    testsupport::MemorySecretStore *secrets = memory.get();
    auto state = target(std::move(memory));

    const QString date = runTask(state->restoreBackup(backup, password));
    // A restore returns the day on which the backup was made, which here is today.
    EXPECT_EQ(date, QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    // Read from the state and not the file, so this also shows that the restore reloaded it.
    EXPECT_EQ(state->settings().companyName, QStringLiteral("Ποτά Αιγαίου"));
    EXPECT_FALSE(state->demoMode());
    EXPECT_EQ(state->storage().readJson(QStringLiteral("learned")), (Json{{"*", {{"ΝΕΡΟ 05", "D1001"}}}}));
    // A document the source did not have is restored empty; so is every other of the nine.
    EXPECT_EQ(state->storage().readJson(QStringLiteral("not_items")), Json::object());
    EXPECT_EQ(secrets->secrets.value(QStringLiteral("imap_password")), QStringLiteral("πρώτος"));
    // Not set when the backup was made: deleted.
    EXPECT_FALSE(secrets->secrets.contains(QStringLiteral("relay_key")));
    // The source had no logo, so the target's must go, both from the folder and from the state.
    EXPECT_FALSE(QFile::exists(m_target.filePath(QStringLiteral("logo.png"))));
    EXPECT_FALSE(state->logo());
    EXPECT_EQ(fileIn(m_target, QStringLiteral("stats.json")), "[]");
    // Files first arrive under names ending in .restoring; none of them may be left once the
    // restore is done.
    EXPECT_TRUE(QDir(m_target.path()).entryList({QStringLiteral("*.restoring")}).isEmpty());
    EXPECT_FALSE(state->loading());
}

TEST_F(BackupRestoreTest, AWrongPasswordOrADamagedRecordChangesNothing)
{
    const QByteArray backup = sourceBackup();
    auto state = target(std::make_unique<testsupport::MemorySecretStore>());
    const Json settingsBefore = state->storage().readJson(QStringLiteral("settings"));

    // A file to restore, the password to try and the message expected.
    struct Attempt {
        QByteArray file;
        QString password;
        QString message;
    };
    // Each of the three records is broken in a single place: a file that is not base64, a secret
    // that is a number, a document that is text and not an object. They are encrypted properly
    // under the right password, so it is the check of the contents that has to refuse them.
    const Json badFile = {{"files", {{"logo.png", "not base64!"}}}};
    const Json badSecret = {{"secrets", {{"relay_key", 42}}}};
    const Json badDocument = {{"json", {{"settings", "text"}}}};
    const Attempt attempts[] = {
        {backup, QStringLiteral("λάθος"), QStringLiteral("Λάθος κωδικός (ή το αρχείο έχει αλλοιωθεί).")},
        {runTask(app::encryptBackup(badFile, password)), password, app::damagedBackupMessage()},
        {runTask(app::encryptBackup(badSecret, password)), password, app::damagedBackupMessage()},
        {runTask(app::encryptBackup(badDocument, password)), password, app::damagedBackupMessage()},
    };
    for (const Attempt &attempt : attempts) {
        EXPECT_EQ(testsupport::failureOf(state->restoreBackup(attempt.file, attempt.password)), attempt.message);
        // Each attempt must leave two documents, a secret and a file as they were. A restore that
        // wrote anything before it had checked the whole record would fail here.
        EXPECT_EQ(state->storage().readJson(QStringLiteral("settings")), settingsBefore);
        EXPECT_EQ(state->storage().readJson(QStringLiteral("not_items")), (Json{{"t", {"ΜΕΤΑΦΟΡΙΚΑ"}}}));
        EXPECT_EQ(secretOf(*state, QStringLiteral("relay_key")), QStringLiteral("relay"));
        EXPECT_EQ(fileIn(m_target, QStringLiteral("logo.png")), "logo");
    }
}

TEST_F(BackupRestoreTest, TheRecordTakesTheDateAndOnlyTheNamesABackupCarries)
{
    // Each section mixes a name a backup carries with one it does not, the last being a path that
    // climbs out of the folder.
    Json record = {{"date", "2026-03-05T10:20:30.000"},
                   {"json", {{"settings", {{"days", 5}}}, {"kolv_config", {{"rev", 3}}}}},
                   {"secrets", {{"relay_key", nullptr}, {"kolv_session", "stolen"}}},
                   {"files", {{"logo.png", "AAEC"}, {"../evil", "AAEC"}}}};
    const app::BackupRestore restore = app::restoreOf(record);
    EXPECT_EQ(restore.date, QStringLiteral("05/03/2026"));
    // Documents and secrets are listed only if the record has them, so one known name and one
    // foreign name leave a single entry.
    ASSERT_EQ(restore.documents.size(), 1);
    EXPECT_EQ(restore.documents[0].first, QStringLiteral("settings"));
    ASSERT_EQ(restore.secrets.size(), 1);
    // A null secret is kept as an entry without a value, which tells the restore to delete it.
    // Dropping the entry would leave the target's old secret in place.
    EXPECT_EQ(restore.secrets[0], (std::pair<QString, std::optional<QString>>{QStringLiteral("relay_key"), {}}));
    // Files differ from documents here: all five names are listed even though the record holds one
    // of them. Those without bytes stand for files to remove.
    ASSERT_EQ(restore.files.size(), 5);
    for (const auto &[name, bytes] : restore.files)
        EXPECT_EQ(bytes.has_value(), name == u"logo.png") << name.toStdString();
    // A date that cannot be read, or is missing, gives an empty string and does not make the
    // record invalid.
    record["date"] = "yesterday";
    EXPECT_EQ(app::restoreOf(record).date, QString());
    record.erase("date");
    EXPECT_EQ(app::restoreOf(record).date, QString());
}

TEST_F(BackupRestoreTest, ABackupIsSavedIntoTheChosenFolderOrHandedToTheShareSheet)
{
    testsupport::FakePrograms programs;
    programs.addRecorder(QStringLiteral("xdg-open"));
    auto state = startIn(m_source, std::make_unique<testsupport::MemorySecretStore>());
    QTemporaryDir stick;
    // With a folder given, the result is the full path of the saved file.
    const QString path = runTask(state->exportBackup(password, stick.path(), {}));
    EXPECT_EQ(path, QDir(stick.path()).filePath(app::backupFileName(QDateTime::currentDateTime())));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Decrypting the saved bytes shows that the file is a complete backup and not just a file of
    // the right name.
    EXPECT_EQ(runTask(app::decryptBackup(saved.readAll(), password))["app"], "1.4.11");

    testsupport::ScriptedShareSheet shareSheet(true);
    // Without a folder the file goes to the share sheet, and the result is the word "share" in
    // place of a path.
    EXPECT_EQ(runTask(state->exportBackup(password, std::nullopt, {nullptr, &shareSheet})), QStringLiteral("share"));
    ASSERT_EQ(shareSheet.shared.size(), 1);
    EXPECT_EQ(shareSheet.shared[0].subject, QStringLiteral("Αντίγραφο ασφαλείας Brevanto"));
    EXPECT_EQ(shareSheet.shared[0].text, QString());
    // Fatal, as the next line takes the first file.
    ASSERT_EQ(shareSheet.shared[0].files.size(), 1);
    EXPECT_TRUE(shareSheet.shared[0].files[0].endsWith(QStringLiteral(".bvdata")));
}

TEST_F(BackupRestoreTest, NoBackupIsMadeWhileASecretCannotBeRead)
{
    platform::overrideFolders(platform::Folders{m_source.path(), m_source.path(), m_source.path()});
    // The storage is used without a state, so the failure comes from building the record itself.
    app::Storage storage(std::make_unique<testsupport::FailingSecretStore>());
    runTask(storage.init());
    // A secret that cannot be read must not be taken for one that is not set: it would go into the
    // backup as null, and a restore would then delete it. So making the record fails.
    const QString message = testsupport::failureOf(app::backupRecord(storage, QDateTime::currentDateTime()));
    // The message names the secret that could not be read, and the next check that it says no
    // backup was made.
    EXPECT_TRUE(message.contains(QStringLiteral("«company_settings»"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("δεν δημιουργήθηκε"))) << message.toStdString();
}

// A record asked for while a restore writes its secrets waits for the restore
// to end; otherwise it would land between the restored files and the reload.
TEST_F(BackupRestoreTest, StatisticsWaitBehindARestoreUntilItsReloadEnds)
{
    // If the restore did not hold the record back, the restored stats.json, an empty list, could
    // replace it.
    const QByteArray backup = sourceBackup();
    // The 40 ms pause in every secret write gives the test a stretch of time in which the restore
    // is certainly still under way.
    auto slow = std::make_unique<SlowSecretStore>();
    SlowSecretStore *secrets = slow.get();
    auto state = target(std::move(slow));
    QStringList ended;
    // The lambda captures nothing and takes all it needs as parameters, which a coroutine copies
    // into its own frame. The same goes for the one below.
    auto restoring = [](app::AppState *state, QByteArray file, QStringList *ended) -> QCoro::Task<> {
        QCoro::Task<QString> restoring = state->restoreBackup(std::move(file), password);
        co_await std::move(restoring);
        ended->append(QStringLiteral("restore"));
    };
    auto recording = [](app::AppState *state, QStringList *ended) -> QCoro::Task<> {
        app::Order order;
        order.header.id = QStringLiteral("m:7");
        QCoro::Task<> recording = state->recordStat(order, QStringLiteral("export"), state->clock().now());
        co_await std::move(recording);
        ended->append(QStringLiteral("record"));
    };
    // target() has already stored two secrets through this store, so the count does not start at
    // zero.
    const int writesBefore = secrets->writes;
    // A QCoro task starts running when it is called, so the restore is already under way before
    // anything awaits it.
    QCoro::Task<> restore = restoring(state.get(), backup, &ended);
    QEventLoop loop;
    // Runs the event loop until the restore begins its first secret write. Only then is it certain
    // that the statistic is asked for in the middle of the restore.
    while (secrets->writes == writesBefore)
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    QCoro::Task<> record = recording(state.get(), &ended);
    // Waits for the restore first, but the order in the list is set by the coroutines themselves
    // as each one ends, not by these two calls.
    runTask(std::move(restore));
    runTask(std::move(record));
    EXPECT_EQ(ended, (QStringList{QStringLiteral("restore"), QStringLiteral("record")}));
    // The backup held an empty list, so exactly one entry shows that the record was added after
    // the restored file was in place and was not lost in the reload.
    const QList<app::OrderStat> records = runTask(state->loadStats());
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].id, QStringLiteral("m:7"));
}

TEST(WriteGate, ClosingWaitsForThoseInsideAndKeepsNewcomersOutUntilItOpens)
{
    app::WriteGate gate;
    QStringList steps;
    auto writer = [](app::WriteGate *gate, QStringList *steps, QString name) -> QCoro::Task<> {
        QCoro::Task<app::WriteGate::Pass> entering = gate->enter();
        // The pass keeps the writer inside the gate until the coroutine ends and its locals are
        // destroyed.
        app::WriteGate::Pass pass = co_await std::move(entering);
        steps->append(name + QStringLiteral(" in"));
        // Entering again while inside never waits, even with a closing pending.
        QCoro::Task<app::WriteGate::Pass> reentering = gate->enter();
        app::WriteGate::Pass again = co_await std::move(reentering);
        // Stays inside long enough for the closing to be asked for meanwhile.
        co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        steps->append(name + QStringLiteral(" out"));
    };
    auto restorer = [](app::WriteGate *gate, QStringList *steps) -> QCoro::Task<> {
        QCoro::Task<app::WriteGate::Pass> closing = gate->close();
        // Resumes only when those inside have left. The gate stays closed as long as this pass
        // lives, so "opens" is noted just before it really opens.
        app::WriteGate::Pass pass = co_await std::move(closing);
        steps->append(QStringLiteral("closed"));
        co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        steps->append(QStringLiteral("opens"));
    };
    // Runs up to its sleep at once, so "a" is inside before the next line asks for the closing,
    // which therefore has to wait.
    QCoro::Task<> first = writer(&gate, &steps, QStringLiteral("a"));
    QCoro::Task<> closing = restorer(&gate, &steps);
    // A newcomer that comes while the gate is closed, however late the timers of
    // a loaded machine fire.
    QCoro::Task<> late = [](app::WriteGate *gate, QStringList *steps) -> QCoro::Task<> {
        // This lambda is a temporary that is gone after the statement, while the coroutine runs
        // on. Captures would dangle after the first suspension; parameters live in the coroutine's
        // frame.
        while (!gate->isClosed())
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        QCoro::Task<app::WriteGate::Pass> entering = gate->enter();
        app::WriteGate::Pass pass = co_await std::move(entering);
        steps->append(QStringLiteral("b in"));
    }(&gate, &steps);
    runTask(std::move(first));
    runTask(std::move(closing));
    runTask(std::move(late));
    // "a" enters and leaves, only then is the gate closed, and "b" gets in after it opens. A
    // closing that did not wait would put "closed" before "a out"; a gate that let newcomers
    // through would put "b in" before "opens".
    EXPECT_EQ(steps, (QStringList{QStringLiteral("a in"), QStringLiteral("a out"), QStringLiteral("closed"),
                                  QStringLiteral("opens"), QStringLiteral("b in")}));
    // With every coroutine finished no pass is left, so the gate must be open again.
    EXPECT_FALSE(gate.isClosed());
}
