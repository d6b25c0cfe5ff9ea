#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// gzip (RFC 1952) over zlib. Both may be called from a background worker.
namespace platform {

// The data as one gzip member; throws AppError when zlib fails.
QByteArray gzipCompress(QByteArrayView data);

// The data of every gzip member, one after the other; none when the input is
// no whole gzip stream (bad header, damaged data, a wrong check sum, bytes after
// the end) or would inflate beyond maxBytes.
std::optional<QByteArray> gzipDecompress(QByteArrayView gzip, qsizetype maxBytes);

}  // namespace platform
