/*
 * Names, reads and writes the files of scans and presents them as mail entries. The suffix of a
 * name decides its kind, and title and header build on that; an id is the prefix plus the name,
 * which nameOf takes apart and checks. Message, voice and repeat files are read directly, while
 * photos and PDFs get their lines from an AI reading that is kept as a cache text. Each of the
 * byte writers fixes a layout that a reader here relies on, so the two must change together. Items
 * shared from other apps are sorted and loaded at the end.
 */
#include "app/scans/scan_files_p.h"

#include "app/account/tradeloom_client.h"
#include "app/stats/order_stat.h"
#include "engine/format_error.h"
#include "engine/white_space.h"
#include "mail/text_lines.h"
#include "platform/errors.h"
#include "platform/file_names.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace app::scans {

namespace {

const QString repeatSender = QStringLiteral("Ξανά την προηγούμενη");
const QString repeatTitle = QStringLiteral("Ξανά η προηγούμενη παραγγελία");
const QString messageTitle = QStringLiteral("Κείμενο από Viber, WhatsApp κ.λπ.");
const QString voiceTitle = QStringLiteral("Φωνητική παραγγελία");

// QString::fromUtf8 would silently put replacement characters in place of bad bytes; this reports
// them instead.
std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8);
    // The decoding happens as the result becomes a QString, so hasError has a meaning only after
    // this line.
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

engine::FormatError damaged()
{
    return engine::FormatError(QStringLiteral("Το αρχείο της σάρωσης είναι κατεστραμμένο και δεν διαβάζεται."));
}

// The text of a value; empty for one that is absent or null.
QString textOf(const platform::Json &value)
{
    return value.is_null() ? QString() : platform::textForm(value);
}

// The day and month of the repeated order, "DD/MM", when "from" reads as a time.
std::optional<QString> fromDay(const platform::Json &repeat)
{
    const auto from = repeat.find("from");
    if (from == repeat.end() || !from->is_string())
        return std::nullopt;
    const std::optional<QDateTime> time = parseTime(textOf(*from));
    if (!time)
        return std::nullopt;
    // The day is taken as the parsed time has it, without conversion to a display zone.
    return time->date().toString(QStringLiteral("dd/MM"));
}

// The lines after the first, those that are blank after trimming left out.
QStringList filledLinesAfterFirst(const QStringList &parts)
{
    // The first line holds a customer or a title, so counting starts at 1. Trimming serves the
    // test alone; a kept line retains its own spaces.
    QStringList lines;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (!engine::trimmed(parts[i]).isEmpty())
            lines.append(parts[i]);
    }
    return lines;
}

QString joined(const QStringList &lines)
{
    return lines.join(u'\n');
}

}  // namespace

// The comparison respects case, and a name with no known suffix is a photo, so "a.PDF" is one too.
Kind kindOf(QStringView name)
{
    if (name.endsWith(u".msg"))
        return Kind::message;
    if (name.endsWith(u".voice"))
        return Kind::voice;
    if (name.endsWith(u".repeat"))
        return Kind::repeat;
    if (name.endsWith(u".pdf"))
        return Kind::pdf;
    return Kind::photo;
}

// A name that cleaning would change is refused, not corrected, so the name accepted is the very
// name used. Cache files are left out so that a stored reading does not pass for a scan.
bool isScanName(const QString &name)
{
    return !name.isEmpty() && platform::safeFileName(name) == name && !name.endsWith(cacheSuffix());
}

QString nameOf(const QString &id)
{
    // A missing prefix gives an empty name, which isScanName refuses, so a single throw covers
    // both cases.
    const QString name = id.startsWith(idPrefix()) ? id.sliced(idPrefix().size()) : QString();
    if (!isScanName(name))
        throw platform::AppError(QStringLiteral("Μη έγκυρο αναγνωριστικό σάρωσης."));
    return name;
}

