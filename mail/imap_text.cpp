/*
 * Converts between the written forms of IMAP and mail headers and Qt's values: folder names,
 * quoted arguments, dates and UIDs. The functions keep no state between calls. The parsers first
 * split the text, then check every piece, and build a value only when all of them fit; bad input
 * gives an empty optional or an invalid date, not an exception. Decoding a folder name is more
 * lenient and keeps what it cannot decode as it stands, so that the folder still has a name.
 */
#include "mail/imap_text_p.h"

#include <QTimeZone>

#include <algorithm>
#include <array>

namespace mail {

namespace {

// The position gives the number of the month, index 0 being January. The names are fixed, so no
// locale can change them.
constexpr std::array<const char *, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Counted in bytes before escaping: 1000 quotes would still be accepted and grow to 2002 bytes.
constexpr qsizetype maxQuoted = 1000;

QByteArray::Base64Options folderBase64()
{
    return QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;
}

// Writes the collected non-ASCII run as one encoded group and empties it; without a run it adds
// nothing. Characters outside the basic plane are two units and simply give four bytes.
void flushWide(QByteArray &out, QString &wide)
{
    if (wide.isEmpty())
        return;
    QByteArray bigEndian;
    for (const QChar unit : std::as_const(wide)) {
        bigEndian += char(unit.unicode() >> 8);
        bigEndian += char(unit.unicode() & 0xff);
    }
    // "é" is U+00E9, so the bytes 00 E9 become "AOk" and the group "&AOk-". Modified UTF-7 puts
    // ',' in place of '/', which many servers use between folder levels.
    out += '&' + bigEndian.toBase64(folderBase64()).replace('/', ',') + '-';
    wide.clear();
}

// Takes digits only, with spaces around them allowed but no sign. Nine digits are the limit
// because 999999999 still fits an int, while ten might not.
std::optional<int> number(QByteArrayView text)
{
    const QByteArrayView digits = text.trimmed();
    if (digits.isEmpty() || digits.size() > 9
        || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return digits.toInt();
}

bool isLetters(QByteArrayView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

// The month of a name such as "Dec" (also "December"), 1 to 12; 0 when it is none.
int monthOf(QByteArrayView name)
{
    // Only the first three letters are compared, so "Sept" gives 9 as well.
    if (name.size() < 3 || !isLetters(name))
        return 0;
    const auto month = std::find_if(months.begin(), months.end(), [&](const char *known) {
        return name.first(3).compare(QByteArrayView(known), Qt::CaseInsensitive) == 0;
    });
    return month == months.end() ? 0 : int(month - months.begin()) + 1;
}

// The words of a header value without its comments (nested, with escapes) and commas.
QList<QByteArray> dateWords(QByteArrayView text)
{
    QByteArray plain;
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Inside a comment a backslash hides the character after it, so "\)" does not close the
        // comment.
        if (depth > 0 && c == '\\')
            ++i;
        else if (c == '(')
            ++depth;
        else if (c == ')' && depth > 0)
            --depth;
        else if (depth == 0)
            plain += c == ',' ? ' ' : c;
    }
    // Empty text gives a list of one empty word, not an empty list.
    return plain.simplified().split(' ');
}

// The zone's offset from UTC in seconds: "+0200", "-05:00", or a name.
std::optional<int> zoneOffset(QByteArrayView zone)
{
    static const QList<std::pair<QByteArrayView, int>> names = {
        {"UT", 0},   {"UTC", 0},  {"GMT", 0},  {"EST", -5}, {"EDT", -4}, {"CST", -6},
        {"CDT", -5}, {"MST", -7}, {"MDT", -6}, {"PST", -8}, {"PDT", -7},
    };
    if (zone.isEmpty())
        return 0;
    if (isLetters(zone)) {
        for (const auto &[name, hours] : names)
            if (zone.compare(name, Qt::CaseInsensitive) == 0)
                return hours * 3600;
        return 0;  // military letters and the like, which old programs got wrong
    }
    // "-05:00" becomes "0500", then 5 hours and 0 minutes, and so -18000 seconds. The min() calls
    // keep a short zone such as "+2" within bounds until the size check below refuses it.
    const QByteArray digits = zone.sliced(1).toByteArray().replace(':', "");
    const auto hours = number(digits.first(std::min<qsizetype>(2, digits.size())));
    const auto minutes = number(digits.sliced(std::min<qsizetype>(2, digits.size())));
    if ((zone[0] != '+' && zone[0] != '-') || digits.size() != 4 || !hours || !minutes || *minutes > 59)
        return std::nullopt;
    return (zone[0] == '-' ? -1 : 1) * (*hours * 3600 + *minutes * 60);
}

}  // namespace

QByteArray encodeFolderName(const QString &name)
{
    QByteArray out;
    QString wide;
    for (const QChar unit : name) {
        const char16_t c = unit.unicode();
        if (c >= 0x20 && c <= 0x7e) {
            // The run before this character must be written first, or the order of the name would
            // change.
            flushWide(out, wide);
            // '&' opens an encoded group, so a real one is written "&-": "A&B" becomes "A&-B".
            out += c == '&' ? QByteArrayLiteral("&-") : QByteArray(1, char(c));
        } else {
            wide += unit;
        }
    }
    // Needed when the name ends in non-ASCII characters, as no plain one follows to write them
    // out.
    flushWide(out, wide);
    return out;
}

QString decodeFolderName(const QByteArray &name)
{
    // A server that announced nothing yet sends UTF-8 names is taken at its word.
    if (std::any_of(name.begin(), name.end(), [](char c) { return c & 0x80; }))
        return QString::fromUtf8(name);
    QString out;
    qsizetype at = 0;
    while (at < name.size()) {
        const qsizetype amp = name.indexOf('&', at);
        if (amp < 0) {
            out += QString::fromLatin1(name.mid(at));
            break;
        }
        out += QString::fromLatin1(name.mid(at, amp - at));
        const qsizetype dash = name.indexOf('-', amp);
        // An '&' that no '-' closes is not a group; the rest of the name is kept as written.
        if (dash < 0) {
            out += QString::fromLatin1(name.mid(amp));
            break;
        }
        if (dash == amp + 1) {
            out += QLatin1Char('&');
        } else {
            QByteArray encoded = name.mid(amp + 1, dash - amp - 1).replace(',', '/');
            // Characters that are not Base64 are skipped, since the options do not ask for an
            // error.
            const auto decoded = QByteArray::fromBase64Encoding(encoded, folderBase64());
            const QByteArray &units = *decoded;
            // Joins two bytes into one UTF-16 unit, 00 E9 giving "é". An odd byte at the end is
            // dropped.
            for (qsizetype i = 0; i + 1 < units.size(); i += 2)
                out += QChar(char16_t((uchar(units.at(i)) << 8) | uchar(units.at(i + 1))));
        }
        at = dash + 1;
    }
    return out;
}

std::optional<QByteArray> quotedString(const QByteArray &bytes)
{
    if (bytes.size() > maxQuoted)
        return std::nullopt;
    QByteArray out = "\"";
    for (const char c : bytes) {
        // A quoted string cannot carry these; a line break would end the command line early.
        if (c == '\0' || c == '\r' || c == '\n' || (c & 0x80))
            return std::nullopt;
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

QByteArray imapDate(QDate day)
{
    // The day must be valid: an invalid QDate has month 0, for which at() throws.
    return QByteArray::number(day.day()).rightJustified(2, '0') + '-' + months.at(day.month() - 1) + '-'
           + QByteArray::number(day.year()).rightJustified(4, '0');
}

QDateTime parseInternalDate(const QByteArray &text)
{
    // dd-Mon-yyyy hh:mm:ss +zzzz, the day perhaps space-padded.
    const QList<QByteArray> parts = text.trimmed().split(' ');
    // A space-padded day or a double space leaves empty parts behind, which would upset the count
    // of three.
    QList<QByteArray> words;
    for (const QByteArray &part : parts)
        if (!part.isEmpty())
            words.append(part);
    if (words.size() != 3)
        return {};
    const QList<QByteArray> day = words.at(0).split('-');
    const QList<QByteArray> time = words.at(1).split(':');
    const QByteArray &zone = words.at(2);
    if (day.size() != 3 || time.size() != 3 || zone.size() != 5 || (zone.at(0) != '+' && zone.at(0) != '-'))
        return {};
    const auto month = std::find_if(months.begin(), months.end(), [&](const char *name) {
        // The whole name must match here, unlike in monthOf(), which looks at the first three
        // letters.
        return day.at(1).compare(name, Qt::CaseInsensitive) == 0;
    });
    const auto d = number(day.at(0)), y = number(day.at(2)), h = number(time.at(0)), m = number(time.at(1)),
               s = number(time.at(2)), zh = number(zone.mid(1, 2)), zm = number(zone.mid(3, 2));
    if (month == months.end() || !d || !y || !h || !m || !s || !zh || !zm)
        return {};
    const QDate date(*y, int(month - months.begin()) + 1, *d);
    const QTime clock(*h, *m, *s);
    // "-0700" gives -25200 seconds. The sign covers hours and minutes together.
    const int offset = (zone.at(0) == '-' ? -1 : 1) * (*zh * 3600 + *zm * 60);
    if (!date.isValid() || !clock.isValid())
        return {};
    return QDateTime(date, clock, Qt::OffsetFromUTC, offset);
}

QDateTime parseMailDate(QByteArrayView text)
{
    // "Mon, 5 Dec 26 16:00 +0200 (EET)" leaves "5", "Dec", "26", "16:00" and "+0200" once the
    // weekday is gone, and results in 5 December 2026, 16:00, at 7200 seconds from UTC.
    QList<QByteArray> words = dateWords(text);
    if (!words.isEmpty() && isLetters(words.first()) && monthOf(words.first()) == 0)
        words.removeFirst();  // the day of the week
    // A zone's name may follow its offset without brackets.
    if (words.size() == 6 && isLetters(words.last()))
        words.removeLast();
    // Four words are a date without a zone, five have one.
    if (words.size() < 4 || words.size() > 5)
        return {};
    const auto day = words.at(0).size() <= 2 ? number(words.at(0)) : std::nullopt;
    const int month = monthOf(words.at(1));
    std::optional<int> year = number(words.at(2));
    const QList<QByteArray> clock = words.at(3).split(':');
    // value() gives an empty word when there is no zone, which zoneOffset() reads as 0.
    const std::optional<int> offset = zoneOffset(words.value(4));
    if (!day || month == 0 || !year || words.at(2).size() < 2 || words.at(2).size() > 4 || clock.size() < 2
        || clock.size() > 3 || !offset)
        return {};
    // The number of digits decides, not the value: "26" is 2026 and "126" is 2026 too, while
    // "0026" stays the year 26.
    if (words.at(2).size() == 2)
        year = *year + (*year >= 50 ? 1900 : 2000);
    else if (words.at(2).size() == 3)
        year = *year + 1900;
    const auto hour = number(clock.at(0));
    const auto minute = number(clock.at(1));
    const auto second = clock.size() == 3 ? number(clock.at(2)) : std::optional<int>(0);
    if (!hour || !minute || !second)
        return {};
    const QDate date(*year, month, *day);
    // A leap second is the last second of its minute.
    const QTime time(*hour, *minute, std::min(*second, 59));
    // The second is checked as it was read, because min() above would turn 75 into a valid 59.
    if (!date.isValid() || !time.isValid() || *second > 60)
        return {};
    return QDateTime(date, time, Qt::OffsetFromUTC, *offset);
}

std::optional<quint32> parseDecimal(QByteArrayView text)
{
    // Ten digits hold the largest 32-bit number, 4294967295, and cannot overflow the 64-bit value
    // read next; the comparison after it refuses the rest, such as 4294967296.
    if (text.isEmpty() || text.size() > 10
        || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const qulonglong value = text.toULongLong();
    if (value > 0xffffffffULL)
        return std::nullopt;
    return quint32(value);
}

std::optional<quint32> parseUid(QByteArrayView text)
{
    const auto value = parseDecimal(text);
    // An empty optional does not equal 0, so a failed parse passes through still empty.
    return value == 0u ? std::nullopt : value;
}

QList<QByteArray> uidSets(QList<quint32> uids, qsizetype maxBytes)
{
    // Sorting and dropping duplicates brings consecutive UIDs side by side: 12, 4, 6, 5, 4 become
    // 4, 5, 6, 12 and then "4:6,12".
    std::sort(uids.begin(), uids.end());
    uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
    QList<QByteArray> sets;
    QByteArray current;
    for (qsizetype i = 0; i < uids.size();) {
        qsizetype last = i;
        while (last + 1 < uids.size() && uids.at(last + 1) == uids.at(last) + 1)
            ++last;
        QByteArray range = QByteArray::number(uids.at(i));
        if (last > i)
            range += ':' + QByteArray::number(uids.at(last));
        // The 1 is for the comma. With maxBytes 5, "4:6" and "12" would need 6 and go into two
        // sets. A range is not split, so maxBytes should be at least 21, the length of two
        // ten-digit UIDs and a colon.
        if (!current.isEmpty() && current.size() + 1 + range.size() > maxBytes) {
            sets.append(current);
            current.clear();
        }
        current += (current.isEmpty() ? QByteArray() : QByteArray(",")) + range;
        i = last + 1;
    }
    // Adds the last set; without any UIDs the list stays empty.
    if (!current.isEmpty())
        sets.append(current);
    return sets;
}

}  // namespace mail
