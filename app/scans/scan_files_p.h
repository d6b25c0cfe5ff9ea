#pragma once

#include "app/stats/order_stat.h"
#include "engine/customers.h"

#include "app/scans/shared_item.h"
#include "app/storage/files.h"
#include "mail/attachments.h"
#include "mail/mail_types.h"
#include "platform/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

// The files of the folder "scans" and what they mean as inbox entries: names,
// kinds, titles and the reading of each kind. Pure; the state does the file work.
namespace app::scans {

inline QString idPrefix()
{
    return QStringLiteral("scan:");
}
// Beside a photo or PDF: its name with this appended.
inline QString cacheSuffix()
{
    return QStringLiteral(".txt");
}
// What a share hands over is read at most this far; a photo or PDF of an order is far smaller.
inline constexpr qint64 sharedFileLimit = 64 * 1024 * 1024;

enum class Kind { message, voice, repeat, pdf, photo };

// By the end of the name, compared exactly: any ending not otherwise known is a photo.
Kind kindOf(QStringView name);

// The file name of a scan id. Throws AppError when the id names no scan: a
// name with a separator, "..", a character no file of ours carries, or a text
// cache; so no id reaches a file outside the folder or one that is no scan.
QString nameOf(const QString &id);
// The same test for a name found in the folder.
bool isScanName(const QString &name);

// The file name stem of a moment: yyyyMMdd_HHmmss in the given zone.
QString stamp(const QDateTime &now, const QTimeZone &zone);
// The subject of a scan in the inbox, by its kind.
QString title(const QString &name);

// The inbox entry of a listed file; repeatBytes is the content of a ".repeat"
// file (none when it could not be read), its date the modification time in the
// zone, cut to the minute.
mail::MailHeader header(const FileEntry &file, const std::optional<QByteArray> &repeatBytes, const QTimeZone &zone);

// The readers of the kinds that are text. The repeat reader throws
// engine::FormatError when the file is no UTF-8 JSON object.
mail::MailRead readMessage(const QByteArray &bytes);
mail::MailRead readVoice(const QByteArray &bytes);
mail::MailRead readRepeat(const QByteArray &bytes);
platform::Json repeatObject(const QByteArray &bytes);

// A photo or PDF as its transcription gives it, and the transcription as its
// cache file holds it; the cache reader throws engine::FormatError for a file
// that is not UTF-8.
mail::MailRead readTranscribed(const QString &name, const mail::AiReading &reading);
QByteArray cacheBytes(const mail::AiReading &reading);
mail::AiReading cacheReading(const QByteArray &bytes);

QByteArray voiceBytes(const QString &title, const QStringList &lines);
// A repeat of the customer's earlier order: its items as code, name, quantity
// text and unit.
QByteArray repeatBytes(const engine::Customer &customer, const OrderStat &earlier);

// How a shared item is stored, decided before anything is read.
enum class SharedAs { text, pdf, photo, skipped };
SharedAs sharedAs(const SharedItem &item);
// The shared file's bytes, read at most to sharedFileLimit. Throws AppError
// when the file cannot be read or is larger. Blocking: for a background worker.
QByteArray readSharedFile(const QString &path);

}  // namespace app::scans
