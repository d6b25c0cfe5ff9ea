#include "engine/xlsx_sax_p.h"

#include "engine/xlsx_archive_p.h"
#include "engine/xlsx_errors_p.h"

#include <QStringConverter>
#include <QUtf8StringView>
// Debian's expat is built with DTD support; this shows its entity-expansion limits.
#define XML_DTD
#include <expat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <memory>

namespace engine {

namespace {

// Separates a namespace from the local name in the names expat reports; no
// local name holds it.
constexpr char namespaceSeparator = '|';

QByteArrayView ourLocalName(const char *qualified)
{
    static constexpr std::array<std::string_view, 3> ours = {
        "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
        "http://purl.oclc.org/ooxml/spreadsheetml/main",
        "http://schemas.openxmlformats.org/package/2006/relationships",
    };
    // Nearly every name of a part is in the first of them: known by its start
    // when the rest holds no other separator, without measuring the whole.
    const std::string_view usual = ours.front();
    if (std::strncmp(qualified, usual.data(), usual.size()) == 0 && qualified[usual.size()] == namespaceSeparator) {
        // Local names are short: measured by hand.
        const char *const local = qualified + usual.size() + 1;
        const char *end = local;
        while (*end && *end != namespaceSeparator)
            ++end;
        if (!*end)
            return QByteArrayView(local, end - local);
    }
    const std::string_view name(qualified);
    const size_t separator = name.rfind(namespaceSeparator);
    if (separator == std::string_view::npos)
        return QByteArrayView(name.data(), qsizetype(name.size()));
    const std::string_view uri = name.substr(0, separator);
    const std::string_view local = name.substr(separator + 1);
    return std::find(ours.begin(), ours.end(), uri) != ours.end()
               ? QByteArrayView(local.data(), qsizetype(local.size()))
               : QByteArrayView();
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

// Whether expat would read the part as UTF-8 whatever it holds: its start is
// UTF-8 and declares no other encoding. Such a part can be repaired piece by
// piece and parsed as UTF-8 at once.
bool readsAsUtf8(QByteArrayView start)
{
    const auto encoding = QStringConverter::encodingForData(start, u'<');
    if (encoding && *encoding != QStringConverter::Utf8)
        return false;
    if (start.startsWith("\xEF\xBB\xBF"))
        start = start.sliced(3);
    if (!start.startsWith("<?xml"))
        return true;
    const qsizetype close = start.indexOf("?>");
    if (close < 0)
        return false;
    const QByteArrayView declaration = start.first(close);
    const qsizetype named = declaration.indexOf("encoding");
    if (named < 0)
        return true;
    QByteArrayView value = declaration.sliced(named + 8).trimmed();
    if (!value.startsWith('='))
        return false;
    value = value.sliced(1).trimmed();
    if (value.isEmpty() || (value.front() != '"' && value.front() != '\''))
        return false;
    const qsizetype end = value.indexOf(value.front(), 1);
    return end > 0 && value.sliced(1, end - 1).compare("UTF-8", Qt::CaseInsensitive) == 0;
}

// Where a piece can be cut so that decoding its parts apart gives what decoding
// it whole does: after its last ASCII byte, which no sequence, broken or not,
// runs across.
qsizetype safeCut(QByteArrayView bytes)
{
    for (qsizetype at = bytes.size(); at > 0; --at) {
        if (static_cast<unsigned char>(bytes[at - 1]) < 0x80)
            return at;
    }
    return 0;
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

std::unique_ptr<XML_ParserStruct, ParserFree> newParser(const char *encoding)
{
    std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreateNS(encoding, namespaceSeparator));
    if (!parser)
        throw std::bad_alloc();
    return parser;
}

// An expat parser that feeds a handler.
struct Parsing {
    std::unique_ptr<XML_ParserStruct, ParserFree> parser;
    Feed feed;
    bool started = false;  // whether the UTF-8 met so far is the part's start

    Parsing(const Parsing &) = delete;
    Parsing &operator=(const Parsing &) = delete;

    Parsing(const char *encoding, XlsxSaxHandler &handler)
        : parser(newParser(encoding))
        , feed{parser.get(), handler, nullptr}
    {
        // Entities that expand far beyond what the part holds (a few entities
        // nested) are an attack, never a workbook.
        XML_SetBillionLaughsAttackProtectionActivationThreshold(parser.get(), 1 << 20);
        XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser.get(), 100.0f);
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
    }

    void parse(QByteArrayView text, bool last)
    {
        // Fed in pieces: expat copies what it is given into a buffer of its own.
        constexpr qsizetype piece = 64 * 1024;
        for (qsizetype at = 0;; at += piece) {
            const qsizetype length = std::min(piece, text.size() - at);
            const bool final = last && at + length >= text.size();
            const XML_Status status = XML_Parse(parser.get(), text.data() + at, int(length), final);
            if (feed.failure)
                std::rethrow_exception(feed.failure);
            if (status != XML_STATUS_OK)
                failXlsx(XlsxFault::BadXml);
            if (at + length >= text.size())
                break;
        }
    }
};

void parseWhole(const QByteArray &part, XlsxSaxHandler &handler)
{
    bool converted = false;
    const QByteArray text = utf8Of(part, converted);
    // A converted part is UTF-8 whatever its declaration says.
    Parsing(converted ? "UTF-8" : nullptr, handler).parse(text, true);
}

// Enough to hold the declaration of any part written by a real program.
constexpr qsizetype decidingLength = 1024;

// A part fed as it is unpacked. A UTF-8 part declared as such (or not at all)
// is parsed piece by piece, so that the whole of it is never held: pages
// touched for the first time are much of a large load's time. Any other part
// is gathered and read whole at finish().
class XlsxPartParser {
public:
    explicit XlsxPartParser(XlsxSaxHandler &handler) : m_handler(handler) {}
    void add(QByteArrayView piece);
    void finish();

private:
    void decide(QByteArrayView start);
    void repairAndParse(QByteArrayView piece, bool last);

