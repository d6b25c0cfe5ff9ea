/*
 * Turns raw mail header text into readable values: encoded words, folded lines, parameters with
 * their split and percent-encoded forms, and the first mailbox of an address list. The helpers
 * undo the transfer encoding first and the character set afterwards, because one character's bytes
 * may be spread over several pieces. headerParam and firstMailbox hand text on to decodeHeader, so
 * encoded words inside them are read the same way. Nothing is kept between calls except the
 * compiled patterns.
 */
#include "mail/mime_header.h"

#include "mail/charsets_p.h"
#include "mail/mime_header_p.h"
#include "mail/text_lines.h"

#include "engine/expressions.h"
#include "engine/white_space.h"

#include <QList>

#include <algorithm>

namespace mail {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes "<marker>XX" escapes; a marker without two hexadecimal digits stays.
QByteArray decodeEscapes(const QByteArray &bytes, char marker)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Both digits must be present, so "=4" at the end stays as it is. The scan goes on after
        // the digits and does not decode its own output: "=3D41" gives 3 * 16 + 13 = 61, an equals
        // sign, and so the text "=41".
        if (bytes[i] == marker && i + 2 < bytes.size() && hexValue(bytes[i + 1]) >= 0 && hexValue(bytes[i + 2]) >= 0) {
            out.append(char(hexValue(bytes[i + 1]) * 16 + hexValue(bytes[i + 2])));
            i += 2;
        } else {
            out.append(bytes[i]);
        }
    }
    return out;
}

// The bytes of an encoded word or a parameter in their named set, a byte not
// valid in it becoming U+FFFD; a set that is not known reads as unlabelled bytes.
QString decodeNamed(const QByteArray &bytes, const QString &charset)
{
    if (std::optional<DecodedText> text = decodeLabelled(bytes, charset))
        return std::move(text->text);
    return decodeUnlabelled(bytes).text;
}

// Accepts missing or surplus padding: "QQ===" loses one sign to reach four characters, then its
// two regular ones, and "QQ" is what gets checked.
bool isBase64Data(QStringView data)
{
    while (data.endsWith(u'=') && data.size() % 4 != 0)
        data.chop(1);
    if (data.size() % 4 == 0 && data.endsWith(u'='))
        data.chop(data.endsWith(u"==") ? 2 : 1);
    // One leftover character holds 6 bits, less than a byte, so such data cannot be whole.
    if (data.size() % 4 == 1)
        return false;
    return std::all_of(data.begin(), data.end(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+'
               || c == u'/';
    });
}

// The bytes of an encoded word's data, or none when a B word is not base64.
std::optional<QByteArray> wordBytes(QChar encoding, const QString &data)
{
    // In a Q word an underscore stands for a space. It is replaced before the escapes are decoded,
    // so "a_b=5F" gives "a b_" and the escaped underscore survives.
    if (encoding == u'Q' || encoding == u'q')
        return decodeQuotedPrintable(QString(data).replace(u'_', u' ').toLatin1());
    // QByteArray::fromBase64 skips characters it does not know instead of failing, so the data is
    // checked beforehand.
    if (!isBase64Data(data))
        return std::nullopt;
    QByteArray padded = data.toLatin1();
    while (padded.size() % 4 != 0)
        padded.append('=');
    return QByteArray::fromBase64(padded);
}

bool isBlank(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return engine::isWhiteSpace(c.unicode()); });
}

}  // namespace

QByteArray decodeQuotedPrintable(const QByteArray &text)
{
    QByteArray joined = text;
    // Soft line breaks go first. Done after decoding, the escaped equals sign in "=3D" before a
    // line end would be mistaken for one.
    joined.replace("=\r\n", "").replace("=\n", "");
    return decodeEscapes(joined, '=');
}

