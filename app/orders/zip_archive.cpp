/*
 * Builds a ZIP archive wholly in memory with libzip and returns its bytes. A growable buffer
 * source stands in for the file: the archive is opened on it, each entry is added, and closing the
 * archive writes the result into the buffer, which is then read back. Failures in libzip calls end
 * in an empty optional.
 */
#include "app/orders/zip_archive_p.h"

#include <zip.h>

#include <ctime>
#include <memory>

namespace app {

std::optional<QByteArray> zipArchive(const ZipEntries &entries)
{
    zip_error_t error;
    // The error record serves just the creation of the buffer. Its details are dropped, as the
    // caller learns no more than that there is no archive.
    zip_error_init(&error);
    const std::unique_ptr<zip_source_t, void (*)(zip_source_t *)> buffer(
        zip_source_buffer_create(nullptr, 0, 0, &error), zip_source_free);
    zip_error_fini(&error);
    if (!buffer)
        return std::nullopt;
    // An opened archive takes over one reference to its source and drops it on close or discard.
    // The extra reference keeps the buffer readable after zip_close, and the unique_ptr releases
    // it.
    zip_source_keep(buffer.get());  // stays ours after the archive is closed
    zip_t *archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, nullptr);
    if (!archive) {
        // The failed open took no reference, so the one added above is given back here and the
        // unique_ptr drops the other.
        zip_source_free(buffer.get());
        return std::nullopt;
    }
    const time_t now = std::time(nullptr);
    for (const auto &[name, bytes] : entries) {
        // The final 0 tells libzip not to free the data. It does not copy it either and compresses
        // it in zip_close, so entries must stay unchanged until then.
        zip_source_t *content = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t index =
            content ? zip_file_add(archive, name.toUtf8().constData(), content, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0 || zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) != 0
            || zip_file_set_mtime(archive, zip_uint64_t(index), now, 0) != 0) {
            // The archive owns a content source once zip_file_add succeeds. Before that it is
            // still ours to free; afterwards zip_discard releases it, and freeing it here too
            // would be a double free.
            if (index < 0)
                zip_source_free(content);
            zip_discard(archive);
            return std::nullopt;
        }
    }
    if (zip_close(archive) != 0) {
        // A failed zip_close leaves the archive open, so it still has to be discarded.
        zip_discard(archive);
        return std::nullopt;
    }
    zip_stat_t stat;
    // The size may be used just where the valid flags say libzip filled it in.
    if (zip_source_stat(buffer.get(), &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)
        || zip_source_open(buffer.get()) != 0)
        return std::nullopt;
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_source_read(buffer.get(), bytes.data(), stat.size);
    zip_source_close(buffer.get());
    // A read error gives -1 and a short read fewer bytes; neither equals the size, so no partly
    // filled array is returned.
    if (read != zip_int64_t(stat.size))
        return std::nullopt;
    return bytes;
}

}  // namespace app
