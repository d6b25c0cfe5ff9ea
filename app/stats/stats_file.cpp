/*
 * Hands every load and recording to one worker as a job, which carries its own path and record and
 * works on the shared HeldStats.
 */
#include "app/stats/stats_file.h"

#include "app/stats/stats_held_p.h"

#include <QDir>

#include <utility>

namespace app {

StatsFile::StatsFile() : m_held(std::make_unique<HeldStats>())
{}

// Defined here because unique_ptr needs the complete HeldStats to delete it.
StatsFile::~StatsFile() = default;

QString StatsFile::path(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("stats.json"));
}

QCoro::Task<QList<OrderStat>> StatsFile::load(QString folder)
{
    return m_worker.run([held = m_held.get(), file = path(folder)] { return held->records(file); });
}

QCoro::Task<bool> StatsFile::record(QString folder, OrderStat stat)
{
    return m_worker.run([held = m_held.get(), file = path(folder), stat = std::move(stat)] {
        return held->record(file, stat, maxRecords);
    });
}

}  // namespace app
