/*
 * Starts an AppState on a temporary folder and an in-memory secret store, then checks what it
 * holds in memory, what reaches its JSON documents and secrets, and what a further start reads
 * back. Documents from an earlier run are written by seed() before start() builds the state and
 * runs init() to its end. Coroutines are driven by runTask, so a check after it sees a settled
 * state; the overlap test holds two unfinished saves on purpose. The interface language belongs to
 * the process and not to a state, so a test that switches it must put Greek back.
 */
#include "app/app_state.h"

#include "app/storage/translation.h"
#include "app/system/error_text.h"
#include "engine/learned_store_json.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "tests/support/coro.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/qt_printers.h"
#include "tests/support/read_only_folder.h"
#include "tests/support/secret_stores.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace app;
using testsupport::runTask;

namespace {

// A fresh state on its own support folder and an in-memory secret store that
// outlives it, so that a second start sees what the first one left.
class AppStateTest : public testing::Test {
protected:
    // All the folders point at one temporary directory, so documents and the default export folder
    // both lie below m_dir. The override counts for the whole process and must be in place before
    // seed() or start() touches the disk.
    void SetUp() override { platform::overrideFolders(platform::Folders{m_dir.path(), m_dir.path(), m_dir.path()}); }
    // Undone before the fixture destroys m_dir, so that nothing later is sent to a deleted folder.
    void TearDown() override { platform::overrideFolders(std::nullopt); }

    // Returns a state that has finished init(). A second call in the same test plays a restart:
    // the new state shares the folder and m_secrets with the one before, and no objects in memory.
    std::unique_ptr<AppState> start()
    {
        // A state owns its secret store, so it gets one that forwards. The secrets themselves stay
        // in the fixture, where a test can read them after the state is gone.
        auto state =
            std::make_unique<AppState>(app::StateServices{.secretStore = std::make_unique<SharedSecrets>(m_secrets)});
        runTask(state->init());
        return state;
    }
    // Writes documents before a start, as an earlier run would have.
    void seed(const std::function<QCoro::Task<>(Storage &)> &write)
    {
        // Has the same folder and secrets as the state to come, and is gone when seed() returns.
        Storage storage(std::make_unique<SharedSecrets>(m_secrets));
        runTask(storage.init());
        // A coroutine lambda keeps its captures in the closure, not in the coroutine frame. The
        // closure lives in write, which outlasts runTask, so captures such as ids or learned in
        // the tests below stay valid while the coroutine is suspended.
        runTask(write(storage));
    }

    // Forwards to the secrets of the fixture.
    class SharedSecrets final : public platform::SecretStore {
    public:
        explicit SharedSecrets(testsupport::MemorySecretStore &target) : m_target(target) {}
        QCoro::Task<platform::SecretRead> read(QString name) override { return m_target.read(name); }
        QCoro::Task<bool> write(QString name, QString value) override { return m_target.write(name, value); }
        QCoro::Task<bool> remove(QString name) override { return m_target.remove(name); }

    private:
        testsupport::MemorySecretStore &m_target;
    };

    QTemporaryDir m_dir;
    // Outlives the states local to a test body, which reach it by reference through SharedSecrets.
    // GoogleTest makes a new fixture for each test, so each begins without secrets.
    testsupport::MemorySecretStore m_secrets;
};

}  // namespace

TEST_F(AppStateTest, FirstStartMakesAnInstallationCodeAndKeepsIt)
{
    const auto first = start();
    EXPECT_FALSE(first->loading());
    EXPECT_FALSE(first->error());
    // Two groups of four, without I, O, 0 and 1, which are easily misread: ABCD-EFGH matches,
    // ABCD-EFG1 does not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}$"))
                    .match(first->installationCode())
                    .hasMatch())
        << first->installationCode().toStdString();
    // The code is kept twice, as a secret and in the device document. The document is what a start
    // falls back on when the secret is lost.
    EXPECT_EQ(m_secrets.secrets.value(QStringLiteral("device_code")), first->installationCode());
    EXPECT_EQ(first->storage().readJson(QStringLiteral("device"))["code"], first->installationCode().toStdString());
    EXPECT_TRUE(first->settings().demo);
    EXPECT_TRUE(first->isDesktop());

    const QString code = first->installationCode();
    // The first state is still alive here, so the code must have been stored during its init() and
    // not when it is destroyed.
    const auto second = start();
    EXPECT_EQ(second->installationCode(), code);
}

