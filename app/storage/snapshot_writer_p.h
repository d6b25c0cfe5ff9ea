#pragma once

#include "app/storage/shared_job_p.h"
#include "app/storage/storage.h"
#include "app/storage/write_gate_p.h"
#include "platform/json.h"

#include <QObject>
#include <QString>

#include <QCoroTask>
#include <exception>
#include <functional>
#include <memory>

namespace app {

// A document written whole after every change of what it is made from, such as
// the learned memory of years: built and encoded on a worker from a snapshot,
// so that its size costs the UI thread nothing. One write runs at a time; the
// changes made while it runs are written together by the next, which starts
// when it ends and takes the newest snapshot. So the last state is always
// written, and no caller hears of a write that began before its change. Each
// write passes the write gate, so that none lands in the middle of a restore.
class SnapshotWriter : public QObject {
    Q_OBJECT

public:
    // Called on the UI thread as a write starts; the function it returns is
    // run on a worker and must hold a copy of what it builds from.
    using Snapshot = std::function<std::function<platform::Json()>()>;

    SnapshotWriter(Storage &storage, WriteGate &gate, QString name, Snapshot snapshot);
    // A change that no write has stored yet is handed to the storage here, which
    // stores it before it closes: closing the program loses none.
    ~SnapshotWriter() override;

    // Completes once a write that took its snapshot after this call is on disk;
    // raises what that write raised.
    QCoro::Task<> write();

private:
    // One write and the calls it serves.
    struct Round {
        JobLanding landing;
        bool done = false;
        std::exception_ptr failure;
    };

    // Runs rounds while calls wait for one.
    QCoro::Task<> runRounds();
    QCoro::Task<> writeOnce();

    Storage &m_storage;
    WriteGate &m_gate;
    QString m_name;
    Snapshot m_snapshot;
    // The round that the calls made now wait for; it starts with the next snapshot.
    std::shared_ptr<Round> m_next = std::make_shared<Round>();
    bool m_asked = false;
    bool m_running = false;
};

}  // namespace app
