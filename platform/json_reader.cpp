#include "platform/json.h"

#include <charconv>
#include <cmath>
#include <future>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace platform {

namespace {

// The members of an object being read, in file order. Its keys are not const,
// unlike those of the object itself, so that they move, not copy, when it grows.
using Members = std::vector<std::pair<std::string, Json>>;

// Up to this many members, comparing every pair costs less than hashing them.
constexpr std::size_t pairwiseMembers = 16;

bool hasRepeatedKey(const Members &members)
{
    if (members.size() <= pairwiseMembers) {
        for (auto later = members.begin(); later != members.end(); ++later)
            for (auto earlier = members.begin(); earlier != later; ++earlier)
                if (earlier->first == later->first)
                    return true;
        return false;
    }
    std::unordered_set<std::string_view> seen;
    seen.reserve(members.size());
    for (const auto &[key, value] : members)
        if (!seen.insert(key).second)
            return true;
    return false;
}

// A key that came more than once keeps the place where it came first and the
// value it came with last, as when every member is assigned through its key.
void keepEachKeyOnce(Members &members)
{
    if (!hasRepeatedKey(members))
        return;
    std::vector<std::size_t> placeOf(members.size());
    std::unordered_map<std::string_view, std::size_t> firstPlace;
    std::size_t places = 0;
    for (std::size_t k = 0; k < members.size(); ++k) {
        const auto [place, first] = firstPlace.try_emplace(members[k].first, places);
        places += first;
        placeOf[k] = place->second;
    }
    Members once;
    once.reserve(places);
    for (std::size_t k = 0; k < members.size(); ++k) {
        if (placeOf[k] == once.size())
            once.push_back(std::move(members[k]));
        else
            once[placeOf[k]].second = std::move(members[k].second);
    }
    members = std::move(once);
}

// The members, each key once, become the object's.
void buildObject(Json &object, Members &members)
{
    Json::object_t &built = object.get_ref<Json::object_t &>();
    built.reserve(members.size());
    for (auto &[key, value] : members)
        built.emplace_back(std::move(key), std::move(value));
}

// Builds the value from the reader's events as nlohmann's own parser does,
// with two differences. A member is appended where that parser would first
// look for its key among the members before it, which made reading an object
// quadratic in its size; a repeated key is settled once the object is
// complete, with the same result. And the nesting is counted as it is read:
// past jsonDepthLimit the parse stops there, before any deeper value is built.
class ValueBuilder {
public:
    // With rootMembers, a root object's members are left there as read, for
    // the caller to build the object from.
    explicit ValueBuilder(Json &root, Members *rootMembers = nullptr) : m_root(root), m_rootMembers(rootMembers) {}

