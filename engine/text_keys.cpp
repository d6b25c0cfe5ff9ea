#include "engine/text_keys.h"
#include "engine/text_keys_p.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine {

namespace {

constexpr std::u16string_view greekLookAlikes = u"ΑΒΕΖΗΙΚΜΝΟΡΤΥΧ";
constexpr std::u16string_view latinLookAlikes = u"ABEZHIKMNOPTYX";
constexpr std::u16string_view distinctGreek = u"ΓΔΘΛΞΠΣΦΨΩ";

bool isLatinCapital(char16_t c)
{
    return c >= u'A' && c <= u'Z';
}
bool isGreekCapital(char16_t c)
{
    return c >= u'Α' && c <= u'Ω';
}
bool isKeyCharacter(char16_t c)
{
    return (c >= u'0' && c <= u'9') || isLatinCapital(c) || isGreekCapital(c);
}

void mapInPlace(QString &text, std::u16string_view from, std::u16string_view to)
{
    // Most characters of a text lie outside the few that are mapped.
    const auto [lowest, highest] = std::minmax_element(from.begin(), from.end());
    for (QChar &c : text) {
        if (c.unicode() < *lowest || c.unicode() > *highest)
            continue;
        const auto at = from.find(c.unicode());
        if (at != std::u16string_view::npos)
            c = QChar(to[at]);
    }
}

QString mapped(QStringView text, std::u16string_view from, std::u16string_view to)
{
    QString result = text.toString();
    mapInPlace(result, from, to);
    return result;
}

// Upper case with "ß" as "SS", then canonical decomposition. QString moves the
// rest of the text for every character that either step lengthens, which makes
// a long line quadratic; so they run on pieces cut in front of ASCII characters,
// which both steps leave as they are and which no mark moves past.
QString upperDecomposed(QStringView text)
{
    const auto convert = [](QStringView piece) {
        QString upper = piece.toString().toUpper();
        upper.replace(u'ß', QStringLiteral("SS"));
        return upper.normalized(QString::NormalizationForm_D);
    };
    constexpr qsizetype pieceSize = 1024;
    if (text.size() <= pieceSize)
        return convert(text);
    QString result;
    result.reserve(text.size() + text.size() / 2);
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = std::min(start + pieceSize, text.size());
        while (end < text.size() && text[end].unicode() >= 0x80)
            ++end;
        result += convert(text.sliced(start, end - start));
        start = end;
    }
    return result;
}

// Upper case without marks: upperDecomposed with every non-spacing mark dropped.
QString generalPlainUpper(QStringView value)
{
    // The marks are dropped in place: what is kept never lies after what is read.
    QString result = upperDecomposed(value);
    QChar *const text = result.data();
    const qsizetype size = result.size();
    qsizetype kept = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate()) {
            const QChar low = text[i + 1];
            if (QChar::category(QChar::surrogateToUcs4(c, low)) != QChar::Mark_NonSpacing)
                text[kept++] = c, text[kept++] = low;
            ++i;
        } else if (c.category() != QChar::Mark_NonSpacing) {
            text[kept++] = c;
        }
    }
    result.truncate(kept);
    return result;
}

// plainUpper of each character below U+0400 (Latin, Greek and their marks)
// taken on its own: there upper case goes character by character, and NFD
// reorders only non-spacing marks, which are dropped.
struct ShortUpper {
    static constexpr char16_t end = 0x400;
    static constexpr std::uint8_t most = 3;  // units one character may become
    static constexpr std::uint8_t longer = 0xFF;
    char16_t units[end][most];
    std::uint8_t counts[end];  // longer: the text takes the general way
};

const ShortUpper &shortUpper()
{
    static const ShortUpper table = [] {
        ShortUpper built{};
        for (char16_t c = 0; c < ShortUpper::end; ++c) {
            const QString upper = generalPlainUpper(QStringView(&c, 1));
            built.counts[c] = upper.size() <= ShortUpper::most ? std::uint8_t(upper.size()) : ShortUpper::longer;
            std::copy_n(upper.utf16(), std::min<qsizetype>(upper.size(), ShortUpper::most), built.units[c]);
        }
        return built;
    }();
    return table;
}

}  // namespace

