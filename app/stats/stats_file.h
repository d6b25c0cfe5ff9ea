#pragma once

#include "app/stats/order_stat.h"
#include "platform/background_work.h"

#include <QList>
#include <QString>

#include <QCoroTask>
#include <memory>

namespace app {

class HeldStats;

// "stats.json" in a folder: a JSON array of the records of every order that left
// the program, oldest first, at most the newest maxRecords.
//
// Reads and recordings run on a worker of their own, one at a time in the order
// they were started: a recording changes and rewrites the whole file before the
// next one starts, and a read sees every recording started before it. The file
// is read once and then kept in memory: before each use its size and time are
// compared with what memory holds, and a file that another copy of the program,
// a restore or an update replaced is read again. The file is replaced
// atomically. An element that is no usable record is skipped when reading and
// kept as it is when the file is rewritten; a file that cannot be read at all
// is moved aside before a new one takes its place.
class StatsFile {
public:
    static constexpr int maxRecords = 20000;

    StatsFile();
    ~StatsFile();  // waits for the recordings under way
    StatsFile(const StatsFile &) = delete;
    StatsFile &operator=(const StatsFile &) = delete;

    static QString path(const QString &folder);

    // The usable records in file order; empty when the file is missing or
    // cannot be read. Never fails.
    QCoro::Task<QList<OrderStat>> load(QString folder);

    // Replaces the record with the same id, or appends it, dropping the oldest
    // beyond the cap. Completes once the file is on disk, with true; never fails:
    // a file that cannot be written, or an unreadable one that cannot be moved
    // aside (then left as it was), gives false and a line in the log.
    QCoro::Task<bool> record(QString folder, OrderStat stat);

private:
    std::unique_ptr<HeldStats> m_held;  // touched on the worker only
    platform::SerialWorker m_worker;    // declared last: destroyed first, finishing its jobs
};

}  // namespace app
