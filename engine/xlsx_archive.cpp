/*
 * Opens a workbook's bytes as a read-only ZIP archive and unpacks its members by name. The
 * constructor rejects input it cannot use and indexes the member names; after that every lookup
 * goes through indexOf, and part is readPart with its pieces joined. Each unpacked piece is
 * charged to m_unpackedLeft, which is never refilled, so reading one member twice costs its size
 * twice.
 */
#include "engine/xlsx_archive_p.h"

#include "engine/xlsx_errors_p.h"

#include <zip.h>

namespace engine {

namespace {

// A password-protected workbook is a compound file holding the encrypted
// package beside a stream named "EncryptionInfo".
bool isEncryptedWorkbook(const QByteArray &bytes)
{
    static const QByteArray signature = QByteArray::fromHex("d0cf11e0a1b11ae1");
    // The explicit length keeps the zero bytes, at which a plain C string would end: 14 letters of
    // two bytes each make 28.
    static const QByteArray stream = QByteArray("E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0", 28);
    return bytes.startsWith(signature) && bytes.contains(stream);
}

// Part names as Excel finds them: letter case aside, a backslash a separator.
QString partKey(QString name)
{
    return name.replace(u'\\', u'/').toLower();
}

}  // namespace

void XlsxArchive::Closer::operator()(zip *archive) const
{
    zip_discard(archive);
}

XlsxArchive::XlsxArchive(const QByteArray &bytes, const XlsxLimits &limits) : m_unpackedLeft(limits.unpackedBytes)
{
    // libzip takes an empty buffer for an empty archive; no workbook is empty.
    if (bytes.isEmpty())
        failXlsx(XlsxFault::NotWorkbook);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        failXlsx(XlsxFault::NotWorkbook);
    }
    m_zip.reset(zip_open_from_source(source, ZIP_RDONLY, &error));
    zip_error_fini(&error);
    if (!m_zip) {
        // libzip takes over the source only when the open succeeds, so on failure it must be freed
        // here; after success the archive frees it.
        zip_source_free(source);
        failXlsx(isEncryptedWorkbook(bytes) ? XlsxFault::Encrypted : XlsxFault::NotWorkbook);
    }
    const zip_int64_t members = zip_get_num_entries(m_zip.get(), 0);
    if (members > limits.members)
        failXlsx(XlsxFault::TooLarge);
    // Runs backwards because insert replaces: if members 2 and 5 share a key, 5 is stored first
    // and 2 overwrites it, which leaves the first member.
    for (zip_int64_t index = members - 1; index >= 0; --index) {
        if (const char *name = zip_get_name(m_zip.get(), zip_uint64_t(index), 0))
            m_byKey.insert(partKey(QString::fromUtf8(name)), index);
    }
}

qint64 XlsxArchive::indexOf(const QString &name) const
{
    const QByteArray utf8 = name.toUtf8();
    // A name with a NUL would be cut there when passed as a C string and could match a shorter
    // member name.
    if (utf8.contains('\0'))
        return -1;
    const zip_int64_t exact = zip_name_locate(m_zip.get(), utf8.constData(), 0);
    return exact >= 0 ? exact : m_byKey.value(partKey(name), -1);
}

bool XlsxArchive::contains(const QString &name) const
{
    return indexOf(name) >= 0;
}

std::optional<QByteArray> XlsxArchive::part(const QString &name)
{
    QByteArray data;
    const bool found = readPart(name, [&](QByteArrayView piece) { data.append(piece); });
    if (!found)
        return std::nullopt;
    return data;
}

bool XlsxArchive::readPart(const QString &name, const std::function<void(QByteArrayView)> &piece)
{
    const qint64 index = indexOf(name);
    if (index < 0)
        return false;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_zip.get(), zip_uint64_t(index), 0, &stat) != 0)
        failXlsx(XlsxFault::UnreadableMember);
    // The declared size fails early; the count while unpacking holds against a
    // header that lies.
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(m_unpackedLeft))
        failXlsx(XlsxFault::TooLarge);
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> member(
        zip_fopen_index(m_zip.get(), zip_uint64_t(index), 0), zip_fclose);
    if (!member)
        failXlsx(XlsxFault::UnreadableMember);
    char chunk[64 * 1024];
    for (zip_int64_t got; (got = zip_fread(member.get(), chunk, sizeof chunk)) != 0;) {
        if (got < 0)
            failXlsx(XlsxFault::UnreadableMember);
        m_unpackedLeft -= got;
        if (m_unpackedLeft < 0)
            failXlsx(XlsxFault::TooLarge);
        // The view points into chunk, which the next round overwrites, so a callback must copy
        // what it keeps. It may already have received pieces when a later one fails.
        piece(QByteArrayView(chunk, qsizetype(got)));
    }
    return true;
}

}  // namespace engine
