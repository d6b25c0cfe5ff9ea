/*
 * Exercises app::Storage through its fixture: JSON documents kept in memory and in documents.db,
 * files and scans in the support folder, and secrets behind a store that a test can swap. A test
 * opens a storage and drives its coroutines to the end with runTask. Where it matters that
 * something reached the disk, a second storage is opened over the same folder. Two helpers go
 * round the storage and speak to SQLite directly, one to plant rows and one to read the journal
 * mode.
 */
#include "storage_fixture.h"

#include "platform/errors.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

using namespace Qt::StringLiterals;
using platform::Json;
using testsupport::runTask;

namespace {

// Puts rows into the documents' database as another writer could have left them.
void putRaw(const QString &path, const QList<std::pair<const char *, const char *>> &rows)
{
    sqlite3 *db = nullptr;
    // A fatal assertion returns from the function it stands in, so this helper has to return void,
    // and a failure here ends the helper but not the test that called it.
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // The helper may run before a storage has ever created the file, so it makes the table itself;
    // IF NOT EXISTS leaves a table that is already there alone.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS docs(name TEXT PRIMARY KEY, json TEXT)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    for (const auto &[name, json] : rows) {
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO docs VALUES(?1, ?2)", -1, &insert, nullptr);
        // SQLITE_STATIC lets SQLite read the caller's bytes without copying them. That holds here
        // because the string literals outlive the statement; -1 means the text runs up to its
        // terminating null.
        sqlite3_bind_text(insert, 1, name, -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, json, -1, SQLITE_STATIC);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
    }
    // Each statement is finalized before this, since sqlite3_close refuses to close a connection
    // that still has one.
    sqlite3_close(db);
}

// Asks over a connection of its own. WAL is recorded in the database file, so a newcomer reports
// the mode the storage has set, not a default of its own.
QString journalMode(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt *pragma = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &pragma, nullptr);
    sqlite3_step(pragma);
    // The returned text belongs to the statement and is gone once that is finalized, so it is
    // copied into a QString first.
    const QString mode = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(pragma, 0)));
    sqlite3_finalize(pragma);
    sqlite3_close(db);
    return mode;
}

}  // namespace

TEST_F(StorageTest, DocumentsSurviveARestartWithKeyOrderAndNumberKinds)
{
    // The keys are out of alphabetical order and 993 stands beside 993.0, so sorting the keys or
    // merging integers with floats on the way to disk would change the encoded text.
    const Json settings = Json::parse(R"({"zeta":993,"alpha":993.0,"name":"Κάβα Νίκος","list":[1,2]})");
    {
        // The inner scope ends the first storage, so what the second one reads can only come from
        // the file.
        auto storage = open();
        runTask(storage->writeJson(u"settings"_s, settings));
        EXPECT_EQ(storage->readJson(u"settings"_s), settings);
    }
    auto storage = open();
    // Compares the encoded text because comparing the values could accept 993 for 993.0.
    EXPECT_EQ(platform::encodeJson(storage->readJson(u"settings"_s)), platform::encodeJson(settings));
    EXPECT_EQ(journalMode(supportDir() + u"/documents.db"_s), u"wal"_s);
}

TEST_F(StorageTest, MissingOrMalformedDocumentsReadAsEmptyObjects)
{
    // SQLite creates a missing file but not a missing folder.
    ASSERT_TRUE(QDir().mkpath(supportDir()));
    // Valid JSON that is no object, text that does not parse, and a bare number each have to read
    // as an empty object, while the good row beside them still loads.
    putRaw(supportDir() + u"/documents.db"_s,
           {{"array", "[1,2]"}, {"text", "not json {"}, {"number", "993"}, {"good", R"({"ids":["a"]})"}});
    auto storage = open();
    for (const QString &name : {u"array"_s, u"text"_s, u"number"_s, u"absent"_s})
        EXPECT_EQ(storage->readJson(name), Json::object()) << name.toStdString();
    EXPECT_EQ(storage->readJson(u"good"_s), Json::parse(R"({"ids":["a"]})"));
}