QString decodeHeader(const QString &raw)
{
    static const QRegularExpression encodedWord =
        engine::re(QStringLiteral("=\\?([^?\\s]+)\\?([BbQq])\\?([^?\\s]*)\\?="));
    QString out;
    // Bytes of neighbouring words in one character set gather here and are decoded together, since
    // a character may be split between words: "=?utf-8?Q?=C3?= =?utf-8?Q?=A9?=" gives the bytes C3
    // A9 and so one "é". The set they wait for is in pending, which is empty when nothing waits.
    QByteArray buffer;
    QString pending;
    const auto flush = [&] {
        if (!pending.isEmpty())
            out.append(decodeNamed(buffer, pending));
        buffer.clear();
        pending.clear();
    };
    qsizetype textStart = 0;
    for (QRegularExpressionMatchIterator it = encodedWord.globalMatch(raw); it.hasNext();) {
        const QRegularExpressionMatch word = it.next();
        const std::optional<QByteArray> bytes = wordBytes(word.captured(2).at(0), word.captured(3));
        if (!bytes)
            continue;  // stays in the text around it
        const QStringView between = QStringView(raw).sliced(textStart, word.capturedStart() - textStart);
        // White space between two encoded words is dropped, but any other text between them is
        // kept, and so is the space before the first word. The waiting bytes are flushed first to
        // keep the order.
        if (pending.isEmpty() || !isBlank(between)) {
            flush();
            out.append(between);
        }
        // A language may follow the set after an asterisk: "utf-8*en" is read as "utf-8".
        const QString charset = word.captured(1).section(u'*', 0, 0);
        if (!pending.isEmpty() && pending.compare(charset, Qt::CaseInsensitive) != 0)
            flush();
        // Must not be empty, because flush would then discard the bytes.
        pending = charset.isEmpty() ? QStringLiteral("us-ascii") : charset;
        buffer += *bytes;
        textStart = word.capturedEnd();
    }
    flush();
    out.append(QStringView(raw).sliced(textStart));
    // A header is one line, whatever its encoded words hold.
    out = splitLines(out).join(u' ');
    out.remove(QChar(0));
    return engine::trimmed(out);
}

// Removes only the line break and leaves the white space that follows it, so "a\r\n b" becomes "a
// b".
QString unfoldHeader(const QString &raw)
{
    QString line = raw;
    line.remove(u'\r').remove(u'\n');
    return engine::trimmed(line);
}

// Keys are lowered before they are compared, so name must be given in lower case. A plain
// parameter wins over its starred forms; those are joined only when there is no plain one.
std::optional<QString> headerParam(const std::optional<QString> &value, const QString &name)
{
    if (!value)
        return std::nullopt;
    // The quoted form is tried first, so a semicolon inside quotes does not end the value.
    static const QRegularExpression parameter =
        engine::re(QStringLiteral(";\\s*([^=;\\s]+)\\s*=\\s*(\"(?:\\\\.|[^\"\\\\])*\"|[^;]*)"));
    QList<std::pair<QString, QString>> params;
    for (QRegularExpressionMatchIterator it = parameter.globalMatch(*value); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString key = match.captured(1).toLower();
        QString text = engine::trimmed(match.captured(2));
        if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
            text = text.sliced(1, text.size() - 2).replace(QStringLiteral("\\\""), QStringLiteral("\""));
        const auto same = std::find_if(params.begin(), params.end(), [&](const auto &p) { return p.first == key; });
        // A repeated parameter takes the last value.
        if (same != params.end())
            same->second = text;
        else
            params.append({key, text});
    }
    for (const auto &[key, text] : params) {
        if (key == name)
            return decodeHeader(text);
    }

    static const QRegularExpression sectionKey = engine::re(QStringLiteral("\\*(\\d*)(\\*?)"));
    struct Section {
        int number;
        bool encoded;
        QString text;
    };
    QList<Section> sections;
    for (const auto &[key, text] : params) {
        // What follows the name must be a section mark and nothing else: "name*", "name*0" and
        // "name*0*" count, "name*0x" does not.
        if (!key.startsWith(name))
            continue;
        const QRegularExpressionMatch match = sectionKey.match(key, name.size(), QRegularExpression::NormalMatch,
                                                               QRegularExpression::AnchorAtOffsetMatchOption);
        if (!match.hasMatch() || match.capturedEnd() != key.size())
            continue;
        // A trailing asterisk marks percent-encoding. "name*" has no number and is encoded too,
        // while "name*1" is literal text.
        const bool encoded = match.captured(1).isEmpty() || !match.captured(2).isEmpty();
        // Six digits at the most keep the number within an int; no digits give 0.
        sections.append({match.captured(1).left(6).toInt(), encoded, text});
    }
    if (sections.isEmpty())
        return std::nullopt;
    // Sections may arrive in any order, and comparing numbers puts 10 after 2. Equal numbers keep
    // their order in the header.
    std::stable_sort(sections.begin(), sections.end(),
                     [](const Section &a, const Section &b) { return a.number < b.number; });
    QByteArray bytes;
    QString charset;
    bool charsetRead = false;
    for (Section &section : sections) {
        if (!section.encoded) {
            bytes += section.text.toLatin1();
            continue;
        }
        // The first encoded section with two apostrophes carries the set and language:
        // "utf-8'el'%CE%B1" leaves "%CE%B1", the bytes CE B1, read as "α". Apostrophes in later
        // sections belong to the text.
        if (!charsetRead && section.text.count(u'\'') >= 2) {
            const qsizetype first = section.text.indexOf(u'\'');
            charset = section.text.first(first);
            section.text = section.text.sliced(section.text.indexOf(u'\'', first + 1) + 1);
            charsetRead = true;
        }
        bytes += decodeEscapes(section.text.toLatin1(), '%');
    }
    return charset.isEmpty() ? utf8Lossy(bytes) : decodeNamed(bytes, charset);
}