QString plainUpper(QStringView value)
{
    const ShortUpper &table = shortUpper();
    qsizetype size = 0;
    for (const QChar c : value) {
        if (c.unicode() >= ShortUpper::end || table.counts[c.unicode()] == ShortUpper::longer)
            return generalPlainUpper(value);
        size += table.counts[c.unicode()];
    }
    QString upper(size, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(upper.data());
    for (const QChar c : value) {
        // At most three units each: copied in place rather than by a call.
        for (std::uint8_t unit = 0; unit < table.counts[c.unicode()]; ++unit)
            *out++ = table.units[c.unicode()][unit];
    }
    return upper;
}

namespace {

// The key of upper-case units, written as they come: every run of units other
// than key characters one space, none at the ends.
class KeyWriter {
public:
    explicit KeyWriter(QChar *out) : m_start(out), m_out(out) {}

    void add(QChar unit)
    {
        if (!isKeyCharacter(unit.unicode())) {
            m_pendingSpace = true;
            return;
        }
        if (m_pendingSpace && m_out != m_start)
            *m_out++ = u' ';
        m_pendingSpace = false;
        *m_out++ = unit;
    }
    qsizetype size() const { return m_out - m_start; }

private:
    QChar *m_start;
    QChar *m_out;
    bool m_pendingSpace = false;
};

}  // namespace

QString norm(QStringView value)
{
    const ShortUpper &table = shortUpper();
    // Below U+0400 the upper-case units come from the table and are filtered
    // as they come, into a reused buffer: the key is then copied once, in its
    // own size, as it is kept for long.
    thread_local std::vector<QChar> buffer;
    buffer.resize(std::max(buffer.size(), size_t(value.size()) * ShortUpper::most));
    KeyWriter key(buffer.data());
    for (const QChar c : value) {
        if (c.unicode() >= ShortUpper::end || table.counts[c.unicode()] == ShortUpper::longer) {
            // Filtered in place, as the key is never longer than the upper-case text.
            QString upper = generalPlainUpper(value);
            KeyWriter inPlace(upper.data());
            for (const QChar unit : std::as_const(upper))
                inPlace.add(unit);
            upper.truncate(inPlace.size());
            return upper;
        }
        for (std::uint8_t unit = 0; unit < table.counts[c.unicode()]; ++unit)
            key.add(table.units[c.unicode()][unit]);
    }
    return QString(buffer.data(), key.size());
}

QString norm(const QString &value)
{
    // Key characters with single spaces between them are their own key.
    bool atWordStart = true;
    for (const QChar c : value) {
        if (c == u' ' && !atWordStart)
            atWordStart = true;
        else if (isKeyCharacter(c.unicode()))
            atWordStart = false;
        else
            return norm(QStringView(value));
    }
    return atWordStart && !value.isEmpty() ? norm(QStringView(value)) : value;
}

QString lat(QStringView text)
{
    return mapped(text, greekLookAlikes, latinLookAlikes);
}

void latInto(QString &out, QStringView text)
{
    out.resize(text.size());
    std::copy(text.begin(), text.end(), out.begin());
    mapInPlace(out, greekLookAlikes, latinLookAlikes);
}

QString _oneScriptWord(QStringView word)
{
    int latin = 0;
    int greek = 0;
    bool distinctLatinSeen = false;
    bool distinctGreekSeen = false;
    for (const QChar ch : word) {
        const char16_t c = ch.unicode();
        if (isLatinCapital(c)) {
            ++latin;
            distinctLatinSeen |= latinLookAlikes.find(c) == std::u16string_view::npos;
        } else if (isGreekCapital(c)) {
            ++greek;
        }
        distinctGreekSeen |= distinctGreek.find(c) != std::u16string_view::npos;
    }
    if (latin == 0 || greek == 0)
        return word.toString();
    const bool toLatin = distinctLatinSeen != distinctGreekSeen ? distinctLatinSeen : latin >= greek;
    return toLatin ? mapped(word, greekLookAlikes, latinLookAlikes) : mapped(word, latinLookAlikes, greekLookAlikes);
}

namespace {

QString oneScriptOfKey(const QString &key)
{
    // Most names write each word in one script already, and then their key is the result.
    bool mixed = false;
    bool latin = false;
    bool greek = false;
    for (const QChar c : std::as_const(key)) {
        if (c == u' ') {
            latin = greek = false;
            continue;
        }
        latin |= isLatinCapital(c.unicode());
        greek |= isGreekCapital(c.unicode());
        mixed |= latin && greek;
    }
    if (!mixed)
        return key;
    QStringList result;
    for (const QString &word : words(key))
        result.append(_oneScriptWord(word));
    return result.join(u' ');
}

}  // namespace

QString oneScript(QStringView value)
{
    return oneScriptOfKey(norm(value));
}

QString oneScript(const QString &value)
{
    return oneScriptOfKey(norm(value));
}

long long pyRound(double x)
{
    return static_cast<long long>(std::nearbyint(x));
}

bool isAsciiAlpha(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            return false;
    }
    return true;
}

QString wellFormed(const QString &text)
{
    if (text.isValidUtf16())
        return text;
    const QList<uint> codePoints = text.toUcs4();
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(codePoints.constData()), codePoints.size());
}

qsizetype _rlen(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

}  // namespace engine
