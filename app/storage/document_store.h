#pragma once

#include "platform/background_work.h"
#include "platform/json.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <QCoroTask>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace app {

class SqliteDocuments;

// Named JSON documents, all held in memory once opened and written through to
// the SQLite file in the application-support folder. Each is held as its text
// and parsed when it is first read: start-up reads the learned memory of years
// from its text straight into the memory's own maps, which a parsed value
// besides would have cost as much again.
//
// Writes go through one serial worker thread: each write changes the memory at
// once (a read right after it sees the new value) and reaches the file in the
// order in which it was started, synced to disk, without making the UI thread
// wait for the disk.
class DocumentStore {
public:
    DocumentStore();
    ~DocumentStore();  // waits for the writes under way
    DocumentStore(const DocumentStore &) = delete;
    DocumentStore &operator=(const DocumentStore &) = delete;

    // Opens "documents.db" in the folder and reads every document. Without a
    // folder the documents live in memory only, for this run of the program.
    // Called once, before any write.
    QCoro::Task<> open(std::optional<QString> folder);

    // The file could only be opened for reading, or not at all: the documents
    // read are shown, but no change reaches the file.
    bool readOnly() const { return m_readOnly; }
    // What a write then raises, and what the screens say meanwhile.
    static QString readOnlyMessage();

    // The document; an empty object when absent, not valid JSON or not an object.
    platform::Json read(const QString &name) const;
    // The same without a copy, for reading a large document at once: valid
    // until the next write of any document.
    const platform::Json &view(const QString &name) const;
    // The document's JSON text as stored; empty when absent. Implicitly
    // shared, so a worker can read it while the documents change.
    QByteArray text(const QString &name) const;

    // Replaces the document. Completes once it is on disk; raises AppError when the
    // store is read-only or the database refused it, and the memory then holds
    // what the file still holds (unless a later write of the document came meanwhile).
    QCoro::Task<> write(QString name, platform::Json value);
    // Replaces several documents in one transaction of the file: a failure or
    // a crash leaves all of them old or all new.
    QCoro::Task<> writeAll(QList<std::pair<QString, platform::Json>> documents);
    // The same as write, with the value's JSON text (encodeJson) already made:
    // for a large document encoded off the UI thread.
    QCoro::Task<> writeEncoded(QString name, platform::Json value, QByteArray text);

private:
    using Rows = std::vector<std::pair<QString, QByteArray>>;
    // A document as held: its text, and its value once it has been read.
    struct Held {
        QByteArray text;
        mutable std::optional<platform::Json> value;
    };
    // The documents a write replaced, each as it was held before (none when new).
    using Replaced = std::vector<std::pair<QString, std::optional<Held>>>;
    // The memory takes the documents at once; the file their texts, row by row.
    QCoro::Task<> writeRows(QList<std::pair<QString, platform::Json>> documents, Rows rows);
    void undoRefused(Replaced refused, quint64 write);

    QHash<QString, Held> m_documents;
    // The latest write of each document in memory, so that a refused one is
    // undone only while no later write has replaced it.
    QHash<QString, quint64> m_latestWrite;
    // What the file still holds of a document whose refused write a later
    // write replaced in memory: should that one be refused too, the memory goes
    // back to this, not to the value that never reached the file.
    QHash<QString, std::optional<Held>> m_storedBeneath;
    // The writes of each document that the file has not answered yet, and the
    // latest one it took: two answers can come back in either order.
    QHash<QString, int> m_unanswered;
    QHash<QString, quint64> m_latestStored;
    quint64 m_writes = 0;
    std::shared_ptr<void> m_alive = std::make_shared<bool>();  // tells a resumed open() that the store is gone
    bool m_opened = false;
    bool m_readOnly = false;
    bool m_persistent = false;                // a folder was given: every write must reach the file
    std::unique_ptr<SqliteDocuments> m_file;  // touched on the worker only
    platform::SerialWorker m_worker;  // declared last: destroyed first, finishing the writes before the file closes
};

}  // namespace app