// Walks the text once, sorting characters into display name, address and comment, and stops at the
// separator after the first mailbox. "Sales <a@b>, c@d" gives the name "Sales" and the address
// "a@b".
Mailbox firstMailbox(const QString &raw)
{
    const QString value = unfoldHeader(raw);
    QString display;
    QString address;
    QString comment;
    bool inAngle = false;
    bool angleSeen = false;
    int commentDepth = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (commentDepth > 0) {
            if (c == u'\\' && i + 1 < value.size())
                comment.append(value[++i]);
            else if (c == u'(')
                ++commentDepth;
            else if (c == u')')
                --commentDepth;
            else
                comment.append(c);
            if (commentDepth == 0)
                comment.append(u' ');
        } else if (c == u'"') {
            // Inside quotes, commas, brackets and colons are ordinary characters; the quotes
            // themselves are left out.
            for (++i; i < value.size() && value[i] != u'"'; ++i) {
                if (value[i] == u'\\' && i + 1 < value.size())
                    ++i;
                (inAngle ? address : display).append(value[i]);
            }
        } else if (c == u'(') {
            commentDepth = 1;
        } else if (c == u'<' && !inAngle) {
            inAngle = angleSeen = true;
        } else if (c == u'>' && inAngle) {
            inAngle = false;
        } else if (c == u':' && !inAngle && !angleSeen) {
            display.clear();  // a group's name
        } else if ((c == u',' || c == u';') && !inAngle) {
            // Separators before any name or address are skipped, so an empty first entry does not
            // end the search.
            if (angleSeen || !engine::trimmed(display).isEmpty())
                break;
        } else {
            (inAngle ? address : display).append(c);
        }
    }
    // Without angle brackets the collected text is itself the address, and the comment supplies
    // the name: "a@b (Sales)" gives "Sales".
    if (!angleSeen && display.contains(u'@')) {
        address = display;
        display = comment;
    }
    address = engine::words(address).join(QString());
    // A malformed address comes back empty, while the display name is still returned.
    return {decodeHeader(engine::trimmed(display)), isMailAddress(address) ? address : QString()};
}

// Checks the shape only: something on both sides of the last "@" and no white space anywhere.
bool isMailAddress(QStringView text)
{
    const qsizetype at = text.lastIndexOf(u'@');
    return at > 0 && at + 1 < text.size()
           && std::none_of(text.begin(), text.end(), [](QChar c) { return engine::isWhiteSpace(c.unicode()); });
}

}  // namespace mail
