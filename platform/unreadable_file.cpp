/*
 * Picks one unused name from the current time and renames a file and its companions to it.
 */
#include "platform/unreadable_file.h"

#include <QDateTime>
#include <QFile>

namespace platform {

namespace {

QString freeName(const QString &path)
{
    const QString base = path + QStringLiteral(".unreadable-")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = base;
    // The plain name counts as the first, so a second move within one second ends in "-2".
    for (int counter = 2; QFile::exists(candidate); ++counter)
        candidate = base + QLatin1Char('-') + QString::number(counter);
    return candidate;
}

}  // namespace

std::optional<QString> moveAside(const QString &path, const QStringList &companionSuffixes)
{
    const QString target = freeName(path);
    // The main file goes first: when it cannot be moved, its companions stay untouched beside it.
    if (!QFile::rename(path, target))
        return std::nullopt;
    for (const QString &suffix : companionSuffixes) {
        if (QFile::exists(path + suffix) && !QFile::rename(path + suffix, target + suffix))
            return std::nullopt;
    }
    return target;
}

}  // namespace platform
