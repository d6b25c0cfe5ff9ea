#include "app/storage/sqlite_documents_p.h"

#include "platform/unreadable_file.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

#include <sqlite3.h>

#include <optional>

namespace app {

namespace {

Q_LOGGING_CATEGORY(documentsLog, "brevanto.documents")

// Why opening stopped: a file that is no sound database is moved aside; any
// other failure (no permission, no space) leaves the file alone.
enum class Opened { ok, unsound, failed };

Opened classify(int code)
{
    if (code == SQLITE_OK || code == SQLITE_DONE || code == SQLITE_ROW)
        return Opened::ok;
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? Opened::unsound : Opened::failed;
}

QString columnText(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

// The text of the row's document, read straight into its buffer.
std::optional<QByteArray> documentText(sqlite3 *db, sqlite3_int64 row, int &code)
{
    sqlite3_blob *blob = nullptr;
    code = sqlite3_blob_open(db, "main", "docs", "json", row, 0, &blob);
    std::optional<QByteArray> text;
    if (code == SQLITE_OK) {
        text.emplace(sqlite3_blob_bytes(blob), Qt::Uninitialized);
        code = sqlite3_blob_read(blob, text->data(), int(text->size()), 0);
    }
    sqlite3_blob_close(blob);
    return code == SQLITE_OK ? text : std::nullopt;
}

// Reads rows until the end or the first failure; returns why it stopped.
//
// The learned memory of years is one row of megabytes over a thousand pages.
// Its text is copied once, from the pages into its own buffer (a plain query
// copies it into a buffer of the database's first).
Opened readRows(sqlite3 *db, SqliteDocuments::Rows &rows)
{
    sqlite3_stmt *select = nullptr;
    int code = sqlite3_prepare_v2(db, "SELECT rowid, name, typeof(json) IN ('text', 'blob') FROM docs", -1,
                                  &select, nullptr);
    while (code == SQLITE_OK || code == SQLITE_ROW) {
        code = sqlite3_step(select);
        if (code != SQLITE_ROW)
            break;
        // A null, which the program never writes, reads as no JSON.
        std::optional<QByteArray> text = QByteArray();
        int read = SQLITE_OK;
        if (sqlite3_column_int(select, 2))
            text = documentText(db, sqlite3_column_int64(select, 0), read);
        if (!text) {
            code = read;
            break;
        }
        rows.emplace_back(columnText(select, 1), std::move(*text));
    }
    sqlite3_finalize(select);
    return classify(code);
}

// A sound database answers "ok" to the quick check.
Opened check(sqlite3 *db)
{
    sqlite3_stmt *statement = nullptr;
    int code = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr);
    if (code == SQLITE_OK)
        code = sqlite3_step(statement);
    const bool sound = code == SQLITE_ROW && columnText(statement, 0) == u"ok";
    sqlite3_finalize(statement);
    if (code != SQLITE_ROW)
        return classify(code);
    return sound ? Opened::ok : Opened::unsound;
}

// The rows, then the quick check, with the file mapped into memory meanwhile:
// that spares a read into the page cache and a copy for each of the pages,
// which took the learned memory of years seven times as long. Only this first
// reading maps the file, because an I/O error on a mapped file ends the
// program with a signal where a read would have failed.
Opened readAndCheck(sqlite3 *db, SqliteDocuments::Rows &rows)
{
    sqlite3_exec(db, "PRAGMA mmap_size=2147418112", nullptr, nullptr, nullptr);
    Opened outcome = readRows(db, rows);
    if (outcome == Opened::ok)
        outcome = check(db);
    sqlite3_exec(db, "PRAGMA mmap_size=0", nullptr, nullptr, nullptr);
    return outcome;
}

// A file or folder that refuses writes (permissions, a read-only disk) is not
// damaged: its documents are still read.
bool refusesWrites(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}

sqlite3 *openWritable(const QString &path, SqliteDocuments::Rows &rows, Opened &outcome, bool &refused)
{
    sqlite3 *db = nullptr;
    int code = sqlite3_open_v2(path.toUtf8().constData(), &db,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // SQLite opens a file it may not write for reading only, without an error.
    if (code == SQLITE_OK && sqlite3_db_readonly(db, "main") == 1)
        code = SQLITE_READONLY;
    if (code == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        for (const char *sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
                                "CREATE TABLE IF NOT EXISTS docs(name TEXT PRIMARY KEY, json TEXT)"}) {
            code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
            if (code != SQLITE_OK)
                break;
        }
    }
    refused = refusesWrites(code);
    outcome = classify(code);
    if (outcome == Opened::ok)
        outcome = readAndCheck(db, rows);
    if (outcome == Opened::ok)
        return db;
    sqlite3_close_v2(db);
    return nullptr;
}

// Read-only access; a folder that refuses the shared-memory file of the write-ahead
// log is read as unchanging, which a file nobody can write is.
sqlite3 *openForReading(const QString &path, SqliteDocuments::Rows &rows)
{
    const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    for (const char *mode : {"?mode=ro", "?immutable=1"}) {
        sqlite3 *db = nullptr;
        const int code = sqlite3_open_v2((uri.toUtf8() + mode).constData(), &db,
                                         SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX, nullptr);
        SqliteDocuments::Rows read;
        if (code == SQLITE_OK && readAndCheck(db, read) == Opened::ok) {
            rows = std::move(read);
            return db;
        }
        sqlite3_close_v2(db);
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<SqliteDocuments> SqliteDocuments::open(const QString &path)
{
    Rows rows;
    Opened outcome = Opened::ok;
    bool refused = false;
    sqlite3 *db = openWritable(path, rows, outcome, refused);
    if (!db && refused && QFileInfo::exists(path)) {
        qCWarning(documentsLog, "the documents database cannot be written; opening it for reading only");
        rows.clear();
        if (sqlite3 *reading = openForReading(path, rows)) {
            std::unique_ptr<SqliteDocuments> documents(new SqliteDocuments(reading, true));
            documents->m_rows = std::move(rows);
            return documents;
        }
    }
    Rows salvaged;
    if (outcome == Opened::unsound) {
        qCWarning(documentsLog, "the documents database is damaged; moving it aside");
        if (!platform::moveAside(path, {QStringLiteral("-wal"), QStringLiteral("-shm")}))
            return nullptr;
        salvaged = std::move(rows);
        rows.clear();
        db = openWritable(path, rows, outcome, refused);
    }
    if (!db) {
        qCWarning(documentsLog, "the documents database cannot be opened (%d)", int(outcome));
        return nullptr;
    }
    std::unique_ptr<SqliteDocuments> documents(new SqliteDocuments(db, false));
    documents->m_rows = std::move(rows);
    for (const auto &[name, json] : salvaged) {
        if (documents->put(name, json))
            documents->m_rows.emplace_back(name, json);
    }
    return documents;
}

SqliteDocuments::SqliteDocuments(sqlite3 *db, bool readOnly) : m_db(db), m_readOnly(readOnly)
{
    if (m_readOnly)
        return;
    sqlite3_prepare_v2(m_db,
                       "INSERT INTO docs(name, json) VALUES(?1, ?2) "
                       "ON CONFLICT(name) DO UPDATE SET json = excluded.json",
                       -1, &m_put, nullptr);
}

SqliteDocuments::~SqliteDocuments()
{
    sqlite3_finalize(m_put);
    sqlite3_close_v2(m_db);
}

bool SqliteDocuments::put(const QString &name, const QByteArray &json)
{
    if (m_readOnly)
        return false;
    const QByteArray key = name.toUtf8();
    sqlite3_reset(m_put);
    sqlite3_bind_text(m_put, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(m_put, 2, json.constData(), int(json.size()), SQLITE_TRANSIENT);
    const int code = sqlite3_step(m_put);
    sqlite3_reset(m_put);
    if (code != SQLITE_DONE)
        qCWarning(documentsLog, "writing the document \"%s\" failed (%d)", key.constData(), code);
    return code == SQLITE_DONE;
}

bool SqliteDocuments::putAll(const Rows &rows)
{
    if (m_readOnly || sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    for (const auto &[name, json] : rows) {
        if (!put(name, json)) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
    }
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

}  // namespace app