TEST_F(AppStateTest, LostSecretTakesTheStoredDeviceCode)
{
    seed([](Storage &storage) -> QCoro::Task<> {
        platform::Json device = {{"code", "ABCD-EFGH"}};
        co_await storage.writeJson(QStringLiteral("device"), std::move(device));
    });
    const auto state = start();
    EXPECT_EQ(state->installationCode(), QStringLiteral("ABCD-EFGH"));
    // The code from the document is used as it is, and the start does not copy it back into the
    // secret store.
    EXPECT_FALSE(m_secrets.secrets.contains(QStringLiteral("device_code")));
}

TEST_F(AppStateTest, CompanySettingsOverlayTheUsersAndStayApartWhenSaved)
{
    // The settings document seeded next holds another companyName, so the checks can tell which
    // source won. The secret has no salesName, which therefore comes from the document.
    m_secrets.secrets.insert(QStringLiteral("company_settings"), QStringLiteral("{\"companyName\":\"Ποτά Αιγαίου\"}"));
    seed([](Storage &storage) -> QCoro::Task<> {
        platform::Json settings = {{"companyName", "Δική μου"}, {"salesName", "Νίκος"}};
        co_await storage.writeJson(QStringLiteral("settings"), std::move(settings));
    });
    const auto state = start();
    EXPECT_EQ(state->settings().companyName, QStringLiteral("Ποτά Αιγαίου"));
    EXPECT_EQ(state->settings().salesName, QStringLiteral("Νίκος"));

    Settings changed = state->settings();
    changed.companyName = QStringLiteral("Ποτά Ιονίου");
    runTask(state->saveSettings(changed));
    // The seeded document did hold companyName. Saving removes it there and writes it to the
    // secret alone, so the two places cannot disagree later.
    EXPECT_FALSE(state->storage().readJson(QStringLiteral("settings")).contains("companyName"));
    // Compared as exact text: the secret holds the company's own key and none of the other
    // settings.
    EXPECT_EQ(m_secrets.secrets.value(QStringLiteral("company_settings")),
              QStringLiteral("{\"companyName\":\"Ποτά Ιονίου\"}"));
    EXPECT_EQ(state->companySettingsJson(), QStringLiteral("{\"companyName\":\"Ποτά Ιονίου\"}"));
}

TEST_F(AppStateTest, ReadOnlyDocumentsStillStartWithTheirDataAndRefuseChanges)
{
    seed([](Storage &storage) -> QCoro::Task<> {
        platform::Json settings = {{"companyName", "Ποτά Αιγαίου"}};
        co_await storage.writeJson(QStringLiteral("settings"), std::move(settings));
    });
    // Locked only after seed(), which has to write. Declared before the state, so the folder stays
    // locked for as long as the state lives.
    const testsupport::ReadOnlyFolder locked(m_dir.path());
    // Permissions do not bind some users, such as root, so the lock is tried out and not assumed.
    if (!locked.holds())
        GTEST_SKIP() << "this file system cannot make a folder read-only for this user";

    const auto state = start();
    EXPECT_TRUE(state->storage().readOnly());
    EXPECT_FALSE(state->error());
    EXPECT_EQ(state->settings().companyName, QStringLiteral("Ποτά Αιγαίου"));
    // The secret store lies outside the locked folder and still takes the code that the device
    // document cannot.
    EXPECT_EQ(state->installationCode(), m_secrets.secrets.value(QStringLiteral("device_code")));
    // A refused save leaves the state as stored, not as asked.
    Settings changed = state->settings();
    changed.companyName = QStringLiteral("Ποτά Ιονίου");
    changed.language = QStringLiteral("en");
    // The refusal has to reach the caller as an AppError; a save that failed silently would look
    // done.
    EXPECT_THROW(runTask(state->saveSettings(changed)), platform::AppError);
    EXPECT_EQ(state->settings().companyName, QStringLiteral("Ποτά Αιγαίου"));
    // The language is applied apart from the settings, so it needs its own check that the refused
    // save did not switch it.
    EXPECT_EQ(app::i18n::language(), QStringLiteral("el"));
}

