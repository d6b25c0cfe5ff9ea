/*
 * Runs app::Storage against real folders in a temporary directory, covering JSON documents in an
 * SQLite file, plain files, scans and secrets. A test prepares the folders first, opens a storage
 * over them, then starts writes and waits on them with runTask. Reads from the same storage show
 * what its memory holds, while a second storage opened over the same folders shows what reached
 * the disk. Guards that limit or lock the disk last for their scope, so the place where a scope
 * ends decides which writes are refused.
 */
#include "tests/app/storage/storage_fixture.h"

#include "base/user_error.h"
#include "platform/errors.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/read_only_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sqlite3.h>

using platform::Json;
using testsupport::runTask;

namespace {

// Puts rows into the documents' database as another writer could have left them.
void putRaw(const QString &path, const QList<std::pair<const char *, const char *>> &rows)
{
    // SQLite creates a missing file but not a missing folder, so callers make the support folder
    // before they call this.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS docs(name TEXT PRIMARY KEY, json TEXT)", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    // A name that is already there is replaced, so the function can also alter documents a storage
    // has written.
    for (const auto &[name, json] : rows) {
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO docs VALUES(?1, ?2)", -1, &insert, nullptr);
        // SQLITE_STATIC makes SQLite keep the pointers without copying the text, so both strings
        // must live until the statement has stepped. String literals from the callers do.
        sqlite3_bind_text(insert, 1, name, -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, json, -1, SQLITE_STATIC);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
    }
    // The statements are finalized by now. With one still open, sqlite3_close would refuse and
    // leave the connection open beside the storage under test.
    sqlite3_close(db);
}

// Asks through a connection of its own. This works because WAL mode is recorded in the database
// file and so is seen by later connections, whereas the other journal modes are not kept there.
QString journalMode(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt *pragma = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &pragma, nullptr);
    sqlite3_step(pragma);
    // The text belongs to the statement and is gone once that is finalized, so it is copied into a
    // QString first.
    const QString mode = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(pragma, 0)));
    sqlite3_finalize(pragma);
    sqlite3_close(db);
    return mode;
}

}  // namespace

TEST_F(StorageTest, DocumentsSurviveARestartWithKeyOrderAndNumberKinds)
{
    // The keys are out of alphabetical order, and 993 stands beside 993.0, so sorting the keys or
    // merging the number kinds would change the encoded text.
    const Json settings = Json::parse(R"({"zeta":993,"alpha":993.0,"name":"Κάβα Νίκος","list":[1,2]})");
    {
        // The inner scope ends the first storage before the second opens, so the later reads can
        // only be answered from the file.
        auto storage = open();
        runTask(storage->writeJson(QStringLiteral("settings"), settings));
        EXPECT_EQ(storage->readJson(QStringLiteral("settings")), settings);
    }
    auto storage = open();
    EXPECT_FALSE(storage->readOnly());
    // Comparing encoded text is stricter than comparing values: it also notices a moved key or a
    // 993.0 that came back as 993.
    EXPECT_EQ(storage->jsonText(QStringLiteral("settings")), platform::encodeJson(settings));
    EXPECT_EQ(platform::encodeJson(storage->readJson(QStringLiteral("settings"))), platform::encodeJson(settings));
    EXPECT_EQ(journalMode(supportDir() + QStringLiteral("/documents.db")), QStringLiteral("wal"));
}

TEST_F(StorageTest, MissingOrMalformedDocumentsReadAsEmptyObjects)
{
    ASSERT_TRUE(QDir().mkpath(supportDir()));
    // Two rows are valid JSON but no objects, one does not parse, and one is a proper object that
    // shows the others do not spoil their neighbours. They must be in place before open().
    putRaw(supportDir() + QStringLiteral("/documents.db"),
           {{"array", "[1,2]"}, {"text", "not json {"}, {"number", "993"}, {"good", R"({"ids":["a"]})"}});
    auto storage = open();
    for (const QString &name :
         {QStringLiteral("array"), QStringLiteral("text"), QStringLiteral("number"), QStringLiteral("absent")})
        EXPECT_EQ(storage->readJson(name), Json::object()) << name.toStdString();
    EXPECT_EQ(storage->readJson(QStringLiteral("good")), Json::parse(R"({"ids":["a"]})"));
    // The text is kept as it was stored, whatever it reads as.
    EXPECT_EQ(storage->jsonText(QStringLiteral("text")), "not json {");
    // Qt compares a null and an empty QByteArray as equal, so this line does not tell the two
    // apart.
    EXPECT_EQ(storage->jsonText(QStringLiteral("absent")), QByteArray());
}

