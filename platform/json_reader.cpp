#include "platform/json.h"
#include "platform/json_events.h"

#include <array>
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
// with one difference: a member is appended where that parser would first
// look for its key among the members before it, which made reading an object
// quadratic in its size; a repeated key is settled once the object is
// complete, with the same result.
class ValueBuilder {
public:
    // With rootMembers, a root object's members are left there as read, for
    // the caller to build the object from.
    explicit ValueBuilder(Json &root, Members *rootMembers = nullptr) : m_root(root), m_rootMembers(rootMembers) {}

    bool null() { return place(nullptr); }
    bool boolean(bool value) { return place(value); }
    bool integer(Json::number_integer_t value) { return place(value); }
    bool unsignedInteger(Json::number_unsigned_t value) { return place(value); }
    bool fraction(Json::number_float_t value) { return place(value); }
    // Texts and keys are copied out of the reader's buffer, which so keeps its
    // room for the next one: taking the buffer would make it grow again.
    bool text(const std::string &value) { return place(value); }

    bool startObject()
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
    bool endObject()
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
    bool startArray() { return open(Json::value_t::array); }
    bool endArray()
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
// the events what it finds. nlohmann's lexer keeps every character of a
// token twice over for its error messages, which made it the larger part of
// reading a large document; this one scans runs of plain text at once. The
// nesting is counted as it is read: past jsonDepthLimit the reading stops
// there, before any deeper value is heard of.
template <typename Events>
class TextReader {
public:
    TextReader(QByteArrayView text, Events &events) : m_p(text.begin()), m_end(text.end()), m_events(events) {}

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
            return readString() && m_events.text(m_text);
        case 't':
            return readWord("true") && m_events.boolean(true);
        case 'f':
            return readWord("false") && m_events.boolean(false);
        case 'n':
            return readWord("null") && m_events.null();
        default:
            return readNumber();
        }
    }

    // Opening a container is one more level of nesting, refused past the
    // limit; any failure inside it ends the whole reading, so only a
    // container read to its end gives its level back.
    bool readObject()
    {
        ++m_p;
        if (m_depth == jsonDepthLimit || !m_events.startObject())
            return false;
        ++m_depth;
        skipSpace();
        if (!take('}')) {
            do {
                skipSpace();
                if (m_p == m_end || *m_p != '"' || !readString() || !m_events.key(m_text))
                    return false;
                skipSpace();
                if (!take(':'))
                    return false;
                skipSpace();
                if (!readValue())
                    return false;
                skipSpace();
            } while (take(','));
            if (!take('}'))
                return false;
        }
        --m_depth;
        return m_events.endObject();
    }

    bool readArray()
    {
        ++m_p;
        if (m_depth == jsonDepthLimit || !m_events.startArray())
            return false;
        ++m_depth;
        skipSpace();
        if (!take(']')) {
            do {
                skipSpace();
                if (!readValue())
                    return false;
                skipSpace();
            } while (take(','));
            if (!take(']'))
                return false;
        }
        --m_depth;
        return m_events.endArray();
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
                    return m_events.integer(value);
            } else {
                quint64 value = 0;
                if (std::from_chars(start, m_p, value).ec == std::errc())
                    return m_events.unsignedInteger(value);
            }
        }
        double value = 0;
        const std::from_chars_result read = std::from_chars(start, m_p, value);
        if (read.ec == std::errc::result_out_of_range)
            return readExtremeNumber(start);
        return read.ec == std::errc() && std::isfinite(value) && m_events.fraction(value);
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
        return number.is_number_float() && m_events.fraction(number.get<double>());
    }

    const char *m_p;
    const char *const m_end;
    Events &m_events;
    int m_depth = 0;
    std::string m_text;  // the string read last, kept with its room
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The comma stands between a value and a key: neither just after "{" or
// another comma, and followed by a key's quote.
bool isBetweenMembers(QByteArrayView text, qsizetype comma)
{
    qsizetype before = comma - 1;
    while (before >= 0 && isSpace(text[before]))
        --before;
    qsizetype after = comma + 1;
    while (after < text.size() && isSpace(text[after]))
        ++after;
    return before >= 0 && text[before] != '{' && text[before] != ',' && after < text.size() && text[after] == '"';
}

// Where a large object's text is cut: a comma between two members of the
// root object (level 1) or of an object that is a member's value (level 2),
// with that member's key as it is written.
struct Cut {
    qsizetype comma = 0;
    int level = 1;
    QByteArrayView key;
};