    XlsxSaxHandler &m_handler;
    std::optional<Parsing> m_parsing;  // once streaming
    bool m_decided = false;
    QByteArray m_held;  // the start until it is decided, the whole part when gathered, else a cut tail
};

}  // namespace

void XlsxPartParser::add(QByteArrayView piece)
{
    if (!m_decided && m_held.size() + piece.size() >= decidingLength)
        decide(m_held.isEmpty() ? piece : QByteArrayView(QByteArray(m_held).append(piece)));
    if (m_parsing)
        repairAndParse(piece, false);
    else
        m_held.append(piece);
}

void XlsxPartParser::finish()
{
    if (!m_decided)
        decide(m_held);
    if (m_parsing)
        repairAndParse({}, true);
    else
        parseWhole(std::exchange(m_held, {}), m_handler);
}

void XlsxPartParser::decide(QByteArrayView start)
{
    m_decided = true;
    if (readsAsUtf8(start))
        m_parsing.emplace("UTF-8", m_handler);
}

void XlsxPartParser::repairAndParse(QByteArrayView piece, bool last)
{
    // What is held comes first; a part too short to decide is all held.
    QByteArray joined;
    QByteArrayView bytes = piece;
    if (!m_held.isEmpty()) {
        joined = std::exchange(m_held, {}).append(piece);
        bytes = joined;
    }
    const qsizetype cut = last ? bytes.size() : safeCut(bytes);
    const QByteArrayView ready = bytes.first(cut);
    m_held = bytes.sliced(cut).toByteArray();
    if (QUtf8StringView(ready).isValidUtf8()) {
        m_parsing->parse(ready, last);
    } else {
        // Broken sequences are replaced as decoding the whole part would;
        // only its very start can hold a byte-order mark.
        const QString decoded =
            m_parsing->started
                ? QStringDecoder(QStringConverter::Utf8,
                                 QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom)(ready)
                : QString::fromUtf8(ready);
        m_parsing->parse(decoded.toUtf8(), last);
    }
    m_parsing->started = m_parsing->started || !ready.isEmpty();
}

bool readXlsxPart(XlsxArchive &archive, const QString &path, XlsxSaxHandler &handler)
{
    XlsxPartParser parser(handler);
    if (!archive.readPart(path, [&](QByteArrayView piece) { parser.add(piece); }))
        return false;
    parser.finish();
    return true;
}

std::optional<QByteArrayView> saxAttribute(const char **attributes, std::string_view name)
{
    for (const char **at = attributes; *at; at += 2) {
        if (isText(QByteArrayView(*at), name))
            return QByteArrayView(at[1]);
    }
    return std::nullopt;
}

void appendUtf8(QString &text, QByteArrayView utf8)
{
    const qsizetype start = text.size();
    text.resize(start + utf8.size());
    // A U+FEFF that starts a piece is a character of the text, not a byte-order mark.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QChar *const end = decoder.appendToBuffer(text.data() + start, utf8);
    text.truncate(end - text.constData());
}

namespace {

// UTF-8 to UTF-16 by hand, checked as it goes: a cell's text is short, and
// making a decoder, or checking the text first, costs more than decoding it.
// Returns the end of what was written, or null at the first byte that is not
// well-formed UTF-8 (by the table of well-formed sequences of the Unicode
// standard: no overlong forms, no surrogates, nothing past U+10FFFF).
char16_t *decodeUtf8(QByteArrayView utf8, char16_t *out)
{
    const auto *byte = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *const end = byte + utf8.size();
    const auto continuation = [&](size_t at, unsigned char lowest = 0x80, unsigned char highest = 0xBF) {
        return byte + at < end && byte[at] >= lowest && byte[at] <= highest;
    };
    while (byte < end) {
        const char32_t lead = *byte;
        if (lead < 0x80) {
            *out++ = char16_t(lead);
            ++byte;
        } else if (lead >= 0xC2 && lead <= 0xDF && continuation(1)) {
            *out++ = char16_t((lead & 0x1F) << 6 | (byte[1] & 0x3Fu));
            byte += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF
                   && continuation(1, lead == 0xE0 ? 0xA0 : 0x80, lead == 0xED ? 0x9F : 0xBF) && continuation(2)) {
            *out++ = char16_t((lead & 0x0F) << 12 | (byte[1] & 0x3Fu) << 6 | (byte[2] & 0x3Fu));
            byte += 3;
        } else if (lead >= 0xF0 && lead <= 0xF4
                   && continuation(1, lead == 0xF0 ? 0x90 : 0x80, lead == 0xF4 ? 0x8F : 0xBF) && continuation(2)
                   && continuation(3)) {
            const char32_t c =
                (lead & 0x07) << 18 | (byte[1] & 0x3Fu) << 12 | (byte[2] & 0x3Fu) << 6 | (byte[3] & 0x3Fu);
            *out++ = QChar::highSurrogate(c);
            *out++ = QChar::lowSurrogate(c);
            byte += 4;
        } else {
            return nullptr;
        }
    }
    return out;
}

}  // namespace

bool GatheredText::moveInto(QString &text)
{
    if (m_bytes.empty())
        return false;
    const QByteArrayView bytes(m_bytes.data(), qsizetype(m_bytes.size()));
    const bool underscore = bytes.contains('_');
    if (!text.isEmpty()) {
        appendUtf8(text, bytes);
    } else if (bytes.size() > qsizetype(longestShort)) {
        text = decoded(bytes);
    } else {
        std::uint64_t key = 0;
        std::memcpy(&key, bytes.data(), size_t(bytes.size()));
        Short &known = m_short[size_t((key * 0x9E3779B97F4A7C15u) >> 58)];
        if (known.text.isNull() || known.bytes != key || known.size != size_t(bytes.size()))
            known = {key, size_t(bytes.size()), decoded(bytes)};
        text = known.text;
    }
    m_bytes.clear();
    return underscore;
}

QString GatheredText::decoded(QByteArrayView bytes)
{
    // Codes, numbers and barcodes are ASCII, which is its own UTF-16.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; }))
        return QString::fromLatin1(bytes);
    m_decoded.resize(std::max(m_decoded.size(), size_t(bytes.size())));
    if (const char16_t *const end = decodeUtf8(bytes, m_decoded.data()))
        return QString(reinterpret_cast<const QChar *>(m_decoded.data()), end - m_decoded.data());
    // Broken sequences are replaced as the decoder of the rest of the reader replaces them.
    QString text;
    appendUtf8(text, bytes);
    text.squeeze();
    return text;
}

}  // namespace engine
