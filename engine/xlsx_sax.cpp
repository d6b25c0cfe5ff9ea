#include "engine/xlsx_sax_p.h"

#include "engine/xlsx_errors_p.h"

#include <QStringConverter>
#include <QUtf8StringView>
// Debian's expat is built with DTD support; this shows its entity-expansion limits.
#define XML_DTD
#include <expat.h>

#include <algorithm>
#include <array>
#include <exception>
#include <memory>

namespace engine {

namespace {

// Separates a namespace from the local name in the names expat reports; no
// local name holds it.
constexpr char namespaceSeparator = '|';

QByteArrayView ourLocalName(const char *qualified)
{
    static constexpr std::array<QByteArrayView, 3> ours = {
        "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
        "http://purl.oclc.org/ooxml/spreadsheetml/main",
        "http://schemas.openxmlformats.org/package/2006/relationships",
    };
    const QByteArrayView name(qualified);
    const qsizetype separator = name.lastIndexOf(namespaceSeparator);
    if (separator < 0)
        return name;
    const QByteArrayView uri = name.first(separator);
    return std::find(ours.begin(), ours.end(), uri) != ours.end() ? name.sliced(separator + 1) : QByteArrayView();
}

// The part as UTF-8: as it is when it is UTF-8 already, else decoded as XlsxXml decodes it.
QByteArray utf8Of(const QByteArray &part, bool &converted)
{
    const auto encoding = QStringConverter::encodingForData(part, u'<');
    converted = false;
    if ((!encoding || *encoding == QStringConverter::Utf8) && QUtf8StringView(part).isValidUtf8())
        return part;
    converted = true;
    if (encoding && *encoding != QStringConverter::Utf8) {
        QStringDecoder decoder(*encoding);
        return QString(decoder(part)).toUtf8();
    }
    return QString::fromUtf8(part).toUtf8();
}

struct ParserFree {
    void operator()(XML_ParserStruct *parser) const { XML_ParserFree(parser); }
};

// What the handler is fed through expat. A failure of the handler must not
// unwind through the C library: it stops the parser and is thrown once
// expat has returned.
struct Feed {
    XML_Parser parser;
    XlsxSaxHandler &handler;
    std::exception_ptr failure;

    template <typename Call>
    static void guarded(void *user, Call call)
    {
        Feed &feed = *static_cast<Feed *>(user);
        try {
            call(feed.handler);
        } catch (...) {
            feed.failure = std::current_exception();
            XML_StopParser(feed.parser, XML_FALSE);
        }
    }
};

}  // namespace

void readXlsxPart(const QByteArray &part, XlsxSaxHandler &handler)
{
    bool converted = false;
    const QByteArray text = utf8Of(part, converted);
    // A converted part is UTF-8 whatever its declaration says.
    const std::unique_ptr<XML_ParserStruct, ParserFree> parser(
        XML_ParserCreateNS(converted ? "UTF-8" : nullptr, namespaceSeparator));
    if (!parser)
        throw std::bad_alloc();
    // Entities that expand far beyond what the part holds (a few entities
    // nested) are an attack, never a workbook.
    XML_SetBillionLaughsAttackProtectionActivationThreshold(parser.get(), 1 << 20);
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser.get(), 100.0f);
    Feed feed{parser.get(), handler, nullptr};
    XML_SetUserData(parser.get(), &feed);
    XML_SetElementHandler(
        parser.get(),
        [](void *user, const XML_Char *name, const XML_Char **attributes) {
            Feed::guarded(user, [&](XlsxSaxHandler &to) { to.startElement(ourLocalName(name), attributes); });
        },
        [](void *user, const XML_Char *) { Feed::guarded(user, [](XlsxSaxHandler &to) { to.endElement(); }); });
    XML_SetCharacterDataHandler(parser.get(), [](void *user, const XML_Char *data, int length) {
        Feed::guarded(user, [&](XlsxSaxHandler &to) { to.characters(QByteArrayView(data, length)); });
    });
    // Fed in pieces: expat copies what it is given into a buffer of its own.
    constexpr qsizetype piece = 64 * 1024;
    for (qsizetype at = 0;; at += piece) {
        const qsizetype length = std::min(piece, text.size() - at);
        const bool last = at + length >= text.size();
        const XML_Status status = XML_Parse(parser.get(), text.constData() + at, int(length), last);
        if (feed.failure)
            std::rethrow_exception(feed.failure);
        if (status != XML_STATUS_OK)
            failXlsx(XlsxFault::BadXml);
        if (last)
            break;
    }
}

std::optional<QByteArrayView> saxAttribute(const char **attributes, QByteArrayView name)
{
    for (const char **at = attributes; *at; at += 2) {
        if (name == QByteArrayView(*at))
            return QByteArrayView(at[1]);
    }
    return std::nullopt;
}

void appendUtf8(QString &text, QByteArrayView utf8)
{
    const qsizetype start = text.size();
    text.resize(start + utf8.size());
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QChar *const end = decoder.appendToBuffer(text.data() + start, utf8);
    text.truncate(end - text.constData());
}

void GatheredText::moveInto(QString &text)
{
    if (m_bytes.isEmpty())
        return;
    m_decoded.resize(0);
    appendUtf8(m_decoded, m_bytes);
    m_bytes.resize(0);
    if (text.isEmpty())
        text = QString(m_decoded.constData(), m_decoded.size());
    else
        text += m_decoded;
}

}  // namespace engine
