#include "mail/charsets_p.h"

#include <QStringDecoder>

namespace mail {

namespace {

constexpr auto keepingBom = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

bool isUtf8Name(const QString &charset)
{
    const QString name = charset.toLower();
    return name == u"utf-8" || name == u"utf8" || name == u"us-ascii";
}

std::optional<QString> decodeWith(QStringDecoder &decoder, const QByteArray &bytes)
{
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

}  // namespace

QString utf8Lossy(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, keepingBom);
    return decoder.decode(bytes);
}

std::optional<QString> decodeStrictly(const QByteArray &bytes, const QString &charset)
{
    QStringDecoder decoder = isUtf8Name(charset) ? QStringDecoder(QStringConverter::Utf8, keepingBom)
                                                 : QStringDecoder(charset.toLatin1().constData(), keepingBom);
    return decodeWith(decoder, bytes);
}

QString utf8OrGreek(const QByteArray &bytes)
{
    if (std::optional<QString> text = decodeStrictly(bytes, QStringLiteral("utf-8")))
        return *std::move(text);
    QStringDecoder greek("windows-1253", keepingBom);
    return greek.decode(bytes);
}

}  // namespace mail