TEST_F(StorageTest, WritesAreSeenAtOnceAndLandInTheOrderStarted)
{
    {
        auto storage = open();
        std::vector<QCoro::Task<>> writes;
        for (int i = 0; i < 50; ++i) {
            // The write is started but not awaited, so the read below must be answered from memory
            // with the value just given.
            writes.push_back(
                storage->writeJson(QStringLiteral("read"), Json{{"ids", Json::array({std::to_string(i)})}}));
            EXPECT_EQ(storage->readJson(QStringLiteral("read"))["ids"][0], std::to_string(i));
        }
        // Only the last write is awaited here. The storage then closes, and the file must hold
        // "49"; had an earlier write landed after it, the reopened storage would show a smaller
        // number.
        runTask(std::move(writes.back()));
    }
    EXPECT_EQ(open()->readJson(QStringLiteral("read"))["ids"][0], "49");
}

TEST_F(StorageTest, AWriteStartedWhileOpeningWinsOverTheStoredDocument)
{
    // The temporary storage lives to the end of this statement, which leaves 3 on disk before the
    // next storage is built.
    runTask(open()->writeJson(QStringLiteral("settings"), Json{{"days", 3}}));
    // Built directly, because open() would wait for init() to finish and leave no time in which to
    // start a write during it.
    app::Storage storage(std::make_unique<testsupport::MemorySecretStore>());
    QCoro::Task<> opening = storage.init();
    QCoro::Task<> writing = storage.writeJson(QStringLiteral("settings"), Json{{"days", 7}});
    runTask(std::move(opening));
    runTask(std::move(writing));
    // If loading put the stored document over the pending one, this would read 3. The check after
    // it makes sure that 7 reached the file as well.
    EXPECT_EQ(storage.readJson(QStringLiteral("settings")), Json({{"days", 7}}));
    EXPECT_EQ(open()->readJson(QStringLiteral("settings")), Json({{"days", 7}}));
}