TEST_F(AppStateTest, IdListsSurviveARestartNewestKept)
{
    // The document lists the newest first and oldestFirst() turns that round: id3000 is written
    // first and comes back last.
    nlohmann::ordered_json ids = nlohmann::ordered_json::array();
    for (int i = 3000; i >= 1; --i)  // newest first
        ids.push_back("id" + std::to_string(i));
    seed([ids](Storage &storage) -> QCoro::Task<> {
        platform::Json read = {{"ids", ids}};
        co_await storage.writeJson(QStringLiteral("read"), std::move(read));
    });
    const auto state = start();
    // An assertion that ends the test, since first() and last() below need a list that is not
    // empty.
    ASSERT_EQ(state->readIds().size(), 3000);
    EXPECT_EQ(state->readIds().oldestFirst().first(), QStringLiteral("id1"));
    EXPECT_EQ(state->readIds().oldestFirst().last(), QStringLiteral("id3000"));
    // Read and sent ids are separate lists; without a document of its own the sent list is empty.
    EXPECT_TRUE(state->sentIds().oldestFirst().isEmpty());
}

TEST_F(AppStateTest, LearnedMemoryLoadsFromItsDocuments)
{
    seed([](Storage &storage) -> QCoro::Task<> {
        platform::Json learned = {{"*", {{"ΒΟΤΚΑ", "12"}, {"ΤΖΙΝ", 7}}}};
        platform::Json senders = {{"a@b.gr", {{"code", "C1"}, {"name", "Άλφα"}}}};
        platform::Json settings = {{"sharedDomains", {"@Shared.gr"}}};
        co_await storage.writeJson(QStringLiteral("learned"), std::move(learned));
        co_await storage.writeJson(QStringLiteral("senders"), std::move(senders));
        co_await storage.writeJson(QStringLiteral("settings"), std::move(settings));
    });
    const auto state = start();
    // No scope is named in the first argument, and the code is found in the "*" scope. It was
    // stored as the number 7 and is read as the text "7".
    EXPECT_EQ(state->store().learnedCode({}, QStringLiteral("ΤΖΙΝ")), QStringLiteral("7"));
    EXPECT_EQ(state->store().customerFor(QStringLiteral("a@b.gr"))->name, QStringLiteral("Άλφα"));
    // Stored with a capital S and asked for in lower case: domains are compared without regard to
    // case.
    EXPECT_TRUE(state->store().isShared(QStringLiteral("x@shared.gr")));
}

// Years of corrections: the everyone scope is read beside the others, and the
// memory comes back whole, scopes and lines in their stored order.
TEST_F(AppStateTest, ALargeLearnedMemoryLoadsWholeInItsOrder)
{
    platform::Json everyone = platform::Json::object();
    platform::Json kava = platform::Json::object();
    for (int k = 0; k < 5000; ++k) {
        // The numbers in the lines run down from 4999 to 0 while the codes run up, so the stored
        // order is not the sorted one and a loader that sorts would be noticed.
        const std::string line = "ΓΡΑΜΜΗ " + std::to_string(4999 - k);
        everyone[line] = "C" + std::to_string(k);
        if (k % 7 == 0)
            kava[line] = k;  // not text: read as its text
    }
    // The last scope holds a number where an object of lines belongs. It is dropped on loading,
    // without harm to the others, and so is missing from expected.
    platform::Json learned = {{"Κάβα", kava}, {"*", everyone}, {"χαλασμένο", 3}};
    seed([learned](Storage &storage) -> QCoro::Task<> {
        co_await storage.writeJson(QStringLiteral("learned"), learned);
    });
    const auto state = start();
    platform::Json expected = {{"Κάβα", platform::Json::object()}, {"*", everyone}};
    // For k = 7 the line ends in 4992 and its code was stored as the number 7; dump() gives the
    // text "7" that must come back.
    for (const auto &[line, code] : kava.items())
        expected["Κάβα"][line] = code.dump();
    // Comparing the encoded text also compares the order of scopes and lines.
    EXPECT_EQ(platform::encodeJson(engine::learnedToJson(state->store().learned())), platform::encodeJson(expected));
}

