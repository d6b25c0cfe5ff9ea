#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// A file the program cannot read is kept, never silently replaced: it moves to
// "<name>.unreadable-<date>-<time>" beside itself (a counter added when that is
// taken), together with its companions (path + suffix, e.g. "-wal"), which keep
// their suffixes. Returns the new path; none when the file could not be moved,
// in which case nothing may be written in its place.
std::optional<QString> moveAside(const QString &path, const QStringList &companionSuffixes = {});

}  // namespace platform