// The fixed width with the largest unit first makes stamps sort by time, except where a clock
// change repeats an hour. Two moments in the same second give equal stamps.
QString stamp(const QDateTime &now, const QTimeZone &zone)
{
    return now.toTimeZone(zone).toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

QString title(const QString &name)
{
    switch (kindOf(name)) {
    case Kind::message:
        return messageTitle;
    case Kind::voice:
        return voiceTitle;
    case Kind::repeat:
        return repeatTitle;
    case Kind::pdf:
        return QStringLiteral("Σαρωμένο PDF");
    case Kind::photo:
        break;
    }
    return QStringLiteral("Φωτογραφία παραγγελίας");
}

mail::MailHeader header(const FileEntry &file, const std::optional<QByteArray> &repeatBytes, const QTimeZone &zone)
{
    // With the zone applied first, a local time of 14:05:09.250 then loses 9250 ms and becomes
    // 14:05:00.
    const QDateTime local = file.modified.toTimeZone(zone);
    // Stepping back keeps the moment's own offset where the clock change repeats an hour.
    const QDateTime minute = local.addMSecs(-(local.time().second() * 1000 + local.time().msec()));
    mail::MailHeader entry{idPrefix() + file.name, {}, {}, title(file.name), minute, false};
    switch (kindOf(file.name)) {
    case Kind::message:
        entry.fromName = QStringLiteral("💬 Μήνυμα");
        break;
    case Kind::voice:
        entry.fromName = QStringLiteral("🎤 Φωνητική");
        break;
    case Kind::repeat: {
        // Absent or unreadable bytes leave the general sender and title in place and do not throw,
        // so the entry can still be listed; readRepeat is the one that reports damage.
        const std::optional<platform::Json> repeat = repeatBytes ? platform::parseJson(*repeatBytes) : std::nullopt;
        const bool readable = repeat && repeat->is_object();
        const QString customer = readable ? platform::textAt(*repeat, "c") : QString();
        entry.fromName = customer.isEmpty() ? repeatSender : customer;
        // The day has precedence over the tradeloom flag; with neither, the subject stays the
        // title set above.
        if (const std::optional<QString> day = readable ? fromDay(*repeat) : std::nullopt)
            entry.subject = QStringLiteral("↻ Ξανά η παραγγελία της ") + *day;
        else if (readable && platform::flagAt(*repeat, "tradeloom"))
            entry.subject = QStringLiteral("Kolvex Tradeloom - Νέα παραγγελία");
        break;
    }
    case Kind::pdf:
    case Kind::photo:
        entry.fromName = QStringLiteral("📷 Φωτογραφία");
        entry.hasAttachments = true;
        break;
    }
    return entry;
}

mail::MailRead readMessage(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    // The lines are made before the text is moved into the result below.
    mail::FinishedLines finished = mail::finish(mail::bodyLines(text), {});
    return {{}, {}, messageTitle, std::move(text), std::move(finished.lines), std::move(finished.notes)};
}

mail::MailRead readVoice(const QByteArray &bytes)
{
    // Splitting yields at least one part even for an empty file, so first() is always valid. That
    // part, the title, goes where readRepeat puts the customer's name.
    const QStringList parts = QString::fromUtf8(bytes).split(u'\n');
    QStringList lines = filledLinesAfterFirst(parts);
    return {{}, parts.first(), voiceTitle, joined(lines), lines, {}};
}

// The strict counterpart to what header does: anything but a JSON object is an error here.
platform::Json repeatObject(const QByteArray &bytes)
{
    std::optional<platform::Json> repeat = platform::parseJson(bytes);
    if (!repeat || !repeat->is_object())
        throw damaged();
    return std::move(*repeat);
}

mail::MailRead readRepeat(const QByteArray &bytes)
{
    const platform::Json repeat = repeatObject(bytes);
    QStringList lines;
    const auto rows = repeat.find("rows");
    if (rows != repeat.end() && rows->is_array()) {
        for (const platform::Json &row : *rows) {
            // The places follow repeatBytes: code, name, quantity, unit. ["A1","Water","2","pcs"]
            // becomes "2 pcs  Water  (A1)". A row with fewer than four values is skipped, and
            // extra ones are ignored.
            if (row.is_array() && row.size() >= 4)
                lines.append(textOf(row[2]) + u' ' + textOf(row[3]) + QStringLiteral("  ") + textOf(row[1])
                             + QStringLiteral("  (") + textOf(row[0]) + u')');
        }
    }
    // A contact that is missing or no object becomes an empty object, so the lookups below need no
    // case of their own.
    const auto contactAt = repeat.find("tradeloom_contact");
    const platform::Json contact =
        contactAt != repeat.end() && contactAt->is_object() ? *contactAt : platform::Json::object();
    mail::Notes notes;
    const std::pair<const char *, QString> contactLines[] = {
        {"address", QStringLiteral("Διεύθυνση: {0}")},
        {"phone", QStringLiteral("Τηλέφωνο: {0}")},
        {"email", QStringLiteral("Email: {0}")},
    };
    for (const auto &[key, label] : contactLines) {
        const QString value = contactText(contact, key);
        if (!value.isEmpty())
            notes.append(base::UserText(label, {value}));
    }
    QString subject = QStringLiteral("Kolvex Tradeloom");
    // Here the flag decides before the day, whereas header tries the day first.
    if (!platform::flagAt(repeat, "tradeloom")) {
        const std::optional<QString> day = fromDay(repeat);
        subject = QStringLiteral("Ξανά η παραγγελία") + (day ? QStringLiteral(" της ") + *day : QString());
    }
    // The contact notes stand above the lines in the full text, but the separate list holds the
    // order lines alone, so an address is not taken for an item.
    return {contactText(contact, "email"),
            platform::textAt(repeat, "c"),
            subject,
            joined(base::greek(notes) + lines),
            lines,
            notes};
}

// An empty reading is not an error: the customer is kept and a note tells the user that no lines
// were found.
mail::MailRead readTranscribed(const QString &name, const mail::AiReading &reading)
{
    mail::Notes notes;
    if (reading.lines.isEmpty())
        notes.append(base::UserText(QStringLiteral("Το AI δεν βρήκε γραμμές παραγγελίας στην εικόνα.")));
    return {{}, reading.customer, title(name), joined(reading.lines), reading.lines, notes};
}

// The customer takes the first line even when empty, since cacheReading expects it there. It has
// to be a single line, as reading stops at the first line break.
QByteArray cacheBytes(const mail::AiReading &reading)
{
    return joined(QStringList{reading.customer} + reading.lines).toUtf8();
}

mail::AiReading cacheReading(const QByteArray &bytes)
{
    const std::optional<QString> text = strictUtf8(bytes);
    // Bad bytes are an error here, while readVoice and readMessage accept them with replacements.
    // An empty file passes and gives no customer and no lines.
    if (!text)
        throw damaged();
    const QStringList parts = text->split(u'\n');
    return {parts.first(), filledLinesAfterFirst(parts)};
}

// The layout readVoice expects: the title first, then the lines. Blank lines are written but
// dropped on reading.
QByteArray voiceBytes(const QString &title, const QStringList &lines)
{
    return joined(QStringList{title} + lines).toUtf8();
}

QByteArray repeatBytes(const engine::Customer &customer, const OrderStat &earlier)
{
    platform::Json rows = platform::Json::array();
    for (const StatItem &item : earlier.items) {
        // The quantity as text is preferred, with the number of pieces as a fallback. The unit
        // falls back separately, so a quantity text without a unit is shown in pieces.
        const QString qty = item.qtyText.isEmpty() ? quantityText(item.piecesOrZero()) : item.qtyText;
        const QString unit = item.unit.isEmpty() ? engine::unitPieces : item.unit;
        // The order of the four values is what readRepeat indexes by position. Four texts in
        // braces make a JSON array, whereas the name and value pairs below make an object.
        rows.push_back(
            {platform::toUtf8(item.code), platform::toUtf8(item.name), platform::toUtf8(qty), platform::toUtf8(unit)});
    }
    const platform::Json repeat{{"c", platform::toUtf8(customer.name)},
                                {"cc", platform::toUtf8(customer.code)},
                                {"from", platform::toUtf8(earlier.time.toString(Qt::ISODateWithMs))},
                                {"rows", std::move(rows)}};
    return QByteArray::fromStdString(repeat.dump());
}

SharedAs sharedAs(const SharedItem &item)
{
    // Tested first, so a link ending in .pdf stays a text and is not treated as a file. Text that
    // is blank after trimming is skipped.
    if (item.kind == u"text" || item.kind == u"url")
        return engine::trimmed(item.value).isEmpty() ? SharedAs::skipped : SharedAs::text;
    // Either the type or the ending is enough, in any case for the ending. Coming before the image
    // test, it makes an item of kind image whose value ends in .pdf a PDF.
    if (item.mimeType == u"application/pdf" || item.value.toLower().endsWith(u".pdf"))
        return SharedAs::pdf;
    if (item.mimeType.startsWith(u"image/") || item.kind == u"image")
        return SharedAs::photo;
    return SharedAs::skipped;
}

QByteArray readSharedFile(const QString &path)
{
    // Messages show the bare file name, not the folders of the path.
    const QString shown = QFileInfo(path).fileName();
    const auto unreadable = [&shown] {
        return platform::AppError(QStringLiteral("Δεν ήταν δυνατή η ανάγνωση του αρχείου {0}."), {shown});
    };
    const auto tooLarge = [&shown] {
        return platform::AppError(QStringLiteral("Το αρχείο {0} είναι πολύ μεγάλο (πάνω από {1} MB)."),
                                  {shown, QString::number(sharedFileLimit / (1024 * 1024))});
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw unreadable();
    // Turns away a file known to be too large before any of it is read into memory.
    if (file.size() > sharedFileLimit)
        throw tooLarge();
    // The size may be unknown (a pipe) or grow meanwhile: what is read counts.
    QByteArray bytes = file.read(sharedFileLimit + 1);
    // Checked before the size, because a failed read may return fewer bytes, which would otherwise
    // pass for the complete file.
    if (file.error() != QFileDevice::NoError)
        throw unreadable();
    // One byte more than the limit was asked for, so a file of exactly the limit passes and a
    // longer one shows itself without being read to its end.
    if (bytes.size() > sharedFileLimit)
        throw tooLarge();
    return bytes;
}

}  // namespace app::scans