TEST_F(AppStateTest, AFailedSecretWriteIsTriedAgainAtTheNextSave)
{
    // Reads what the fixture holds; writes fail until allowed.
    class RefusingSecrets final : public platform::SecretStore {
    public:
        // Both are held by reference. The test can still switch allowed after the store has moved
        // into the state, and both must outlive that state.
        RefusingSecrets(testsupport::MemorySecretStore &target, const bool &allowed)
            : m_target(target)
            , m_allowed(allowed)
        {}
        QCoro::Task<platform::SecretRead> read(QString name) override { return m_target.read(name); }
        QCoro::Task<bool> write(QString name, QString value) override
        {
            if (m_allowed)
                return m_target.write(name, value);
            // The closure dies with this statement, which is harmless because the lambda captures
            // nothing. The coroutine is a lambda because write() itself returns a ready task on
            // its other path, and a function cannot mix return with co_return.
            return []() -> QCoro::Task<bool> { co_return false; }();
        }
        QCoro::Task<bool> remove(QString name) override { return m_target.remove(name); }

    private:
        testsupport::MemorySecretStore &m_target;
        const bool &m_allowed;
    };
    m_secrets.secrets.insert(QStringLiteral("company_settings"), QStringLiteral("{\"companyName\":\"Α\"}"));
    bool allowed = false;
    AppState state(app::StateServices{.secretStore = std::make_unique<RefusingSecrets>(m_secrets, allowed)});
    runTask(state.init());
    Settings changed = state.settings();
    changed.companyName = QStringLiteral("Β");
    // A refused secret does not make the save throw. The state goes on reporting what the store
    // really holds, as the next check shows.
    runTask(state.saveSettings(changed));
    EXPECT_EQ(state.companySettingsJson(), QStringLiteral("{\"companyName\":\"Α\"}"));

    allowed = true;
    // The same settings as in the refused save: they must not be passed over as already stored.
    runTask(state.saveSettings(changed));
    EXPECT_EQ(m_secrets.secrets.value(QStringLiteral("company_settings")), QStringLiteral("{\"companyName\":\"Β\"}"));
    EXPECT_EQ(state.companySettingsJson(), QStringLiteral("{\"companyName\":\"Β\"}"));
}

// Saves that overlap on a full disk: the state ends as the next start finds it,
// whichever of them the disk takes.
TEST_F(AppStateTest, OverlappingSavesTheDiskRefusesEndAsTheNextStartFindsThem)
{
    // Each letter takes two bytes in UTF-8, so this value alone needs at least 800,000 bytes and
    // cannot fit on the nearly full disk.
    const QString tooLarge(400'000, u'Φ');
    const struct {
        const char *what;
        QString later;
        bool laterFits;
    } cases[] = {
        {"the later save fits", QStringLiteral("/srv/παραγγελίες"), true},
        {"neither fits", tooLarge, false},
    };
    for (const auto &[what, laterOutDir, laterFits] : cases) {
        QString kept;
        {
            // The block ends the state and lifts the size limit before the start that follows it,
            // which then plays a restart.
            const auto state = start();
            // What must remain is the later value if it fits, else the one this round started
            // with. Both rounds share a folder, so in the second that is the path the first round
            // saved.
            kept = laterFits ? laterOutDir : state->settings().outDir;
            Settings first = state->settings();
            first.outDir = tooLarge;
            Settings later = state->settings();
            later.outDir = laterOutDir;
            // Set after start(), so that the documents written during init() are not refused.
            const testsupport::FileSizeLimit full = testsupport::nearlyFullDisk(m_dir.path());
            // A QCoro task runs as soon as it is called, up to its first suspension. Both saves
            // are therefore begun before either is waited for.
            QCoro::Task<> savingFirst = state->saveSettings(first);
            QCoro::Task<> savingLater = state->saveSettings(later);
            EXPECT_THROW(runTask(std::move(savingFirst)), platform::AppError) << what;
            if (laterFits)
                EXPECT_NO_THROW(runTask(std::move(savingLater))) << what;
            else
                EXPECT_THROW(runTask(std::move(savingLater)), platform::AppError) << what;
            // When the first save fails it must not put its old value back over what the later one
            // stored.
            EXPECT_EQ(state->settings().outDir, kept) << what;
        }
        // Asks the disk through a fresh state, so memory and document are held to the same answer.
        EXPECT_EQ(start()->settings().outDir, kept) << what;
    }
}

TEST_F(AppStateTest, TheExportFolderIsTheSettingElseTheDefaultInDocuments)
{
    const auto state = start();
    // outDir() gives the folder to use, while settings().outDir is the bare setting. With nothing
    // set, the folder lies below Documents, which the fixture has pointed at m_dir.
    EXPECT_EQ(state->outDir(), m_dir.path() + QStringLiteral("/Παραγγελίες Excel"));
    Settings changed = state->settings();
    changed.outDir = QStringLiteral("/srv/παραγγελίες");
    runTask(state->saveSettings(changed));
    EXPECT_EQ(state->outDir(), QStringLiteral("/srv/παραγγελίες"));
}

TEST_F(AppStateTest, NotificationsCoalescePerTurnOfTheEventLoop)
{
    AppState state;
    int heard = 0;
    QObject::connect(&state, &AppState::changed, [&] { ++heard; });
    state.notify();
    state.touch();
    state.notify();
    // The three calls above have only asked for a signal; it is sent once the event loop runs, and
    // once for all of them.
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, 1);
    // After a delivery the next call must ask for a signal again, or later changes would go
    // unheard.
    state.notify();
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, 2);
}

