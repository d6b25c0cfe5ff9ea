/*
 * Keeps the AI log as one JSON array file, read and rewritten whole for each new entry. A caller
 * builds an entry with aiLogEntry and hands it to append, which runs appendNow on the worker;
 * entries reads the same file through the same worker. Both go through readLog, where an empty
 * list means there is no file yet and nullopt means a file that cannot be used. Failures end in a
 * logged warning or an empty list, so logging does not disturb the request being logged.
 */
#include "ai/ai_log.h"

#include "platform/code_points.h"
#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/unreadable_file.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

namespace ai {

namespace {

Q_LOGGING_CATEGORY(aiLogLog, "brevanto.ai.log")

// The file's entries; none when it is there but unreadable.
std::optional<QList<platform::Json>> readLog(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return QList<platform::Json>();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return aiLogEntries(file.readAll());
}

void appendNow(const QString &folder, platform::Json entry)
{
    const QString path = QDir(folder).filePath(aiLogFile);
    std::optional<QList<platform::Json>> entries = readLog(path);
    if (!entries) {
        // The old file has to be out of the way before the write below replaces it, or its content
        // would be lost.
        if (!platform::moveAside(path)) {
            qCWarning(aiLogLog, "an unreadable AI log could not be moved aside; an entry was dropped");
            return;
        }
        entries.emplace();
    }
    entries->append(std::move(entry));
    // Cuts from the front, where the oldest entries are: with 301 entries the first one goes and
    // 300 stay.
    if (entries->size() > aiLogCap)
        entries->erase(entries->begin(), entries->end() - aiLogCap);
    platform::Json list = platform::Json::array();
    for (platform::Json &kept : *entries)
        list.push_back(std::move(kept));
    if (!QDir().mkpath(folder))
        throw platform::AppError(QStringLiteral("Ο φάκελος της εφαρμογής δεν δημιουργείται."));
    platform::writeFileAtomically(path, platform::encodeJson(list));
}

}  // namespace

platform::Json aiLogEntry(const QDateTime &time, const QString &provider, const QString &kind, const QString &text)
{
    // Measured before the cut, so a text of 5000 characters is stored with "n" 5000 and "x"
    // holding 3000 characters plus the "…".
    const qsizetype length = platform::codePointCount(text);
    const QString kept =
        length > aiLogTextLimit ? platform::firstCodePoints(text, aiLogTextLimit) + QStringLiteral("…") : text;
    return {{"t", platform::toUtf8(time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")))},
            {"p", platform::toUtf8(provider)},
            {"k", platform::toUtf8(kind)},
            {"n", length},
            {"x", platform::toUtf8(kept)}};
}

std::optional<QList<platform::Json>> aiLogEntries(QByteArrayView bytes)
{
    const std::optional<platform::Json> parsed = platform::parseJson(bytes);
    if (!parsed || !parsed->is_array())
        return std::nullopt;
    QList<platform::Json> entries;
    for (const platform::Json &entry : *parsed) {
        // One element that is no object rejects the whole list, so the next append moves the file
        // aside instead of keeping part of it. An empty array is still a valid log.
        if (!entry.is_object())
            return std::nullopt;
        entries.append(entry);
    }
    return entries;
}

bool isReadingKind(const QString &kind)
{
    return kind.startsWith(QStringLiteral("ανάγνωση"));
}

QString aiLogTime(const QString &stored)
{
    QDateTime time = QDateTime::fromString(stored, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(stored, Qt::ISODate);
    return time.isValid() ? time.toString(QStringLiteral("dd/MM HH:mm")) : stored;
}

QCoro::Task<> AiLog::append(std::optional<QString> folder, platform::Json entry)
{
    if (!folder)
        co_return;
    try {
        // The task owns its copy of the folder and the entry, because it runs on the worker;
        // "mutable" lets it move the entry on.
        QCoro::Task<> writing = m_worker.run(
            [folder = *folder, entry = std::move(entry)]() mutable { appendNow(folder, std::move(entry)); });
        co_await std::move(writing);
    } catch (const std::exception &error) {
        qCWarning(aiLogLog, "an AI log entry was not written: %s", error.what());
    }
}

QCoro::Task<QList<platform::Json>> AiLog::entries(std::optional<QString> folder)
{
    if (!folder)
        co_return QList<platform::Json>();
    try {
        // An unusable log reads as empty here and stays where it is; it is append that moves it
        // aside.
        QCoro::Task<QList<platform::Json>> reading = m_worker.run(
            [path = QDir(*folder).filePath(aiLogFile)] { return readLog(path).value_or(QList<platform::Json>()); });
        co_return co_await std::move(reading);
    } catch (const std::exception &) {
        co_return QList<platform::Json>();
    }
}

}  // namespace ai
