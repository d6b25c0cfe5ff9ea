/*
 * Builds the complete bytes of a mail with a text part and an attached workbook. Both addresses
 * are checked first, since they go into the headers unescaped; then come the headers and the two
 * base64 parts between boundary lines. Subject and file name each have their own encoder for text
 * that is not plain ASCII, and both encoders split by size and fold with CRLF and a space.
 */
#include "mail/smtp_message.h"

#include "platform/crypto.h"
#include "platform/errors.h"

#include <QLocale>

namespace mail {

namespace {

constexpr qsizetype base64LineLength = 76;
// Bytes of UTF-8 in one encoded word, so that "Subject: " and the word stay within 78 characters.
constexpr qsizetype encodedWordBytes = 39;
// Characters of percent-encoding in one RFC 2231 continuation.
constexpr qsizetype continuationLength = 60;

// Every line ends in CRLF, the last one too, so a boundary line can follow directly. 100 bytes
// give 136 characters, in lines of 76 and 60; empty input gives no line.
QByteArray base64Lines(const QByteArray &bytes)
{
    const QByteArray encoded = bytes.toBase64();
    QByteArray out;
    out.reserve(encoded.size() + encoded.size() / base64LineLength * 2 + 2);
    for (qsizetype at = 0; at < encoded.size(); at += base64LineLength)
        out += encoded.mid(at, base64LineLength) + "\r\n";
    return out;
}

// A tab or other control character counts as not plain, so a subject holding one is encoded. Empty
// text is plain.
bool isPlainAscii(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

// Whole code points per word, so no word ends in the middle of a character.
QByteArray encodedWords(const QString &text)
{
    QList<QByteArray> words;
    QByteArray current;
    for (const char32_t point : text.toUcs4()) {
        const QByteArray bytes = QString::fromUcs4(&point, 1).toUtf8();
        // 39 bytes become 52 base64 characters, 64 with the 12 around them and 73 after "Subject:
        // ". Of Greek letters, 2 bytes each, 19 fit; the 20th would make 40 bytes and starts a new
        // word.
        if (current.size() + bytes.size() > encodedWordBytes) {
            words.append(current);
            current.clear();
        }
        current += bytes;
    }
    if (!current.isEmpty())
        words.append(current);
    QByteArray out;
    // Readers drop the white space between neighbouring encoded words, so the fold adds no gap to
    // the subject.
    for (const QByteArray &word : std::as_const(words))
        out += (out.isEmpty() ? "" : "\r\n ") + QByteArray("=?UTF-8?B?") + word.toBase64() + "?=";
    return out;
}

bool isTokenByte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-'
           || c == '_';
}

// name="..." for a plain name; otherwise name*0*=UTF-8''..., continued over lines.
QByteArray fileNameParameter(const QByteArray &parameter, const QString &name)
{
    const QByteArray utf8 = name.toUtf8();
    // A quote or backslash would need escaping inside the quotes, so such a name is
    // percent-encoded even when it is ASCII.
    if (isPlainAscii(name) && !name.contains(QLatin1Char('"')) && !name.contains(QLatin1Char('\\')))
        return parameter + "=\"" + utf8 + '"';
    QList<QByteArray> parts;
    QByteArray current = "UTF-8''";
    for (const char c : utf8) {
        const QByteArray piece = isTokenByte(c) ? QByteArray(1, c) : '%' + QByteArray(1, c).toHex().toUpper();
        // A piece is one byte or a whole %XX, so no escape is cut in two. The first part also
        // counts the 7 characters of UTF-8'': it holds 17 escapes (58 characters), and an 18th
        // would make 61.
        if (current.size() + piece.size() > continuationLength) {
            parts.append(current);
            current.clear();
        }
        current += piece;
    }
    parts.append(current);
    QByteArray out;
    // The number orders the parts and the star after it marks percent-encoding: "α.xlsx" becomes
    // filename*0*=UTF-8''%CE%B1.xlsx.
    for (qsizetype i = 0; i < parts.size(); ++i)
        out += (i == 0 ? "" : ";\r\n ") + parameter + '*' + QByteArray::number(i) + "*=" + parts.at(i);
    return out;
}

// Everything is brought to LF first; otherwise the last replacement would turn an existing CRLF
// into CR CR LF.
QByteArray crlfText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.toUtf8().replace('\n', "\r\n");
}

}  // namespace

void checkMailAddress(const QString &address)
{
    for (const QChar c : {QChar(u'\r'), QChar(u'\n'), QChar(u'<'), QChar(u'>'), QChar(u'\0')})
        if (address.contains(c))
            throw platform::AppError(QStringLiteral("Η διεύθυνση email «{0}» δεν είναι έγκυρη."),
                                     {QString(address)
                                          .replace(QLatin1Char('\r'), QLatin1Char(' '))
                                          .replace(QLatin1Char('\n'), QLatin1Char(' '))});
    if (address.trimmed().isEmpty())
        throw platform::AppError(QStringLiteral("Λείπει η διεύθυνση email."));
}

QByteArray buildOrderMail(const OrderMail &mail, const QDateTime &now)
{
    checkMailAddress(mail.from);
    checkMailAddress(mail.to);
    QString subject = mail.subject;
    // A line break would end the header, and the rest of the subject would be read as further
    // headers.
    subject.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The boundary is quoted in the header because of its "=". Both parts are base64, which has no
    // "-", so none of their lines can pass for a boundary line.
    const QByteArray boundary = "=_" + platform::randomBytes(18).toBase64(QByteArray::Base64UrlEncoding);
    const int offset = now.offsetFromUtc() / 60;
    // The C locale gives the English day and month names the Date header requires, whatever the
    // user's language. The sign is written apart from the digits because -30 minutes divided by 60
    // is 0 and would lose it: 330 gives +0530, -30 gives -0030.
    const QByteArray date = QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1()
                            + (offset < 0 ? '-' : '+')
                            + QByteArray::number(std::abs(offset) / 60).rightJustified(2, '0')
                            + QByteArray::number(std::abs(offset) % 60).rightJustified(2, '0');
    const QByteArray domain = mail.from.section(QLatin1Char('@'), -1).toUtf8();

    QByteArray out;
    out += "From: " + mail.from.toUtf8() + "\r\n";
    out += "To: " + mail.to.toUtf8() + "\r\n";
    out += "Subject: " + (isPlainAscii(subject) ? subject.toUtf8() : encodedWords(subject)) + "\r\n";
    out += "Date: " + date + "\r\n";
    out += "Message-ID: <" + platform::randomBytes(12).toHex() + '@' + domain + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "--" + boundary + "\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    out += base64Lines(crlfText(mail.body));
    out += "--" + boundary + "\r\n";
    out += "Content-Type:\r\n application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;\r\n "
           + fileNameParameter("name", mail.fileName) + "\r\n";
    out += "Content-Disposition: attachment;\r\n " + fileNameParameter("filename", mail.fileName) + "\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    out += base64Lines(mail.workbook);
    out += "--" + boundary + "--\r\n";
    return out;
}

}  // namespace mail
