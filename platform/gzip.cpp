/*
 * Packs and unpacks gzip data in memory with zlib. Compression runs in one step into a buffer
 * sized for the worst case, while decompression grows its result piece by piece, because the final
 * size is unknown and must stay within the caller's limit. Both end the zlib stream before they
 * judge the result, so a failure does not leak it.
 */
#include "platform/gzip.h"

#include "platform/errors.h"

#include <zlib.h>

#include <limits>

namespace platform {

namespace {

// zlib's window bits with 16 added: a gzip header and trailer, not a zlib one.
constexpr int gzipWindowBits = 15 + 16;
constexpr qsizetype piece = 64 * 1024;

// zlib declares its input pointer non-const but does not write through it.
Bytef *input(QByteArrayView data)
{
    return reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
}

}  // namespace

QByteArray gzipCompress(QByteArrayView data)
{
    if (data.size() > std::numeric_limits<uInt>::max())
        throw AppError(QStringLiteral("Τα δεδομένα είναι υπερβολικά μεγάλα για συμπίεση."));
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, gzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw AppError(QStringLiteral("Η συμπίεση των δεδομένων απέτυχε."));
    // deflateBound gives the largest size the packed data can have, so a single deflate call with
    // Z_FINISH can complete.
    QByteArray packed(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = input(data);
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(packed.data());
    stream.avail_out = uInt(packed.size());
    const int result = deflate(&stream, Z_FINISH);
    packed.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw AppError(QStringLiteral("Η συμπίεση των δεδομένων απέτυχε."));
    return packed;
}

std::optional<QByteArray> gzipDecompress(QByteArrayView gzip, qsizetype maxBytes)
{
    if (gzip.isEmpty() || gzip.size() > std::numeric_limits<uInt>::max())
        return std::nullopt;
    z_stream stream{};
    if (inflateInit2(&stream, gzipWindowBits) != Z_OK)
        return std::nullopt;
    stream.next_in = input(gzip);
    stream.avail_in = uInt(gzip.size());
    QByteArray plain;
    bool whole = false;
    for (;;) {
        const qsizetype before = plain.size();
        // Leaves room for one byte beyond the limit, to tell output that just fits from output
        // that is too long. With maxBytes 100 the first room is 101: 100 bytes pass, and a 101st
        // ends the loop. The room never drops to zero, as plain is within the limit whenever the
        // loop comes round.
        const qsizetype room = std::min(piece, maxBytes - before + 1);
        plain.resize(before + room);
        stream.next_out = reinterpret_cast<Bytef *>(plain.data() + before);
        stream.avail_out = uInt(room);
        const int result = inflate(&stream, Z_NO_FLUSH);
        // Cuts off the part of the room that inflate left unused, so plain holds only real output.
        plain.resize(before + room - qsizetype(stream.avail_out));
        if (plain.size() > maxBytes)
            break;
        if (result == Z_STREAM_END) {
            // Another member may follow, as gzip itself writes when appending.
            if (stream.avail_in == 0) {
                whole = true;
                break;
            }
            // The reset keeps the input position, so the next round reads the following member's
            // header, and its data is appended to plain. Stray bytes fail there as a bad header.
            if (inflateReset(&stream) != Z_OK)
                break;
            continue;
        }
        // With the input used up and output room to spare, the stream was cut short. A full output
        // buffer may mean that more is pending inside zlib, so the loop goes on.
        if (result != Z_OK || (stream.avail_in == 0 && stream.avail_out != 0))
            break;
    }
    inflateEnd(&stream);
    if (!whole)
        return std::nullopt;
    return plain;
}

}  // namespace platform
