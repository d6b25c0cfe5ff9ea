#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace app {

// The documents' database file: one table docs(name TEXT PRIMARY KEY, json TEXT)
// in WAL mode, every write its own transaction synced to disk, so a crash or a
// killed process leaves each document whole, old or new. Used by one thread at
// a time.
class SqliteDocuments {
public:
    using Rows = std::vector<std::pair<QString, QByteArray>>;

    // Opens the file, creating it when missing. A file that is not a sound
    // database is moved aside, never replaced, and what could still be read of it
    // goes into the fresh one. A sound file that cannot be written (permissions, a
    // read-only disk) is opened for reading only. None when no database can be
    // opened there.
    static std::unique_ptr<SqliteDocuments> open(const QString &path);
    ~SqliteDocuments();
    SqliteDocuments(const SqliteDocuments &) = delete;
    SqliteDocuments &operator=(const SqliteDocuments &) = delete;

    // Every row as (name, JSON text), as found at opening; taken once.
    Rows takeRows() { return std::move(m_rows); }

    // Opened for reading only: every put is refused.
    bool readOnly() const { return m_readOnly; }

    // Stores one document, replacing the row of that name; false when the
    // database refused.
    bool put(const QString &name, const QByteArray &json);
    // Stores the documents in one transaction: all of them or, when the
    // database refused one or the process died, none.
    bool putAll(const Rows &rows);

private:
    SqliteDocuments(sqlite3 *db, bool readOnly);
    sqlite3 *m_db = nullptr;
    bool m_readOnly = false;
    sqlite3_stmt *m_put = nullptr;
    Rows m_rows;
};

}  // namespace app