// The first such comma at or after each of count - 1 even marks through the
// text; fewer where the text has none, none where it is no object. Only
// quotes and brackets are heeded, and a comma must stand between a value and
// a key: whatever else the text holds, the parts on either side then read as
// objects exactly when the whole does (a comma after "{" or before "}" would
// leave a part that reads as an empty object).
std::vector<Cut> memberCuts(QByteArrayView text, int count, int levels)
{
    qsizetype at = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (at < text.size() && isSpace(text[at]))
        ++at;
    if (at == text.size() || text[at] != '{')
        return {};
    // The bytes that matter outside a string and inside one: the scan skips
    // every other byte at once, which reading megabytes asks for.
    static const auto table = [](std::string_view bytes) {
        std::array<bool, 256> marks{};
        for (const char c : bytes)
            marks[uchar(c)] = true;
        return marks;
    };
    static const std::array<bool, 256> structure = table("\"{}[],");
    static const std::array<bool, 256> inString = table("\"\\");
    std::vector<Cut> cuts;
    const qsizetype stride = text.size() / count;
    int depth = 0;
    bool objectOpen[3] = {};    // at depth 1 and 2: the open container is an object
    QByteArrayView rootText;    // the last text read at depth 1, quotes and all
    QByteArrayView openMember;  // the key of the root's member whose object is open at depth 2
    for (; at < text.size() && cuts.size() < std::size_t(count - 1); ++at) {
        while (at < text.size() && !structure[uchar(text[at])])
            ++at;
        if (at == text.size())
            break;
        const char c = text[at];
        if (c == '"') {
            const qsizetype start = at++;
            for (; at < text.size() && text[at] != '"'; ++at) {
                at += text[at] == '\\';
                while (at + 1 < text.size() && !inString[uchar(text[at + 1])])
                    ++at;
            }
            if (depth == 1)
                rootText = text.sliced(start, std::min(at + 1, text.size()) - start);
        } else if (c == '{' || c == '[') {
            ++depth;
            if (depth <= 2)
                objectOpen[depth] = c == '{';
            if (depth == 2)
                openMember = rootText;
        } else if (c == '}' || c == ']') {
            if (--depth == 0)
                break;
        } else if (c == ',' && depth <= levels && objectOpen[depth] && at >= stride * qsizetype(cuts.size() + 1)
                   && isBetweenMembers(text, at)) {
            cuts.push_back(Cut{at, depth, depth == 2 ? openMember : QByteArrayView()});
        }
    }
    return cuts;
}

// The root object's members of a text that must be an object.
bool readRootMembers(QByteArrayView text, Members &members)
{
    Json root;
    ValueBuilder builder(root, &members);
    return TextReader(text, builder).readDocument() && root.is_object();
}

// The halves read on two threads; the members of both make the object, a
// key of both halves keeping its first place and its last value as in one
// reading.
std::optional<Json> parseHalves(const std::vector<ObjectPart> &halves)
{
    Members members;
    Members secondMembers;
    std::future<bool> secondRead = std::async(
        [&second = halves[1], &secondMembers] { return readRootMembers(second.text(), secondMembers); });
    const bool firstRead = readRootMembers(halves[0].text(), members);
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

bool readJsonEvents(QByteArrayView text, JsonEvents &events)
{
    return TextReader(text, events).readDocument();
}

QByteArray ObjectPart::text() const
{
    QByteArray text;
    text.reserve(opening.size() + members.size() + closing.size());
    return text.append(opening).append(members).append(closing);
}

std::vector<ObjectPart> objectParts(QByteArrayView text, int count, int levels)
{
    std::vector<ObjectPart> parts;
    if (text.size() < largeJsonText)
        return parts;
    const std::vector<Cut> cuts = memberCuts(text, count, levels);
    if (cuts.empty())
        return parts;
    qsizetype from = 0;
    const Cut *opened = nullptr;
    for (std::size_t k = 0; k <= cuts.size(); ++k) {
        const Cut *closed = k < cuts.size() ? &cuts[k] : nullptr;
        const qsizetype to = closed ? closed->comma : text.size();
        ObjectPart &part = parts.emplace_back();
        if (opened)
            part.opening = opened->level == 2 ? "{" + opened->key.toByteArray() + ":{" : QByteArray("{");
        part.members = text.sliced(from, to - from);
        if (closed)
            part.closing = closed->level == 2 ? "}}" : "}";
        part.continuesLast = opened && opened->level == 2;
        from = to + 1;
        opened = closed;
    }
    return parts;
}

std::optional<Json> parseJson(QByteArrayView text)
{
    if (const std::vector<ObjectPart> halves = objectParts(text, 2, 1); !halves.empty())
        return parseHalves(halves);
    Json value;
    ValueBuilder builder(value);
    if (!TextReader(text, builder).readDocument())
        return std::nullopt;
    return value;
}

}  // namespace platform
