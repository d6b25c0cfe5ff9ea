#pragma once

#include "app/stats/order_stat.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace app {

// What memory holds of one "stats.json": its text as last read or written,
// where each element stands in it, and the usable records among them. Before
// each use the file's size and modification time are compared with those it
// had then; when they differ the file is read again. A file that could not be
// read is not held: it is read again at every use, as it may be mended.
//
// Plain data used by one thread at a time (the statistics file's worker).
class HeldStats {
public:
    // The usable records of the file in file order; empty when there is no file
    // or it cannot be read.
    QList<OrderStat> records(const QString &path);

    // Replaces the record with the same id, or appends it, dropping the oldest
    // elements beyond the cap, and writes the file atomically. False when the
    // file cannot be written, or is unreadable and cannot be moved aside; the
    // file is then left as it was, and the failure is logged.
    bool record(const QString &path, const OrderStat &stat, int cap);

private:
    // Where the file stood when memory was made to match it.
    struct Stamp {
        qint64 size = 0;
        qint64 modified = 0;  // milliseconds since the epoch
        bool operator==(const Stamp &) const = default;
    };
    // One element of the array: its bytes in m_text and whether it is one of
    // m_records (the usable ones, in order).
    struct Element {
        qsizetype begin = 0;
        qsizetype size = 0;
        bool record = false;
    };
    enum class Reading { held, unreadable };

    static std::optional<Stamp> stampOf(const QString &path);
    // Brings memory in line with the file.
    Reading refresh(const QString &path);
    void forget();

    QString m_path;                // empty while nothing is held
    std::optional<Stamp> m_stamp;  // none: there was no file
    QByteArray m_text;
    QList<Element> m_elements;
    QList<OrderStat> m_records;
};

}  // namespace app
