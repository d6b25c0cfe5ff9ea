/*
 * Feeds a part to Qt's stream reader, repairing broken UTF-8 first, and offers the lookups that
 * the part readers build on. A caller loops on next(), which turns a parse error into an
 * exception, and then asks for the current element's name and attributes. Cell text with escapes
 * is decoded separately, after it has been read.
 */
#include "engine/xlsx_xml_p.h"

#include "engine/xlsx_errors_p.h"

#include <QStringConverter>
#include <QUtf8StringView>
#include <algorithm>

namespace engine {

namespace {

bool readsAsItIs(const QByteArray &part)
{
    const auto encoding = QStringConverter::encodingForData(part, u'<');
    return (encoding && *encoding != QStringConverter::Utf8) || QUtf8StringView(part).isValidUtf8();
}

}  // namespace

XlsxXml::XlsxXml(const QByteArray &part)
{
    // Raw bytes leave the encoding to the reader, whereas the repaired text is already decoded.
    if (readsAsItIs(part))
        addData(part);
    else
        addData(QString::fromUtf8(part));
}

// An element of a foreign namespace gets the empty name, so it matches no name a caller tests for,
// even if its local name is "row".
QStringView XlsxXml::elementName() const
{
    static const QStringList ours = {
        QString(),
        QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main"),
        QStringLiteral("http://purl.oclc.org/ooxml/spreadsheetml/main"),
        QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships"),
    };
    const QStringView uri = namespaceUri();
    return std::any_of(ours.begin(), ours.end(), [&](const QString &known) { return uri == known; }) ? name()
                                                                                                     : QStringView();
}

bool XlsxXml::next()
{
    // atEnd() is also true after an error, so without the second test a call after a failure would
    // look like a normal end.
    if (atEnd() && !hasError())
        return false;
    readNext();
    if (hasError())
        failXlsx(XlsxFault::BadXml);
    return true;
}

bool XlsxXml::isPhoneticRun() const
{
    return elementName() == u"rPh";
}

// An attribute that is present but empty gives an empty view, not an absent value.
std::optional<QStringView> attributeOf(const QXmlStreamAttributes &attributes, QStringView qualifiedName)
{
    for (const QXmlStreamAttribute &attribute : attributes) {
        if (attribute.qualifiedName() == qualifiedName)
            return attribute.value();
    }
    return std::nullopt;
}

QString unescapedText(const QString &text)
{
    // Cells are short, and few hold the escape's start.
    const QStringView view(text);
    if (std::adjacent_find(view.begin(), view.end(), [](QChar a, QChar b) { return a == u'_' && b == u'x'; })
        == view.end())
        return text;
    const auto isHex = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    };
    // The length is tested first, so a cut-off escape at the end of the text is never read past.
    const auto escapeAt = [&](qsizetype i) {
        return i + 7 <= text.size() && text[i] == u'_' && text[i + 1] == u'x' && isHex(text[i + 2])
               && isHex(text[i + 3]) && isHex(text[i + 4]) && isHex(text[i + 5]) && text[i + 6] == u'_';
    };
    QString result;
    result.reserve(text.size());
    // Decoded characters are not scanned again: "_x005F_x000D_" gives "_" from its first seven
    // characters, then "x000D_" is copied, leaving the literal "_x000D_".
    for (qsizetype i = 0; i < text.size();) {
        if (!escapeAt(i)) {
            result += text[i++];
            continue;
        }
        result += QChar(char16_t(text.mid(i + 2, 4).toUInt(nullptr, 16)));
        i += 7;
    }
    return result;
}

}  // namespace engine
