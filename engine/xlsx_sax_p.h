#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class XlsxArchive;

// What a streaming read of one XML part reports, in document order. Names and
// texts are UTF-8 and valid only during the call.
class XlsxSaxHandler {
public:
    // The local name of an element in a namespace of the workbook's parts (or
    // in none), else the empty name; attributes as expat gives them: pairs of
    // name and value, a prefixed name qualified by its namespace.
    virtual void startElement(QByteArrayView name, const char **attributes) = 0;
    virtual void endElement() = 0;
    virtual void characters(QByteArrayView text) = 0;

protected:
    ~XlsxSaxHandler() = default;
};

// Reads the part at this path in one pass as it is unpacked, without turning
// it into UTF-16 first: the large worksheets are read this way. The part is
// read as XlsxXml reads it (UTF-16 by a byte-order mark or the first "<",
// invalid UTF-8 with its broken sequences replaced). A part that is not
// well-formed XML throws the reader's FormatError. False when there is no
// such part.
bool readXlsxPart(XlsxArchive &archive, const QString &path, XlsxSaxHandler &handler);

// Whether a name or value is this text, compared in place: every element of a
// large part meets several such tests.
inline bool isText(QByteArrayView text, std::string_view expected)
{
    return text.size() == qsizetype(expected.size())
           && std::char_traits<char>::compare(text.data(), expected.data(), expected.size()) == 0;
}

// The value of the attribute with this name as written; absent when missing.
std::optional<QByteArrayView> saxAttribute(const char **attributes, std::string_view name);

// UTF-8 appended to a text.
void appendUtf8(QString &text, QByteArrayView utf8);

// Text that arrives in many pieces (one for every character reference),
// gathered as UTF-8 and decoded in one go.
class GatheredText {
public:
    bool isEmpty() const { return m_bytes.empty(); }
    void add(QByteArrayView piece) { m_bytes.append(piece.data(), size_t(piece.size())); }
    // Appends what was gathered to the text and starts over; says whether it
    // held an underscore, which starts every escape of a cell's text. An empty
    // text gets a buffer of its own size, as a workbook's texts are kept for
    // long.
    bool moveInto(QString &text);

private:
    // Short texts repeat down a column (pieces per box, yes and no): each is
    // decoded once and its text shared.
    struct Short {
        std::uint64_t bytes = 0;
        size_t size = 0;
        QString text;
    };
    static constexpr size_t longestShort = 8;  // bytes, as many as a key holds
    QString decoded(QByteArrayView bytes);

    std::string m_bytes;       // reused
    std::u16string m_decoded;  // reused
    std::array<Short, 64> m_short{};
};

}  // namespace engine
