#pragma once

#include <QByteArrayView>
#include <QString>

namespace platform {

// Writes the file through a temporary file beside it, which replaces it only once
// complete and flushed to disk: a crash leaves the old file or the new one, never
// a torn one. The folder must exist. Throws AppError.
void writeFileAtomically(const QString &path, QByteArrayView bytes);

}  // namespace platform
