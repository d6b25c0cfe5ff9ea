/*
 * Turns a failed open, a short write or a failed commit into one AppError naming the path.
 */
#include "platform/atomic_file.h"

#include "platform/errors.h"

#include <QDir>
#include <QSaveFile>

namespace platform {

void writeFileAtomically(const QString &path, QByteArrayView bytes)
{
    QSaveFile file(path);
    // The order matters: commit runs only after every byte was accepted, so a partial write cannot
    // replace the old file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), bytes.size()) != bytes.size() || !file.commit()) {
        file.cancelWriting();
        throw AppError(QStringLiteral("Δεν ήταν δυνατή η εγγραφή του αρχείου {0}."), {QDir::toNativeSeparators(path)});
    }
}

}  // namespace platform