    bool null() { return place(nullptr); }
    bool boolean(bool value) { return place(value); }
    bool number_integer(Json::number_integer_t value) { return place(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return place(value); }
    bool number_float(Json::number_float_t value) { return place(value); }
    // Texts and keys are copied out of the reader's buffer, which so keeps its
    // room for the next one: taking the buffer would make it grow again.
    bool string(const std::string &value) { return place(value); }

    bool start_object()
    {
        if (!open(Json::value_t::object))
            return false;
        // Each depth keeps its buffer, and with it the room that the largest
        // object read at that depth needed.
        if (m_members.size() == m_objects)
            m_members.emplace_back();
        ++m_objects;
        return true;
    }
    bool key(const std::string &key)
    {
        Members &members = m_members[m_objects - 1];
        members.emplace_back(key, nullptr);
        m_member = &members.back().second;
        return true;
    }
    bool end_object()
    {
        Members &members = m_members[--m_objects];
        if (m_open.size() == 1 && m_rootMembers) {
            *m_rootMembers = std::move(members);
            m_open.pop_back();
            return true;
        }
        keepEachKeyOnce(members);
        buildObject(*m_open.back(), members);
        members.clear();
        m_open.pop_back();
        return true;
    }
    bool start_array() { return open(Json::value_t::array); }
    bool end_array()
    {
        m_open.pop_back();
        return true;
    }

private:
    // The value goes to the root, to the end of the open array, or to the
    // member whose key came last. Nothing that holds an open array or object
    // moves meanwhile: only the innermost one grows.
    Json *put(Json value)
    {
        if (m_open.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        if (Json &container = *m_open.back(); container.is_array()) {
            Json::array_t &elements = container.get_ref<Json::array_t &>();
            elements.push_back(std::move(value));
            return &elements.back();
        }
        *m_member = std::move(value);
        return m_member;
    }
    bool place(Json value)
    {
        put(std::move(value));
        return true;
    }
    bool open(Json::value_t kind)
    {
        if (m_open.size() >= std::size_t(jsonDepthLimit))
            return false;
        m_open.push_back(put(Json(kind)));
        return true;
    }

    Json &m_root;
    Members *m_rootMembers;
    std::vector<Json *> m_open;
    // The members of the open objects, innermost last; m_objects of them in use.
    std::vector<Members> m_members;
    std::size_t m_objects = 0;
    Json *m_member = nullptr;
};

// Reads a JSON text as nlohmann's parser reads it (RFC 8259: the same values,
// the same texts refused, a byte-order mark allowed at the start), telling
// the builder what it finds. nlohmann's lexer keeps every character of a
// token twice over for its error messages, which made it the larger part of
// reading a large document; this one scans runs of plain text at once.
class TextReader {
public:
    TextReader(QByteArrayView text, ValueBuilder &builder) : m_p(text.begin()), m_end(text.end()), m_builder(builder) {}

    bool readDocument()
    {
        if (m_p != m_end && uchar(*m_p) == 0xEF) {
            if (m_end - m_p < 3 || uchar(m_p[1]) != 0xBB || uchar(m_p[2]) != 0xBF)
                return false;
            m_p += 3;
        }
        skipSpace();
        if (!readValue())
            return false;
        skipSpace();
        return m_p == m_end;
    }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    void skipSpace()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }

    // Past the next character when it is the one given.
    bool take(char c)
    {
        if (m_p == m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }

    // The builder's depth limit bounds the recursion.
    bool readValue()
    {
        if (m_p == m_end)
            return false;
        switch (*m_p) {
        case '{':
            return readObject();
        case '[':
            return readArray();
        case '"':
            return readString() && m_builder.string(m_text);
        case 't':
            return readWord("true") && m_builder.boolean(true);
        case 'f':
            return readWord("false") && m_builder.boolean(false);
        case 'n':
            return readWord("null") && m_builder.null();
        default:
            return readNumber();
        }
    }

    bool readObject()
    {
        ++m_p;
        if (!m_builder.start_object())
            return false;
        skipSpace();
        if (take('}'))
            return m_builder.end_object();
        do {
            skipSpace();
            if (m_p == m_end || *m_p != '"' || !readString() || !m_builder.key(m_text))
                return false;
            skipSpace();
            if (!take(':'))
                return false;
            skipSpace();
            if (!readValue())
                return false;
            skipSpace();
        } while (take(','));
        return take('}') && m_builder.end_object();
    }

    bool readArray()
    {
        ++m_p;
        if (!m_builder.start_array())
            return false;
        skipSpace();
        if (take(']'))
            return m_builder.end_array();
        do {
            skipSpace();
            if (!readValue())
                return false;
            skipSpace();
        } while (take(','));
        return take(']') && m_builder.end_array();
    }

    bool readWord(std::string_view word)
    {
        if (std::size_t(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word)
            return false;
        m_p += word.size();
        return true;
    }

    // The text of the string that starts at the quote, unescaped, into m_text:
    // plain characters, well-formed UTF-8 among them, go in by the run.
    bool readString()
    {
        ++m_p;
        m_text.clear();
        for (;;) {
            const char *run = m_p;
            for (;;) {
                if (m_p == m_end)
                    return false;
                const uchar c = uchar(*m_p);
                if (c >= 0x80) {
                    const int length = encodedLength();
                    if (length == 0)
                        return false;
                    m_p += length;
                } else if (c >= 0x20 && c != '"' && c != '\\') {
                    ++m_p;
                } else {
                    break;
                }
            }
            m_text.append(run, std::size_t(m_p - run));
            if (*m_p == '"') {
                ++m_p;
                return true;
            }
            // A control character must be escaped.
            if (*m_p != '\\' || !readEscape())
                return false;
        }
    }

    // The length of the character of two to four bytes at m_p when it is
    // well-formed UTF-8 (no overlong form, no surrogate, nothing past
    // U+10FFFF); else 0.
    int encodedLength() const
    {
        const uchar lead = uchar(*m_p);
        int following = 0;
        uchar low = 0x80;
        uchar high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            following = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            following = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            following = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return 0;
        }
        if (m_end - m_p <= following)
            return 0;
        for (int k = 1; k <= following; ++k) {
            const uchar next = uchar(m_p[k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
                return 0;
        }
        return following + 1;
    }

    bool readEscape()
    {
        if (m_end - m_p < 2)
            return false;
        const char escaped = m_p[1];
        m_p += 2;
        switch (escaped) {
        case '"':
        case '\\':
        case '/':
            m_text += escaped;
            return true;
        case 'b':
            m_text += '\b';
            return true;
        case 'f':
            m_text += '\f';
            return true;
        case 'n':
            m_text += '\n';
            return true;
        case 'r':
            m_text += '\r';
            return true;
        case 't':
            m_text += '\t';
            return true;
        case 'u':
            return readCodePoint();
        default:
            return false;
        }
    }

    // The four hex digits after "\u"; -1 when they are not.
    int hexUnit()
    {
        if (m_end - m_p < 4)
            return -1;
        int unit = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = *m_p++;
            const int digit = isDigit(c)               ? c - '0'
                              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                       : -1;
            if (digit < 0)
                return -1;
            unit = unit * 16 + digit;
        }
        return unit;
    }

    // A high surrogate must be followed by the escape of a low one.
    bool readCodePoint()
    {
        int code = hexUnit();
        if (code < 0 || (code >= 0xDC00 && code <= 0xDFFF))
            return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (!take('\\') || !take('u'))
                return false;
            const int low = hexUnit();
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        if (code < 0x80) {
            m_text += char(code);
        } else if (code < 0x800) {
            m_text += char(0xC0 | (code >> 6));
            m_text += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            m_text += char(0xE0 | (code >> 12));
            m_text += char(0x80 | ((code >> 6) & 0x3F));
            m_text += char(0x80 | (code & 0x3F));
        } else {
            m_text += char(0xF0 | (code >> 18));
            m_text += char(0x80 | ((code >> 12) & 0x3F));
            m_text += char(0x80 | ((code >> 6) & 0x3F));
            m_text += char(0x80 | (code & 0x3F));
        }
        return true;
    }

    // A whole number in range is whole (unsigned when not negative, as
    // nlohmann keeps it); anything else, and a whole number out of range, is
    // fractional, and one beyond every double is refused.
    bool readNumber()
    {
        const char *start = m_p;
        const bool negative = take('-');
        if (m_p == m_end || !isDigit(*m_p))
            return false;
        if (!take('0'))
            while (m_p != m_end && isDigit(*m_p))
                ++m_p;
        bool whole = true;
        if (take('.')) {
            whole = false;
            if (!skipDigits())
                return false;
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            whole = false;
            ++m_p;
            if (!take('+'))
                take('-');
            if (!skipDigits())
                return false;
        }
        if (whole) {
            if (negative) {
                qint64 value = 0;
                if (std::from_chars(start, m_p, value).ec == std::errc())
                    return m_builder.number_integer(value);
            } else {
                quint64 value = 0;
                if (std::from_chars(start, m_p, value).ec == std::errc())
                    return m_builder.number_unsigned(value);
            }
        }
        double value = 0;
        const std::from_chars_result read = std::from_chars(start, m_p, value);
        if (read.ec == std::errc::result_out_of_range)
            return readExtremeNumber(start);
        return read.ec == std::errc() && std::isfinite(value) && m_builder.number_float(value);
    }

    bool skipDigits()
    {
        if (m_p == m_end || !isDigit(*m_p))
            return false;
        while (m_p != m_end && isDigit(*m_p))
            ++m_p;
        return true;
    }

    // A number too close to zero for a double is zero to nlohmann, and one
    // too large is refused: nlohmann's own parser settles these rare ones.
    bool readExtremeNumber(const char *start)
    {
        const Json number = Json::parse(start, m_p, nullptr, false);
        return number.is_number_float() && m_builder.number_float(number.get<double>());
    }

    const char *m_p;
    const char *const m_end;
    ValueBuilder &m_builder;
    std::string m_text;  // the string read last, kept with its room
};

// From this size on, an object is read in two halves side by side.
constexpr qsizetype halvedText = 1 << 20;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The comma between two members of the root object nearest after the middle
// of the text; none when the root is no object or has no such comma. Only
// quotes and brackets are heeded, and the comma must stand between a value
// and a key: whatever else the text holds, the halves on either side then
// read as objects exactly when the whole does (a comma after "{" or before
// "}" would leave a half that reads as an empty object).
std::optional<qsizetype> middleMemberComma(QByteArrayView text)
{
    qsizetype at = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (at < text.size() && isSpace(text[at]))
        ++at;
    if (at == text.size() || text[at] != '{')
        return std::nullopt;
    const qsizetype middle = text.size() / 2;
    char before = 0;  // the last byte read that is no space
    int depth = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"') {
            for (++at; at < text.size() && text[at] != '"'; ++at)
                at += text[at] == '\\';
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (--depth == 0)
                return std::nullopt;
        } else if (c == ',' && depth == 1 && at >= middle && before != '{' && before != ',') {
            qsizetype key = at + 1;
            while (key < text.size() && isSpace(text[key]))
                ++key;
            if (key < text.size() && text[key] == '"')
                return at;
        }
        if (!isSpace(c))
            before = c;
    }
    return std::nullopt;
}

// The root object's members of a text that must be an object.
bool readRootMembers(QByteArrayView text, Members &members)
{
    Json root;
    ValueBuilder builder(root, &members);
    return TextReader(text, builder).readDocument() && root.is_object();
}

// The text is "{…,…}" split at the comma into "{…}" and "{…}", read on two
// threads; the members of both make the object, a key of both halves keeping
// its first place and its last value as in one reading.
std::optional<Json> parseHalves(QByteArrayView text, qsizetype comma)
{
    const QByteArray first = text.first(comma).toByteArray() + '}';
    const QByteArray second = '{' + text.sliced(comma + 1).toByteArray();
    Members members;
    Members secondMembers;
    std::future<bool> secondRead =
        std::async([&second, &secondMembers] { return readRootMembers(second, secondMembers); });
    const bool firstRead = readRootMembers(first, members);
    if (!secondRead.get() || !firstRead)
        return std::nullopt;
    members.insert(members.end(), std::make_move_iterator(secondMembers.begin()),
                   std::make_move_iterator(secondMembers.end()));
    keepEachKeyOnce(members);
    Json object = Json::object();
    buildObject(object, members);
    return object;
}

}  // namespace

std::optional<Json> parseJson(QByteArrayView text)
{
    if (text.size() >= halvedText) {
        if (const std::optional<qsizetype> comma = middleMemberComma(text))
            return parseHalves(text, *comma);
    }
    Json value;
    ValueBuilder builder(value);
    if (!TextReader(text, builder).readDocument())
        return std::nullopt;
    return value;
}

}  // namespace platform