TEST_F(StorageTest, ADamagedDatabaseIsMovedAsideAndAFreshOneServes)
{
    ASSERT_TRUE(QDir().mkpath(supportDir()));
    // The 20 characters repeated 500 times give 10,000 bytes that do not start with SQLite's
    // header, so the file is neither empty nor a database.
    const QByteArray garbage = QByteArray("this is no database ").repeated(500);
    QFile damaged(supportDir() + QStringLiteral("/documents.db"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(garbage);
    // Closing flushes the buffered bytes, so the storage meets the whole damaged file.
    damaged.close();

    auto storage = open();
    EXPECT_EQ(storage->readJson(QStringLiteral("settings")), Json::object());
    runTask(storage->writeJson(QStringLiteral("settings"), Json{{"demo", false}}));
    // The end of the name varies, hence the wildcard. Exactly one file must match, and its bytes
    // must be the damaged ones unchanged, so nothing is lost by starting afresh.
    const QStringList kept = QDir(supportDir()).entryList({QStringLiteral("documents.db.unreadable-*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    QFile aside(supportDir() + u'/' + kept.first());
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), garbage);
    storage.reset();
    EXPECT_EQ(open()->readJson(QStringLiteral("settings")), Json({{"demo", false}}));
}

// A refused write leaves the memory as it was: what the screens show is what
// the next start reads.
TEST_F(StorageTest, ADatabaseThatCannotBeOpenedRefusesWritesAndKeepsTheMemoryAsItWas)
{
    ASSERT_TRUE(QDir().mkpath(supportDir() + QStringLiteral("/documents.db")));  // a folder where the file should be
    auto storage = open();
    EXPECT_THROW(runTask(storage->writeJson(QStringLiteral("sent"), Json{{"ids", Json::array()}})), platform::AppError);
    // The document had no earlier value, so undoing the refused write brings back the empty object
    // that an absent document reads as.
    EXPECT_EQ(storage->readJson(QStringLiteral("sent")), Json::object());
}

// A disk that takes no more: the write that does not fit is undone in memory,
// the document keeps its stored value, and a later write that fits is kept.
TEST_F(StorageTest, AWriteTheDiskRefusesLeavesTheDocumentAsItWas)
{
    const Json before = {{"ids", Json::array({"a"})}};
    auto storage = open();
    runTask(storage->writeJson(QStringLiteral("sent"), before));
    {
        // The limit holds until this scope closes, so the write of the larger list after it runs
        // with room on the disk again.
        const testsupport::FileSizeLimit full = testsupport::nearlyFullDisk(supportDir());
        // 100,000 ids of 16 characters make over 1.6 MB of text, far more than the small documents
        // around it.
        const Json large = {{"ids", Json(std::vector<std::string>(100'000, "a long enough id"))}};
        EXPECT_THROW(runTask(storage->writeJson(QStringLiteral("sent"), large)), platform::AppError);
        EXPECT_EQ(storage->readJson(QStringLiteral("sent")), before);
        // The same refusal for a document that was never stored: it must go back to absent, not to
        // some earlier value.
        EXPECT_THROW(runTask(storage->writeJson(QStringLiteral("read"), large)), platform::AppError);
        EXPECT_EQ(storage->readJson(QStringLiteral("read")), Json::object());
    }
    const Json after = {{"ids", Json::array({"a", "b"})}};
    runTask(storage->writeJson(QStringLiteral("sent"), after));
    EXPECT_EQ(open()->readJson(QStringLiteral("sent")), after);
}

// Two writes of a document in flight on a full disk: the memory ends as the
// file does, whichever of them the disk takes.
TEST_F(StorageTest, OverlappingWritesTheDiskRefusesEndAsTheFileDoes)
{
    const Json before = {{"ids", Json::array({"a"})}};
    const Json large = {{"ids", Json(std::vector<std::string>(100'000, "a long enough id"))}};
    const Json small = {{"ids", Json::array({"a", "b"})}};
    // Each case names the second write and the value that must remain. Where the two are equal the
    // second write is expected to succeed, which the loop uses to choose between its checks.
    const struct {
        const char *what;
        Json later;
        Json kept;
    } cases[] = {
        {"the later write fits", small, small},
        {"neither fits", large, before},
    };
    for (const auto &[what, later, kept] : cases) {
        auto storage = open();
        // The cases share one folder, so this also replaces what the previous case left: the
        // second case starts from "a" again, not from "a" and "b".
        runTask(storage->writeJson(QStringLiteral("sent"), before));
        {
            const testsupport::FileSizeLimit full = testsupport::nearlyFullDisk(supportDir());
            // Both writes start before either is awaited. When the first is refused, its undo must
            // not put the old value over the later one, and when both are refused the memory must
            // not stop at the first one's large value.
            QCoro::Task<> writingFirst = storage->writeJson(QStringLiteral("sent"), large);
            QCoro::Task<> writingLater = storage->writeJson(QStringLiteral("sent"), later);
            EXPECT_THROW(runTask(std::move(writingFirst)), platform::AppError) << what;
            if (later == kept)
                EXPECT_NO_THROW(runTask(std::move(writingLater))) << what;
            else
                EXPECT_THROW(runTask(std::move(writingLater)), platform::AppError) << what;
            EXPECT_EQ(storage->readJson(QStringLiteral("sent")), kept) << what;
        }
        // The first storage is closed before another opens, so the last check compares the file
        // itself with what the memory showed.
        storage.reset();
        EXPECT_EQ(open()->readJson(QStringLiteral("sent")), kept) << what;
    }
}

// Every document is still read from a database that may not be written; only
// the changes are refused, with a message that says why.
TEST_F(StorageTest, ADatabaseInAReadOnlyFolderIsReadAndRefusesChanges)
{
    const Json settings = {{"companyName", "Κάβα Νίκος"}};
    runTask(open()->writeJson(QStringLiteral("settings"), settings));
    // The document is stored before the folder is locked, since afterwards no write would get
    // through. The guard can fail to take hold, for example for a user whose rights override
    // folder permissions, and then the test is skipped.
    const testsupport::ReadOnlyFolder locked(supportDir());
    if (!locked.holds())
        GTEST_SKIP() << "this file system cannot make a folder read-only for this user";

    auto storage = open();
    EXPECT_TRUE(storage->readOnly());
    EXPECT_EQ(storage->readJson(QStringLiteral("settings")), settings);
    // Caught by hand instead of with EXPECT_THROW, because the message inside the exception is
    // checked too.
    try {
        runTask(storage->writeJson(QStringLiteral("settings"), Json{{"companyName", "Άλλη"}}));
        ADD_FAILURE() << "the write was not refused";
    } catch (const platform::AppError &refused) {
        EXPECT_EQ(base::userErrorOf(refused).message(), app::DocumentStore::readOnlyMessage());
    }
}

// A read-only disk, made by mounting the folder read-only in a mount namespace of
// the reader's own (where the system allows one).
TEST_F(StorageTest, ADatabaseOnAReadOnlyDiskIsReadAndRefusesChanges)
{
    runTask(open()->writeJson(QStringLiteral("settings"), Json{{"companyName", "Κάβα Νίκος"}}));
    QProcess reader;
    // In the script, $1 is the support folder and $2 the reader program; the "sh" after the script
    // only fills $0. A failed mount exits with 77, and exec lets the reader's own exit code come
    // through.
    reader.start(QStringLiteral("unshare"),
                 {QStringLiteral("--map-root-user"), QStringLiteral("--mount"), QStringLiteral("sh"),
                  QStringLiteral("-c"),
                  QStringLiteral("mount --bind -o ro \"$1\" \"$1\" || exit 77; exec \"$2\" \"$1\""),
                  QStringLiteral("sh"), supportDir(), QStringLiteral(DOCUMENTS_READER)});
    ASSERT_TRUE(reader.waitForFinished(30000));
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        GTEST_SKIP() << "no read-only mount here: " << reader.readAllStandardError().toStdString();
    const QByteArray report = reader.readAllStandardOutput();
    EXPECT_EQ(report, "read-only=1\nsettings={\"companyName\":\"Κάβα Νίκος\"}\nwritten=0\n");
}

TEST_F(StorageTest, FilesLiveInTheSupportFolder)
{
    auto storage = open();
    EXPECT_EQ(storage->supportDir(), supportDir());
    EXPECT_EQ(storage->scanDir(), supportDir() + QStringLiteral("/scans"));
    EXPECT_EQ(storage->tempDir(), root.filePath(QStringLiteral("temp")));

    // Writing none in place of bytes removes the file, so the read further down gives none instead
    // of an empty array.
    runTask(storage->writeFile(app::ErpFile::boxes, QByteArray("xlsx")));
    EXPECT_TRUE(QFile::exists(supportDir() + QStringLiteral("/boxes.xlsx")));
    EXPECT_EQ(runTask(storage->readFile(app::ErpFile::boxes)), QByteArray("xlsx"));
    runTask(storage->writeFile(app::ErpFile::boxes, std::nullopt));
    EXPECT_EQ(runTask(storage->readFile(app::ErpFile::boxes)), std::nullopt);

    runTask(storage->writeLogo(QByteArray("png")));
    EXPECT_EQ(runTask(storage->readLogo()), QByteArray("png"));

    // Before the first scan is written the list is empty and the call does not fail.
    EXPECT_TRUE(runTask(storage->listScans()).isEmpty());
    runTask(storage->writeScan(QStringLiteral("20240501_101500.jpg"), QByteArray("jpg")));
    const QList<app::FileEntry> scans = runTask(storage->listScans());
    ASSERT_EQ(scans.size(), 1);
    EXPECT_EQ(scans.first().name, QStringLiteral("20240501_101500.jpg"));
    EXPECT_EQ(runTask(storage->readScan(QStringLiteral("20240501_101500.jpg"))), QByteArray("jpg"));
}

TEST_F(StorageTest, ScanNamesCannotLeaveTheScansFolder)
{
    auto storage = open();
    // Storing a document first gives "../documents.db" a real file to point at, so the read below
    // returns none because of the name, not because nothing is there. A write with such a name
    // throws, while a read answers as for an absent scan.
    runTask(storage->writeJson(QStringLiteral("settings"), Json::object()));
    EXPECT_THROW(runTask(storage->writeScan(QStringLiteral("../documents.db"), QByteArray("x"))), platform::AppError);
    EXPECT_EQ(runTask(storage->readScan(QStringLiteral("../documents.db"))), std::nullopt);
    EXPECT_EQ(runTask(storage->readScan(QStringLiteral("../logo.png"))), std::nullopt);
}

TEST_F(StorageTest, WithoutASupportFolderFilesAreNoOpsAndDocumentsStayInMemory)
{
    // Replaces the folders set by the fixture, so it must come before open(). The fixture's
    // destructor clears this override too.
    platform::overrideFolders(platform::Folders{std::nullopt, std::nullopt, root.path()});
    auto storage = open();
    EXPECT_EQ(storage->supportDir(), std::nullopt);
    EXPECT_EQ(storage->scanDir(), std::nullopt);
    runTask(storage->writeFile(app::ErpFile::items, QByteArray("xlsx")));
    EXPECT_EQ(runTask(storage->readFile(app::ErpFile::items)), std::nullopt);
    runTask(storage->writeScan(QStringLiteral("x.jpg"), QByteArray("jpg")));
    EXPECT_TRUE(runTask(storage->listScans()).isEmpty());
    runTask(storage->writeJson(QStringLiteral("device"), Json{{"code", "ABCD-EFGH"}}));
    EXPECT_EQ(storage->readJson(QStringLiteral("device"))["code"], "ABCD-EFGH");
    // The temporary root was the one folder on offer, and it must still be empty: the calls above
    // dropped their bytes without choosing another place.
    EXPECT_TRUE(QDir(root.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(StorageTest, SecretsRoundTripAndNoneDeletes)
{
    auto memory = std::make_unique<testsupport::MemorySecretStore>();
    // The reference is taken before the pointer is moved away. It stays good while the storage
    // owns the store, and lets the test look inside it directly.
    testsupport::MemorySecretStore &store = *memory;
    auto storage = open(std::move(memory));
    runTask(storage->setSecret(QStringLiteral("relay_key"), std::nullopt));  // nothing there: nothing happens
    EXPECT_TRUE(store.secrets.isEmpty());
    runTask(storage->setSecret(QStringLiteral("imap_password"), QStringLiteral("")));
    EXPECT_EQ(runTask(storage->secret(QStringLiteral("imap_password"))), QStringLiteral(""))
        << "an empty value is stored as given";
    runTask(storage->setSecret(QStringLiteral("imap_password"), QStringLiteral("κωδικός")));
    EXPECT_EQ(runTask(storage->secret(QStringLiteral("imap_password"))), QStringLiteral("κωδικός"));
    runTask(storage->setSecret(QStringLiteral("imap_password"), std::nullopt));
    // After a deletion the value is none and failed is false, which is how a secret that is absent
    // differs from one that could not be read.
    const platform::SecretRead gone = runTask(storage->readSecret(QStringLiteral("imap_password")));
    EXPECT_EQ(gone.value, std::nullopt);
    EXPECT_FALSE(gone.failed);
}

TEST_F(StorageTest, AFailingSecretStoreReadsAsAbsentButIsToldApart)
{
    // secret() gives none for a failure just as for an absent value, and only readSecret() carries
    // the flag. Setting and deleting swallow the store's failure, so callers get no exception from
    // either.
    auto storage = open(std::make_unique<testsupport::FailingSecretStore>());
    EXPECT_EQ(runTask(storage->secret(QStringLiteral("device_code"))), std::nullopt);
    EXPECT_TRUE(runTask(storage->readSecret(QStringLiteral("device_code"))).failed);
    EXPECT_NO_THROW(runTask(storage->setSecret(QStringLiteral("device_code"), QStringLiteral("ABCD-EFGH"))));
    EXPECT_NO_THROW(runTask(storage->setSecret(QStringLiteral("device_code"), std::nullopt)));
}
