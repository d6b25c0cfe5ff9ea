#pragma once

#include "platform/background_work.h"
#include "platform/json.h"

#include <QByteArrayView>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The log of what was sent to a cloud model: "ai_log.json" in the support
// folder, one JSON array of entries, oldest first.
namespace ai {

inline constexpr qsizetype aiLogCap = 300;
// The longest text an entry keeps, in characters (code points).
inline constexpr qsizetype aiLogTextLimit = 3000;
inline const QString aiLogFile = QStringLiteral("ai_log.json");

// One entry, keys in their order: "t" the time as given (the local time of
// the clock's zone), without its zone, "p" the provider, "k"
// the kind, "n" the text's length in characters, "x" the text, cut after
// aiLogTextLimit characters (never inside a surrogate pair) with "…".
platform::Json aiLogEntry(const QDateTime &time, const QString &provider, const QString &kind, const QString &text);

// The entries of a log file; none when it is not a list of objects.
std::optional<QList<platform::Json>> aiLogEntries(QByteArrayView bytes);

// A kind of the readings of photos and PDFs (shown with a camera).
bool isReadingKind(const QString &kind);
// The time of an entry as DD/MM HH:MM; a text that is no time as it is.
QString aiLogTime(const QString &stored);

// The file's reader and writer. Appends run one at a time, in order, each
// writing the file whole and atomically, so that none is lost to another.
class AiLog {
public:
    // Appends the entry in the folder's log and keeps the newest aiLogCap. A log
    // that cannot be read is moved aside first (the entry is dropped when it
    // cannot be). Never fails; no folder writes nothing.
    QCoro::Task<> append(std::optional<QString> folder, platform::Json entry);
    // The entries, oldest first; empty without a folder or a readable log.
    QCoro::Task<QList<platform::Json>> entries(std::optional<QString> folder);

private:
    platform::SerialWorker m_worker;
};

}  // namespace ai
