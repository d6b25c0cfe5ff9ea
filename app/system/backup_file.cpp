/*
 * Turns a backup record into an encrypted file and back. encryptBackup compresses the record,
 * seals it under a key made from the password and puts magic, salt and nonce in front; openRecord
 * cuts them off at the same offsets and undoes the steps in reverse. Both directions share keyOf
 * and the constants at the top, so changing one of those changes the file format.
 */
#include "app/system/backup_file.h"

#include "platform/background_work.h"
#include "platform/crypto.h"
#include "platform/errors.h"
#include "platform/gzip.h"

namespace app {

namespace {

const QByteArray magic = QByteArrayLiteral("BVDATA1");
constexpr qsizetype saltBytes = 16;
// Not stored in the file: with another count the same password gives another key, and existing
// backups stop opening.
constexpr int rounds = 200000;
// The 7 is the length of magic. With 16 bytes of salt and 12 of nonce, the sealed data starts at
// offset 35.
constexpr qsizetype headerBytes = 7 + saltBytes + platform::gcmNonceBytes;
constexpr qsizetype smallestFile = headerBytes + platform::gcmTagBytes;
// Far above any real installation's data, low enough that a crafted record
// cannot exhaust the memory.
constexpr qsizetype largestRecord = 256 * 1024 * 1024;

QByteArray keyOf(const QString &password, QByteArrayView salt)
{
    return platform::pbkdf2HmacSha256(password.toUtf8(), salt, rounds, platform::aesKeyBytes);
}

platform::Json openRecord(const QByteArray &bytes, const QString &password)
{
    // The length test also keeps the slices below within the data.
    if (bytes.size() < smallestFile || !bytes.startsWith(magic))
        throw platform::AppError(QStringLiteral("Το αρχείο δεν είναι αντίγραφο ασφαλείας του Brevanto (.bvdata)."));
    const QByteArrayView view(bytes);
    const QByteArrayView salt = view.sliced(magic.size(), saltBytes);
    const QByteArrayView nonce = view.sliced(magic.size() + saltBytes, platform::gcmNonceBytes);
    // A wrong password and an altered byte both show up as a failed tag, so one message has to
    // cover both.
    const std::optional<QByteArray> packed =
        platform::aes256GcmOpen(keyOf(password, salt), nonce, view.sliced(headerBytes), magic);
    if (!packed)
        throw platform::AppError(QStringLiteral("Λάθος κωδικός (ή το αρχείο έχει αλλοιωθεί)."));
    const std::optional<QByteArray> text = platform::gzipDecompress(*packed, largestRecord);
    // The JSON parser also refuses text that is not valid UTF-8.
    std::optional<platform::Json> record = text ? platform::parseJson(*text) : std::nullopt;
    if (!record || !record->is_object())
        throw platform::AppError(damagedBackupMessage());
    return std::move(*record);
}

}  // namespace

QString damagedBackupMessage()
{
    return QStringLiteral("Το αντίγραφο ασφαλείας είναι κατεστραμμένο και δεν μπορεί να επαναφερθεί.");
}

QCoro::Task<QByteArray> encryptBackup(platform::Json record, QString password)
{
    QCoro::Task<QByteArray> sealing = platform::inBackground([record = std::move(record), password] {
        const QByteArray salt = platform::randomBytes(saltBytes);
        const QByteArray nonce = platform::randomBytes(platform::gcmNonceBytes);
        // Compressed before sealing, because encrypted bytes no longer shrink.
        const QByteArray packed = platform::gzipCompress(platform::encodeJson(record));
        return magic + salt + nonce + platform::aes256GcmSeal(keyOf(password, salt), nonce, packed, magic);
    });
    co_return co_await std::move(sealing);
}

QCoro::Task<platform::Json> decryptBackup(QByteArray bytes, QString password)
{
    QCoro::Task<platform::Json> opening =
        platform::inBackground([bytes = std::move(bytes), password] { return openRecord(bytes, password); });
    co_return co_await std::move(opening);
}

// The local day counts: 22:30 UTC on 4 March is already 05-03 in a zone two hours ahead.
QString backupFileName(const QDateTime &time)
{
    return QStringLiteral("Brevanto-αντίγραφο-") + time.toLocalTime().date().toString(u"dd-MM-yyyy")
           + QStringLiteral(".bvdata");
}

}  // namespace app
