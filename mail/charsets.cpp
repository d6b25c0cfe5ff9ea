/*
 * Turns outside bytes into text, going by a charset label when there is one and by evidence in the
 * bytes when there is none. A label that means UTF-8 is followed at once; UTF-16 labels and
 * unlabelled bytes are first checked for a byte-order mark. Unlabelled bytes without such a mark
 * are counted as UTF-8, and the count chooses between UTF-8 and windows-1253. The paths all end in
 * one decoding step that also reports whether the bytes fitted the set.
 */
#include "mail/charsets_p.h"

#include <QStringDecoder>

namespace mail {

namespace {

const QString utf8Name = QStringLiteral("utf-8");

bool isUtf8Name(const QString &name)
{
    return name == u"utf-8" || name == u"utf8" || name == u"us-ascii";
}

// The order a UTF-16 byte-order mark gives, when the bytes begin with one.
std::optional<QStringConverter::Encoding> utf16Order(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return QStringConverter::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

// By reference: a decoder of an ICU set must not move, its error count is
// kept through a pointer to it.
DecodedText decodeWith(QStringDecoder &decoder, QByteArrayView bytes, const QString &name)
{
    QString text = decoder.decode(bytes);
    return {std::move(text), name, decoder.hasError()};
}

DecodedText decodeUtf8(const QByteArray &bytes)
{
    // Without this flag the decoder would swallow a leading mark, and callers could not see that
    // it was there.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decodeWith(decoder, bytes, utf8Name);
}

std::optional<DecodedText> decodeMarkedUtf16(const QByteArray &bytes, const QString &name)
{
    const std::optional<QStringConverter::Encoding> order = utf16Order(bytes);
    if (!order)
        return std::nullopt;
    QStringDecoder decoder(*order);
    // The order is settled by now, so the two mark bytes are cut off and do not reach the text.
    return decodeWith(decoder, QByteArrayView(bytes).sliced(2), name);
}

// How much of the bytes reads as UTF-8: well-formed multi-byte characters, and
// bytes that belong to none.
struct Utf8Census {
    qsizetype wellFormed = 0;
    qsizetype malformed = 0;
};

// The length of the well-formed multi-byte character at `at`, or 0.
qsizetype utf8Sequence(const QByteArray &bytes, qsizetype at)
{
    // A read past the end gives 0, which lies below every continuation range, so a character cut
    // off by the end of the bytes fails like any malformed one.
    const auto byte = [&](qsizetype i) { return i < bytes.size() ? quint8(bytes[i]) : 0; };
    const quint8 lead = byte(at);
    qsizetype length = 0;
    quint8 low = 0x80;
    quint8 high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 90 begins U+10000 and F4 8F ends at U+10FFFF, so the second byte alone keeps the
        // value in range.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    return length;
}

Utf8Census utf8Census(const QByteArray &bytes)
{
    Utf8Census census;
    for (qsizetype at = 0; at < bytes.size();) {
        if (quint8(bytes[at]) < 0x80) {
            ++at;
        } else if (const qsizetype length = utf8Sequence(bytes, at)) {
            ++census.wellFormed;
            at += length;
        } else {
            // Only one byte is passed over, so the rest of a broken character is counted too: E2
            // 82 41 gives two malformed bytes and then an ASCII one.
            ++census.malformed;
            ++at;
        }
    }
    return census;
}

}  // namespace

QString utf8Lossy(const QByteArray &bytes)
{
    return decodeUtf8(bytes).text;
}

std::optional<DecodedText> decodeLabelled(const QByteArray &bytes, const QString &charset)
{
    const QString name = charset.toLower();
    if (isUtf8Name(name))
        return decodeUtf8(bytes);
    if (name.startsWith(u"utf-16")) {
        if (std::optional<DecodedText> marked = decodeMarkedUtf16(bytes, name))
            return marked;
        // RFC 2781: unmarked UTF-16 is big-endian.
        if (name == u"utf-16") {
            QStringDecoder bigEndian(QStringConverter::Utf16BE);
            return decodeWith(bigEndian, bytes, name);
        }
    }
    QStringDecoder decoder(name.toLatin1().constData());
    if (!decoder.isValid())
        return std::nullopt;
    return decodeWith(decoder, bytes, name);
}

DecodedText decodeUnlabelled(const QByteArray &bytes)
{
    if (std::optional<DecodedText> marked = decodeMarkedUtf16(bytes, QStringLiteral("utf-16")))
        return *std::move(marked);
    const Utf8Census census = utf8Census(bytes);
    // Plain ASCII and empty input have no malformed byte and go to UTF-8. The windows-1253 bytes
    // C1 E8 DE ED E1 count as 0 well-formed and 5 malformed, so they go to Greek, as does a tie.
    if (bytes.startsWith("\xEF\xBB\xBF") || census.malformed == 0 || census.wellFormed > census.malformed)
        return decodeUtf8(bytes);
    QStringDecoder greek("windows-1253");
    return decodeWith(greek, bytes, QStringLiteral("windows-1253"));
}

}  // namespace mail