TEST_F(AppStateTest, AStartThatFailsPartWayEndsLoadingAndKeepsTheFailure)
{
    // A secret store that breaks its promise never to raise.
    class BrokenSecrets final : public platform::SecretStore {
    public:
        QCoro::Task<platform::SecretRead> read(QString) override
        {
            throw platform::AppError(QStringLiteral("Δεν ήταν δυνατή η ανάγνωση του αρχείου {0}."),
                                     {QStringLiteral("κλειδιά")});
            // Never reached, but a co_return makes this function a coroutine. The exception is
            // then kept in the task and raised where it is awaited, not where read() is called.
            co_return {};
        }
        QCoro::Task<bool> write(QString, QString) override { co_return false; }
        QCoro::Task<bool> remove(QString) override { co_return false; }
    };
    AppState state(app::StateServices{.secretStore = std::make_unique<BrokenSecrets>()});
    // init() does not pass the failure on: it ends normally and leaves it in error().
    runTask(state.init());
    EXPECT_FALSE(state.loading());
    // Kept as the error, so that it is shown in the language of the moment.
    EXPECT_EQ(shownMessage(state.error()), QStringLiteral("Δεν ήταν δυνατή η ανάγνωση του αρχείου κλειδιά."));
    // The same stored error is put into words again. The sentence is translated, while the
    // argument that replaces {0} stays as it was given.
    i18n::use(u"en");
    EXPECT_EQ(shownMessage(state.error()), QStringLiteral("The file κλειδιά could not be read."));
    i18n::use(u"el");
    // The code depends on a secret that could not be read, so none is made up.
    EXPECT_TRUE(state.installationCode().isEmpty());
}

// The demo company's domain is shared whenever the demo runs: from the start,
// not only once the settings have been saved.
TEST_F(AppStateTest, StartAndSaveGiveTheStoreTheSameSharedDomains)
{
    for (const bool demo : {true, false}) {
        SCOPED_TRACE(demo ? "demo" : "own data");
        // The demo domain stands ahead of the user's own, and the comparison below includes that
        // order.
        const QStringList expected = demo ? QStringList{AppState::demoCompanyDomain(), QStringLiteral("@Agora.gr")}
                                          : QStringList{QStringLiteral("@Agora.gr")};
        // Both rounds use one folder; this write replaces the settings document left by the round
        // before.
        seed([demo](Storage &storage) -> QCoro::Task<> {
            platform::Json settings = {{"demo", demo}, {"sharedDomains", {"@Agora.gr"}}};
            co_await storage.writeJson(QStringLiteral("settings"), std::move(settings));
        });
        const auto state = start();
        EXPECT_EQ(state->store().shared(), expected);
        EXPECT_EQ(state->store().isShared(QStringLiteral("maria@poteia-demo.gr")), demo);

        // Saves the settings unchanged, so the list can differ only if saving fills the store in
        // another way than starting does, for instance by losing the demo domain or adding it
        // twice.
        runTask(state->saveSettings(state->settings()));
        EXPECT_EQ(state->store().shared(), expected);
    }
}

TEST_F(AppStateTest, SavedSettingsApplyTheirDomainsAndLanguageAtOnce)
{
    const auto state = start();
    Settings changed = state->settings();
    // With the demo on, its domain would head the list expected below.
    changed.demo = false;
    changed.sharedDomains = {QStringLiteral("@Agora.gr")};
    runTask(state->saveSettings(changed));
    EXPECT_EQ(state->store().shared(), QStringList{QStringLiteral("@Agora.gr")});

    // Codes are matched exactly: "EN" is not "en", and an unknown code is ignored without an
    // error.
    runTask(state->setLanguage(QStringLiteral("EN")));
    EXPECT_EQ(state->settings().language, QStringLiteral("el"));
    runTask(state->setLanguage(QStringLiteral("en")));
    EXPECT_EQ(i18n::language(), QStringLiteral("en"));
    EXPECT_EQ(state->storage().readJson(QStringLiteral("settings"))["language"], "en");
    // Changing the language rewrites the settings document, which must keep the domains saved
    // before.
    EXPECT_EQ(state->storage().readJson(QStringLiteral("settings"))["sharedDomains"][0], "@Agora.gr");
    // Puts the process-wide language back for the tests that follow.
    runTask(state->setLanguage(QStringLiteral("el")));
}
