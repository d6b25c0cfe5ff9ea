#include "app/stats/stats_file.h"

#include "app/storage/json_elements_p.h"
#include "platform/atomic_file.h"
#include "platform/json.h"
#include "platform/unreadable_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <utility>

namespace app {

namespace {

using platform::Json;

Q_LOGGING_CATEGORY(statsLog, "brevanto.stats")

// The file's bytes, an empty list when there is no file; none when it cannot be read.
std::optional<QByteArray> storedBytes(const QString &path)
{
    if (!QFileInfo::exists(path))
        return QByteArray("[]");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

QList<OrderStat> loadNow(const QString &path)
{
    const std::optional<QByteArray> bytes = storedBytes(path);
    if (!bytes)
        return {};
    QList<OrderStat> records;
    const bool whole = forEachArrayElement(*bytes, [&records](QByteArrayView, Json &&element) {
        if (std::optional<OrderStat> stat = OrderStat::fromJson(element))
            records.append(std::move(*stat));
    });
    if (!whole)
        return {};
    return records;
}

bool recordNow(const QString &path, const OrderStat &stat)
{
    const std::optional<QByteArray> bytes = storedBytes(path);
    // Every other element stays as it stands, byte for byte, also one that is no
    // usable record: only a usable record with the same id gives way.
    QList<QByteArrayView> kept;
    const bool whole = bytes && forEachArrayElement(*bytes, [&kept, &stat](QByteArrayView text, Json &&element) {
                           if (statIdOf(element) != stat.id || !OrderStat::fromJson(element))
                               kept.append(text);
                       });
    if (!whole) {
        if (!platform::moveAside(path)) {
            qCWarning(statsLog, "the unreadable statistics file could not be moved aside; nothing recorded");
            return false;
        }
        kept.clear();
    }
    const QByteArray added = platform::encodeJson(stat.toJson());
    const qsizetype dropped = std::max<qsizetype>(0, kept.size() + 1 - StatsFile::maxRecords);
    qsizetype size = added.size() + 2;
    for (qsizetype k = dropped; k < kept.size(); ++k)
        size += kept[k].size() + 1;
    QByteArray list;
    list.reserve(size);
    list += '[';
    for (qsizetype k = dropped; k < kept.size(); ++k) {
        list += kept[k];
        list += ',';
    }
    list += added;
    list += ']';
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        qCWarning(statsLog, "the statistics folder could not be made; nothing recorded");
        return false;
    }
    platform::writeFileAtomically(path, list);
    return true;
}

}  // namespace

QString StatsFile::path(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("stats.json"));
}

QCoro::Task<QList<OrderStat>> StatsFile::load(QString folder)
{
    return m_worker.run([file = path(folder)] { return loadNow(file); });
}

QCoro::Task<bool> StatsFile::record(QString folder, OrderStat stat)
{
    return m_worker.run([file = path(folder), stat = std::move(stat)] {
        try {
            return recordNow(file, stat);
        } catch (const std::exception &failure) {
            qCWarning(statsLog, "the statistics were not recorded: %s", failure.what());
            return false;
        }
    });
}

}  // namespace app
