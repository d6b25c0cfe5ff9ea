#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace platform {

// Writes a new file into the folder (created with its parents) and returns its
// path; an existing file is never replaced. The name is made safe first
// (safeFileName); when it is taken, " (2)", " (3)", … go before its last "."
// (at its end when it has none). A name counts as taken once a file was created
// under it, so two writers at once never share one. The bytes are flushed to
// disk before it returns. A name also counts as taken while a file named it
// plus companionSuffix exists (a text cache left behind by an earlier file), so
// a new file never inherits another's companion. Throws AppError.
QString writeUnderFreeName(const QString &folder, QStringView name, QByteArrayView bytes,
                           QStringView companionSuffix = {});

}  // namespace platform