TEST_F(StorageTest, WritesAreSeenAtOnceAndLandInTheOrderStarted)
{
    {
        auto storage = open();
        // Keeping the tasks unawaited lets all fifty writes be under way together.
        std::vector<QCoro::Task<>> writes;
        for (int i = 0; i < 50; ++i) {
            writes.push_back(storage->writeJson(u"read"_s, Json{{"ids", Json::array({std::to_string(i)})}}));
            // Nothing is awaited between the write and this read, so the new value has to be
            // visible as soon as writeJson returns its task.
            EXPECT_EQ(storage->readJson(u"read"_s)["ids"][0], std::to_string(i));
        }
        // Only the last task is awaited. Had an earlier write reached the disk after it, the
        // reopened storage would show a number below 49.
        runTask(std::move(writes.back()));
    }
    EXPECT_EQ(open()->readJson(u"read"_s)["ids"][0], "49");
}

TEST_F(StorageTest, AWriteStartedWhileOpeningWinsOverTheStoredDocument)
{
    runTask(open()->writeJson(u"settings"_s, Json{{"days", 3}}));
    // Built by hand so that the test holds the init() task itself and can start a write before
    // that task is awaited.
    app::Storage storage(std::make_unique<testsupport::MemorySecretStore>());
    QCoro::Task<> opening = storage.init();
    QCoro::Task<> writing = storage.writeJson(u"settings"_s, Json{{"days", 7}});
    runTask(std::move(opening));
    runTask(std::move(writing));
    // Loading the stored 3 must not replace the newer 7 in memory, and the 7 must also reach the
    // file, which the next line checks through a fresh storage.
    EXPECT_EQ(storage.readJson(u"settings"_s), Json({{"days", 7}}));
    EXPECT_EQ(open()->readJson(u"settings"_s), Json({{"days", 7}}));
}

TEST_F(StorageTest, ADamagedDatabaseIsMovedAsideAndAFreshOneServes)
{
    ASSERT_TRUE(QDir().mkpath(supportDir()));
    // 20 characters 500 times make 10000 bytes without SQLite's file header, so SQLite rejects the
    // content.
    const QByteArray garbage = QByteArray("this is no database ").repeated(500);
    QFile damaged(supportDir() + u"/documents.db"_s);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(garbage);
    damaged.close();

    auto storage = open();
    EXPECT_EQ(storage->readJson(u"settings"_s), Json::object());
    runTask(storage->writeJson(u"settings"_s, Json{{"demo", false}}));
    const QStringList kept = QDir(supportDir()).entryList({u"documents.db.unreadable-*"_s}, QDir::Files);
    // Fatal, because kept.first() below needs an entry.
    ASSERT_EQ(kept.size(), 1);
    QFile aside(supportDir() + u'/' + kept.first());
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), garbage);
    // Ends the first storage, so the last check shows that the fresh database was really written
    // to disk.
    storage.reset();
    EXPECT_EQ(open()->readJson(u"settings"_s), Json({{"demo", false}}));
}

TEST_F(StorageTest, ADatabaseThatRefusesWritesRaisesAndKeepsTheValueInMemory)
{
    ASSERT_TRUE(QDir().mkpath(supportDir() + u"/documents.db"_s));  // a folder where the file should be
    auto storage = open();
    // Opening over the folder did not throw; the failure reaches the caller through the task of
    // the write.
    EXPECT_THROW(runTask(storage->writeJson(u"sent"_s, Json{{"ids", Json::array()}})), platform::AppError);
    EXPECT_EQ(storage->readJson(u"sent"_s), Json({{"ids", Json::array()}}));
}

TEST_F(StorageTest, FilesLiveInTheSupportFolder)
{
    auto storage = open();
    EXPECT_EQ(storage->supportDir(), supportDir());
    EXPECT_EQ(storage->scanDir(), supportDir() + u"/scans"_s);
    EXPECT_EQ(storage->tempDir(), root.filePath(u"temp"_s));

    runTask(storage->writeFile(app::ErpFile::boxes, QByteArray("xlsx")));
    EXPECT_TRUE(QFile::exists(supportDir() + u"/boxes.xlsx"_s));
    EXPECT_EQ(runTask(storage->readFile(app::ErpFile::boxes)), QByteArray("xlsx"));
    // Writing nullopt removes the file, so the next read gives nullopt and not an empty byte
    // array.
    runTask(storage->writeFile(app::ErpFile::boxes, std::nullopt));
    EXPECT_EQ(runTask(storage->readFile(app::ErpFile::boxes)), std::nullopt);

    runTask(storage->writeLogo(QByteArray("png")));
    EXPECT_EQ(runTask(storage->readLogo()), QByteArray("png"));

    // Listing before the first scan is written gives an empty list, not an error.
    EXPECT_TRUE(runTask(storage->listScans()).isEmpty());
    runTask(storage->writeScan(u"20240501_101500.jpg"_s, QByteArray("jpg")));
    const QList<app::FileEntry> scans = runTask(storage->listScans());
    ASSERT_EQ(scans.size(), 1);
    EXPECT_EQ(scans.first().name, u"20240501_101500.jpg"_s);
    EXPECT_EQ(runTask(storage->readScan(u"20240501_101500.jpg"_s)), QByteArray("jpg"));
}

