/*
 * Unpacks an update archive into a fresh folder and launches the install script found in it.
 * unpackArchive works in two passes: the first checks the entries, the second writes, so a refused
 * name or link leaves the folder untouched. installPackage clears the earlier folder, unpacks in
 * the background and starts the script only once that has ended without an error. The checks here
 * report through unopenable, with one message.
 */
#include "app/system/update_package_p.h"

#include "platform/background_work.h"
#include "platform/child_process.h"
#include "platform/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

#include <memory>
#include <sys/stat.h>

namespace app {

namespace {

[[noreturn]] void unopenable()
{
    throw platform::AppError(QStringLiteral("Το αρχείο της ενημέρωσης δεν ανοίγει."));
}

// A member name that stays inside the folder it is unpacked into.
bool staysInside(const QString &name)
{
    // The backslash is a separator on Windows that the split below would not see. Refusing the
    // colon covers a drive letter such as "C:".
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(u':'))
        return false;
    const QStringList parts = name.split(u'/');
    // Only a whole part counts: "a/../b" splits into "a", ".." and "b" and is refused, while
    // "notes..txt" passes.
    return std::none_of(parts.cbegin(), parts.cend(), [](const QString &part) { return part == u".."; });
}

bool isLink(zip_t *archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // Attributes that cannot be read count as a link, so doubt leads to refusal.
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return true;
    // Unix archivers keep the file mode in the upper 16 bits: 0xA1FF0000 shifts to 0xA1FF, whose
    // type bits 0xA000 mean a symbolic link.
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

QByteArray memberBytes(zip_t *archive, zip_uint64_t index, zip_uint64_t size)
{
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> member(zip_fopen_index(archive, index, 0), zip_fclose);
    if (!member)
        unopenable();
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    // A short read is refused, so bytes left uninitialized above are never returned.
    if (zip_fread(member.get(), bytes.data(), size) != zip_int64_t(size))
        unopenable();
    return bytes;
}

}  // namespace

void unpackArchive(const QString &archivePath, const QString &folder)
{
    int error = 0;
    // ZIP_CHECKCONS adds consistency checks on opening. zip_discard closes without writing, which
    // fits an archive that is only read.
    const std::unique_ptr<zip_t, void (*)(zip_t *)> archive(
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error), zip_discard);
    if (!archive)
        unopenable();
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    struct Member {
        zip_uint64_t index;
        QString name;
        zip_uint64_t size;
    };
    // Filled completely before the second loop writes its first file.
    QList<Member> members;
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), zip_uint64_t(index), ZIP_FL_ENC_GUESS, &stat) != 0
            || !(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE))
            unopenable();
        const QString name = QString::fromUtf8(stat.name);
        if (!staysInside(name) || isLink(archive.get(), zip_uint64_t(index)))
            unopenable();
        members.append({zip_uint64_t(index), name, stat.size});
    }
    const QDir target(folder);
    for (const Member &member : std::as_const(members)) {
        const QString path = target.filePath(member.name);
        // A ZIP stores a folder as an entry whose name ends in a slash; it has no bytes to write.
        if (member.name.endsWith(u'/')) {
            if (!QDir().mkpath(path))
                unopenable();
            continue;
        }
        // An archive may leave out the entries for its folders, so the parent is made for each
        // file.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            unopenable();
        // QSaveFile writes beside the target and renames on commit, so a failure leaves no
        // half-written file under the final name. Files finished earlier in the loop stay.
        QSaveFile file(path);
        const QByteArray bytes = memberBytes(archive.get(), member.index, member.size);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            unopenable();
    }
}

QCoro::Task<> installPackage(QString package)
{
    const QString folder = QFileInfo(package).dir().filePath(QStringLiteral("Brevanto-windows"));
    QCoro::Task<> unpacking = platform::inBackground([package, folder] {
        // Clearing the folder keeps files that the new package no longer has from mixing with it.
        QDir earlier(folder);
        if (earlier.exists() && !earlier.removeRecursively())
            unopenable();
        if (!QDir().mkpath(folder))
            unopenable();
        unpackArchive(package, folder);
    });
    co_await std::move(unpacking);
    const QString script = QDir(folder).filePath(QStringLiteral("install_windows.ps1"));
    if (!QFileInfo(script).isFile())
        unopenable();
    // Bypass applies to this one PowerShell process, whose policy could otherwise refuse the
    // script. "-Quiet" stands after the path and so goes to the script, not to PowerShell.
    platform::startDetached({QStringLiteral("powershell"),
                             {QStringLiteral("-NoProfile"), QStringLiteral("-ExecutionPolicy"),
                              QStringLiteral("Bypass"), QStringLiteral("-WindowStyle"), QStringLiteral("Hidden"),
                              QStringLiteral("-File"), QDir::toNativeSeparators(script), QStringLiteral("-Quiet")},
                             {}});
}

}  // namespace app
