#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace mail {

// Decoders of outside bytes. Each keeps a leading byte-order mark as U+FEFF, so
// that the caller decides whether it stays.

// UTF-8, every malformed sequence becoming U+FFFD.
QString utf8Lossy(const QByteArray &bytes);

// The bytes in the named character set, or none when the set is unknown or the
// bytes are not valid in it.
std::optional<QString> decodeStrictly(const QByteArray &bytes, const QString &charset);

// Text of unknown or untrustworthy labelling: UTF-8 when the bytes are valid
// UTF-8, else windows-1253 (what Greek programs write).
QString utf8OrGreek(const QByteArray &bytes);

}  // namespace mail