TEST_F(StorageTest, ScanNamesCannotLeaveTheScansFolder)
{
    auto storage = open();
    // Writes a document first, so the path tried below leads to a database that is in use.
    runTask(storage->writeJson(u"settings"_s, Json::object()));
    // A name that climbs out of the folder raises on writing but reads as absent.
    EXPECT_THROW(runTask(storage->writeScan(u"../documents.db"_s, QByteArray("x"))), platform::AppError);
    EXPECT_EQ(runTask(storage->readScan(u"../documents.db"_s)), std::nullopt);
    EXPECT_EQ(runTask(storage->readScan(u"../logo.png"_s)), std::nullopt);
}

TEST_F(StorageTest, WithoutASupportFolderFilesAreNoOpsAndDocumentsStayInMemory)
{
    platform::overrideFolders(platform::Folders{std::nullopt, std::nullopt, root.path()});
    auto storage = open();
    EXPECT_EQ(storage->supportDir(), std::nullopt);
    EXPECT_EQ(storage->scanDir(), std::nullopt);
    runTask(storage->writeFile(app::ErpFile::items, QByteArray("xlsx")));
    EXPECT_EQ(runTask(storage->readFile(app::ErpFile::items)), std::nullopt);
    runTask(storage->writeScan(u"x.jpg"_s, QByteArray("jpg")));
    EXPECT_TRUE(runTask(storage->listScans()).isEmpty());
    runTask(storage->writeJson(u"device"_s, Json{{"code", "ABCD-EFGH"}}));
    EXPECT_EQ(storage->readJson(u"device"_s)["code"], "ABCD-EFGH");
    // The one folder that was given stays empty too, so nothing was written there instead.
    EXPECT_TRUE(QDir(root.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(StorageTest, SecretsRoundTripAndNoneDeletes)
{
    auto memory = std::make_unique<testsupport::MemorySecretStore>();
    // Taken before the move: ownership passes to the storage but the object stays where it is, so
    // the reference holds as long as the storage lives.
    testsupport::MemorySecretStore &store = *memory;
    auto storage = open(std::move(memory));
    runTask(storage->setSecret(u"relay_key"_s, std::nullopt));  // nothing there: nothing happens
    EXPECT_TRUE(store.secrets.isEmpty());
    runTask(storage->setSecret(u"imap_password"_s, u""_s));
    EXPECT_EQ(runTask(storage->secret(u"imap_password"_s)), u""_s) << "an empty value is stored as given";
    runTask(storage->setSecret(u"imap_password"_s, u"κωδικός"_s));
    EXPECT_EQ(runTask(storage->secret(u"imap_password"_s)), u"κωδικός"_s);
    runTask(storage->setSecret(u"imap_password"_s, std::nullopt));
    // secret() gives only the value; readSecret() also says whether the read failed, which a
    // deleted secret does not.
    const platform::SecretRead gone = runTask(storage->readSecret(u"imap_password"_s));
    EXPECT_EQ(gone.value, std::nullopt);
    EXPECT_FALSE(gone.failed);
}

TEST_F(StorageTest, AFailingSecretStoreReadsAsAbsentButIsToldApart)
{
    auto storage = open(std::make_unique<testsupport::FailingSecretStore>());
    EXPECT_EQ(runTask(storage->secret(u"device_code"_s)), std::nullopt);
    EXPECT_TRUE(runTask(storage->readSecret(u"device_code"_s)).failed);
    // Neither storing nor deleting raises when the store fails, so a caller learns nothing of it
    // from an exception.
    EXPECT_NO_THROW(runTask(storage->setSecret(u"device_code"_s, u"ABCD-EFGH"_s)));
    EXPECT_NO_THROW(runTask(storage->setSecret(u"device_code"_s, std::nullopt)));
}
