/*
 * Keeps one statistics file in memory together with the place of each element in its text, so that
 * a recording can copy the other elements' bytes instead of encoding them anew. Reading and
 * recording both begin with refresh, which keeps what is held or reads the file again. A recording
 * builds its new text and lists beside the held ones and swaps them in only after the write has
 * succeeded, so a failed write leaves memory matching the old file.
 */
#include "app/stats/stats_held_p.h"

#include "app/storage/json_elements_p.h"
#include "platform/atomic_file.h"
#include "platform/json.h"
#include "platform/unreadable_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <exception>
#include <utility>

namespace app {

namespace {

Q_LOGGING_CATEGORY(statsLog, "brevanto.stats")

}  // namespace

std::optional<HeldStats::Stamp> HeldStats::stampOf(const QString &path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return std::nullopt;
    return Stamp{file.size(), file.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch()};
}

void HeldStats::forget()
{
    m_path.clear();
    m_stamp.reset();
    m_text.clear();
    m_elements.clear();
    m_records.clear();
}

// Stamped before it is read: a file replaced meanwhile no longer matches its
// stamp at the next use and is read again.
HeldStats::Reading HeldStats::refresh(const QString &path)
{
    const std::optional<Stamp> stamp = stampOf(path);
    // A missing file can be held too: its stamp is none both times, and the empty lists stand for
    // it.
    if (!m_path.isEmpty() && m_path == path && m_stamp == stamp)
        return Reading::held;
    // Cleared before reading, so each unreadable return leaves nothing held and record can start a
    // new file from empty lists.
    forget();
    if (stamp) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return Reading::unreadable;
        const QByteArray text = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return Reading::unreadable;
        QList<Element> elements;
        QList<OrderStat> records;
        const bool whole = forEachArrayElement(text, [&](QByteArrayView element, platform::Json &&value) {
            std::optional<OrderStat> record = OrderStat::fromJson(value);
            // Stored as an offset, not a pointer, so it still holds once the text has moved to
            // m_text.
            elements.append({element.data() - text.constData(), element.size(), record.has_value()});
            if (record)
                records.append(std::move(*record));
        });
        if (!whole)
            return Reading::unreadable;
        m_text = text;
        m_elements = std::move(elements);
        m_records = std::move(records);
    }
    m_path = path;
    m_stamp = stamp;
    return Reading::held;
}

QList<OrderStat> HeldStats::records(const QString &path)
{
    if (refresh(path) == Reading::unreadable)
        return {};
    return m_records;
}

// Every other element stays as it stands, byte for byte, also one that is no
// usable record: only a usable record with the same id gives way.
bool HeldStats::record(const QString &path, const OrderStat &stat, int cap)
{
    if (refresh(path) == Reading::unreadable && !platform::moveAside(path)) {
        qCWarning(statsLog, "the unreadable statistics file could not be moved aside; nothing recorded");
        return false;
    }
    const qsizetype givingWay = std::count_if(m_records.cbegin(), m_records.cend(),
                                              [&stat](const OrderStat &held) { return held.id == stat.id; });
    // With a cap of 3 and 3 elements held, a new id drops one and a known id none. Unusable
    // elements count towards the cap as well.
    qsizetype dropped = std::max<qsizetype>(0, m_elements.size() - givingWay + 1 - cap);
    const QByteArray added = platform::encodeJson(stat.toJson());

    QByteArray text;
    text.reserve(m_text.size() + added.size() + 2);
    QList<Element> elements;
    elements.reserve(m_elements.size() + 1);
    QList<OrderStat> records;
    records.reserve(m_records.size() + 1);
    const auto append = [&](QByteArrayView bytes, const OrderStat *record) {
        text += elements.isEmpty() ? '[' : ',';
        // The place is taken after the separator and before the bytes, so it points at the
        // element's first byte.
        elements.append({text.size(), bytes.size(), record != nullptr});
        text += bytes;
        if (record)
            records.append(*record);
    };
    qsizetype nextRecord = 0;
    for (const Element &element : std::as_const(m_elements)) {
        // Advances for every usable element, also one that is then left out; otherwise later
        // elements would be paired with the wrong records.
        const OrderStat *record = element.record ? &m_records.at(nextRecord++) : nullptr;
        // Tested before the dropping, as the count above already leaves these elements out.
        if (record && record->id == stat.id)
            continue;
        if (dropped > 0) {
            --dropped;
            continue;
        }
        append(QByteArrayView(m_text).sliced(element.begin, element.size), record);
    }
    append(added, &stat);
    text += ']';

    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        qCWarning(statsLog, "the statistics folder could not be made; nothing recorded");
        return false;
    }
    try {
        platform::writeFileAtomically(path, text);
    } catch (const std::exception &failure) {
        qCWarning(statsLog, "the statistics were not recorded: %s", failure.what());
        return false;
    }
    m_path = path;
    // Stamped after the write, so the next use does not take this new file for a foreign one.
    m_stamp = stampOf(path);
    m_text = std::move(text);
    m_elements = std::move(elements);
    m_records = std::move(records);
    return true;
}

}  // namespace app
