#include "engine/canon_p.h"

#include "engine/expressions.h"
#include "engine/text_keys.h"
#include "engine/white_space.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

namespace engine {

namespace {

struct SynonymGroup {
    const char16_t *canonical;
    std::initializer_list<const char16_t *> words;
};

// Grouped by canonical word; the canonical words themselves need not be keys.
const SynonymGroup synonymGroups[] = {
    {u"SYRUP",
     {u"ΣΙΡΟΠΙ", u"ΣΙΡΟΠΙΑ", u"SIROPI", u"SIROP", u"SYR", u"SURYP", u"SURYO", u"SIRUP", u"SYRYP", u"SYROP", u"SYROPS",
      u"SIROPS", u"ΣΙΡΟΠΙΩΝ", u"SYPUP"}},
    {u"LIQUEUR", {u"ΛΙΚΕΡ", u"LIKER", u"LIQ", u"LIQUER", u"LIQUOR"}},
    {u"GIFFARD", {u"GIFF"}},
    {u"TEQUILA", {u"ΤΕΚΙΛΑ"}},
    {u"VODKA", {u"ΒΟΤΚΑ"}},
    {u"RUM", {u"ΡΟΥΜΙ", u"RHUM"}},
    {u"GIN", {u"ΤΖΙΝ"}},
    {u"WHISKY", {u"ΟΥΙΣΚΙ", u"WHISKEY"}},
    {u"PUREE", {u"ΠΟΥΡΕ", u"ΠΟΥΡΕΣ", u"ΠΟΥΡΕΔΕΣ", u"PURE", u"PURRE", u"PUREES", u"ΠΟΥΡΕΔΩΝ"}},
    {u"WINE", {u"ΚΡΑΣΙ"}},
    {u"VERMOUTH", {u"ΒΕΡΜΟΥΤ"}},
    {u"COGNAC", {u"ΚΟΝΙΑΚ"}},
    {u"BITTER", {u"ΜΠΙΤΕΡ"}},
    {u"COCONUT", {u"ΚΑΡΥΔΑ", u"ΚΑΡΥΔΑΣ", u"COCO"}},
    {u"VANILLA", {u"ΒΑΝΙΛΙΑ", u"VANILIA", u"VANILA", u"ΒΑΝΙΛΙΑΣ"}},
    {u"STRAWBERRY", {u"ΦΡΑΟΥΛΑ", u"ΦΡΑΟΥΛΕΣ", u"ΦΡΑΟΥΛΑΣ"}},
    {u"PEACH", {u"ΡΟΔΑΚΙΝΟ"}},
    {u"MANGO", {u"ΜΑΝΓΚΟ", u"ΜΑΓΚΟ"}},
    {u"CARAMEL", {u"ΚΑΡΑΜΕΛΑ"}},
    {u"CHOCOLATE", {u"ΣΟΚΟΛΑΤΑ"}},
    {u"LEMON", {u"ΛΕΜΟΝΙ"}},
    {u"MINT", {u"ΜΕΝΤΑ"}},
    {u"CINNAMON", {u"ΚΑΝΕΛΑ"}},
    {u"HAZELNUT", {u"ΦΟΥΝΤΟΥΚΙ"}},
    {u"KONOS", {u"ΚΩΝΟΣ", u"ΚΩΝΟΙ", u"ΚΟΝΟΣ", u"ΚΩΝΟΥΣ"}},
    {u"PINEAPPLE", {u"ΑΝΑΝΑΣ", u"ΑΝΑΝΑ", u"PINNEAPLE", u"PINEAPLE", u"PINAPPLE"}},
    {u"POMEGRANATE", {u"ΡΟΔΙ", u"ΡΟΔΙΟΥ"}},
    {u"PASSION", {u"ΠΑΣΣΙΟΝ", u"ΠΑΣΙΟΝ"}},
    {u"MANDARIN", {u"ΜΑΝΤΑΡΙΝΙ", u"MANDARINE"}},
    {u"MELON", {u"ΠΕΠΟΝΙ"}},
    {u"PEAR", {u"ΑΧΛΑΔΙ"}},
    {u"WATERMELON", {u"ΚΑΡΠΟΥΖΙ"}},
    {u"GRAPEFRUIT", {u"ΓΚΡΕΙΠΦΡΟΥΤ"}},
    {u"SUGAR", {u"ΖΑΧΑΡΗ", u"ΖΑΧΑΡΗΣ"}},
    {u"HONEY", {u"ΜΕΛΙ"}},
    {u"MUSTARD", {u"ΜΟΥΣΤΑΡΔΑ"}},
    {u"LIME", {u"ΛΑΙΜ"}},
    {u"GINGER", {u"ΤΖΙΝΤΖΕΡ"}},
    {u"FROZEN",
     {u"ΚΑΤΕΨΥΓΜΕΝΑ", u"ΚΑΤΕΨΥΓΜΕΝΟΣ", u"ΚΑΤΕΨΥΓΜΕΝΟΙ", u"ΚΑΤΕΨΥΓΜΕΝΕΣ", u"ΚΑΤΕΨΥΓΜΕΝΟ", u"ΚΤΨ", u"ΚΑΤΕΨΗΓΜΕΝΟ",
      u"ΚΑΤΕΨΗΓΜΕΝΑ", u"ΚΑΤΕΨΗΓΜΕΝΟΣ", u"ΚΑΤΕΨΗΓΜΕΝΟΙ", u"ΚΑΤΕΨΗΓΜΕΝΕΣ"}},
    {u"FRUIT", {u"ΦΡΟΥΤΑ"}},
    {u"WAFFLE", {u"ΒΑΦΛΑ", u"ΒΑΦΛΑΣ", u"ΒΑΦΛΕΣ"}},
    {u"PROFITEROLE", {u"ΠΡΟΦΙΤΕΡΟΛ"}},
    {u"MIX", {u"ΜΕΙΓΜΑ", u"ΜΙΓΜΑ", u"ΜΕΙΓΜΑΤΑ", u"ΜΙΓΜΑΤΑ", u"ΜΕΙΓΜΑΤΟΣ", u"ΜΙΓΜΑΤΟΣ"}},
    {u"AGAVE", {u"ΑΓΑΥΗ", u"ΑΓΑΒΗ"}},
    {u"MEZCAL", {u"MESCAL"}},
    {u"CUCUMBER", {u"ΑΓΓΟΥΡΙ", u"ΑΓΓΟΥΡΙΟΥ"}},
    {u"PASSION FRUIT", {u"PASSIONFRUIT"}},
    {u"PASTILLE", {u"PASTILE"}},
    {u"SYRAH", {u"SHIRAZ"}},
    {u"JUICE", {u"ΧΥΜΟ", u"ΧΥΜΟΣ"}},
    {u"APRICOT", {u"ABRICOT", u"ΒΕΡΙΚΟΚΟ"}},
    {u"ASKOS",
     {u"ΨΥΓΕΙΟΥ", u"ΑΣΚΟΣ", u"ΑΣΚΟΥΣ", u"ΑΣΚΟ", u"ΑΣΚΟΙ", u"ASKO", u"ECOPOUCH", u"POUCH", u"REFR", u"REFRIG"}},
    {u"GREEN", {u"ΠΡΑΣΙΝΟ", u"ΠΡΑΣΙΝΑ"}},
    {u"APPLE", {u"ΜΗΛΟ", u"ΜΗΛΑ", u"ΜΗΛΟΥ"}},
    {u"ETOILES", {u"STARS", u"STAR", u"ΑΣΤΕΡΙΑ", u"ΑΣΤΕΡΙΩΝ"}},
    {u"SQUEEZ", {u"SQUEEZE", u"SQUUEZE", u"SQUEZE", u"SQUEEZ"}},
    {u"RASPBERRY", {u"RUSBERRY", u"RASBERRY"}},
    {u"ELDERFLOWER", {u"ENDERFLOWER"}},
};

// A size as the expression
//   \b(?:(0) (\d{1,3})|(\d{1,4}))\s?(ML|CL|LTR|LT|L|ΛΙΤ|ΛΤ)\b
// matches it (digits ASCII, word characters letters, numbers and "_"), read by
// hand: a catalog load reads one in nearly every name.
struct SizeMatch {
    qsizetype end = 0;
    bool decimal = false;  // "0 75": the digits after "0 " are the fraction
    QStringView digits;
    QStringView unit;
};

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isWordCode(char32_t c)
{
    return c == U'_' || QChar::isLetterOrNumber(c);
}

// Whether a word character starts at i, or ends right before it.
bool wordAt(QStringView text, qsizetype i)
{
    if (i >= text.size())
        return false;
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return isWordCode(QChar::surrogateToUcs4(text[i], text[i + 1]));
    return isWordCode(text[i].unicode());
}

bool wordBefore(QStringView text, qsizetype i)
{
    if (i <= 0)
        return false;
    if (text[i - 1].isLowSurrogate() && i >= 2 && text[i - 2].isHighSurrogate())
        return isWordCode(QChar::surrogateToUcs4(text[i - 2], text[i - 1]));
    return isWordCode(text[i - 1].unicode());
}

qsizetype asciiDigitsAt(QStringView text, qsizetype i, qsizetype most)
{
    qsizetype count = 0;
    while (count < most && i + count < text.size() && isAsciiDigit(text[i + count]))
        ++count;
    return count;
}

// Whether a size unit may start at i: they all start with one of four letters.
bool isUnitStart(QStringView text, qsizetype i)
{
    if (i >= text.size())
        return false;
    const QChar c = text[i];
    return c == u'M' || c == u'C' || c == u'L' || c == u'Λ';
}

// The unit after a number that ends at i: an optional white-space character,
// then the first unit that ends a word.
std::optional<QStringView> unitAfter(QStringView text, qsizetype i)
{
    static constexpr std::u16string_view units[] = {u"ML", u"CL", u"LTR", u"LT", u"L", u"ΛΙΤ", u"ΛΤ"};
    const bool spaced = i < text.size() && isSpaceUnit(text[i]);
    for (const qsizetype at : {spaced ? i + 1 : -1, i}) {
        if (at < 0 || !isUnitStart(text, at))
            continue;
        for (const std::u16string_view unit : units) {
            const auto length = qsizetype(unit.size());
            if (text.sliced(at).startsWith(QStringView(unit)) && !wordAt(text, at + length))
                return text.sliced(at, length);
        }
    }
    return std::nullopt;
}

std::optional<SizeMatch> sizeAt(QStringView text, qsizetype i)
{
    if (!isAsciiDigit(text[i]) || wordBefore(text, i))
        return std::nullopt;
    // Each count of digits is tried from the most, as the expression backtracks.
    const auto tryDigits = [&](qsizetype from, qsizetype most, bool decimal) -> std::optional<SizeMatch> {
        for (qsizetype count = asciiDigitsAt(text, from, most); count > 0; --count) {
            if (const auto unit = unitAfter(text, from + count))
                return SizeMatch{unit->data() + unit->size() - text.data(), decimal, text.sliced(from, count), *unit};
        }
        return std::nullopt;
    };
    if (text[i] == u'0' && i + 1 < text.size() && text[i + 1] == u' ') {
        if (const auto decimal = tryDigits(i + 2, 3, true))
            return decimal;
    }
    return tryDigits(i, 4, false);
}

// "<millilitres>ML" written into a buffer, without a text of its own.
qsizetype writeMillilitres(const SizeMatch &m, char16_t *out)
{
    // ASCII digits, read as the strict number parser reads them.
    char amountText[8];  // "0." and three digits, or four digits
    size_t length = 0;
    if (m.decimal)
        amountText[length++] = '0', amountText[length++] = '.';
    for (const QChar c : m.digits)
        amountText[length++] = char(c.unicode());
    double amount = 0;
    std::from_chars(amountText, amountText + length, amount);
    if (m.unit == u"CL")
        amount *= 10;
    else if (m.unit != u"ML")
        amount *= 1000;
    char figure[24];
    const char *const end = std::to_chars(figure, figure + sizeof figure, pyRound(amount)).ptr;
    char16_t *const start = out;
    for (const char *digit = figure; digit != end; ++digit)
        *out++ = char16_t(*digit);
    *out++ = u'M';
    *out++ = u'L';
    return out - start;
}

// Whether a digit stands right before a size unit's first letter, or one
// white-space character before it: without that no size can be read.
bool mayHoldSize(QStringView text)
{
    const auto unitStart = [&](qsizetype i) {
        return i < text.size() && (text[i] == u'M' || text[i] == u'C' || text[i] == u'L' || text[i] == u'Λ');
    };
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] >= u'0' && text[i] <= u'9'
            && (unitStart(i + 1) || (isWhiteSpace(text[i + 1].unicode()) && unitStart(i + 2))))
            return true;
    }
    return false;
}

}  // namespace

QString _replaceSizes(const QString &text)
{
    // Broken UTF-16 (a lone surrogate) holds no size, as the expression matches nothing in it.
    return text.isValidUtf16() ? sizesReplacedInKey(text) : text;
}

SizesInKey::SizesInKey(QStringView key) : m_key(key), m_from(mayHoldSize(key) ? 0 : key.size())
{}

bool SizesInKey::next()
{
    for (qsizetype i = m_from; i < m_key.size(); ++i) {
        const auto size = sizeAt(m_key, i);
        if (!size)
            continue;
        m_start = i;
        m_end = size->end;
        m_length = writeMillilitres(*size, m_millilitres);
        m_from = m_end;
        return true;
    }
    m_from = m_key.size();
    return false;
}

QString sizesReplacedInKey(const QString &text)
{
    SizesInKey sizes(text);
    if (!sizes.next())
        return text;
    QString result;
    // Room for a size or two written out longer.
    result.reserve(text.size() + 16);
    qsizetype done = 0;
    do {
        result += QStringView(text).sliced(done, sizes.start() - done);
        result += u' ';
        result += sizes.millilitres();
        result += u' ';
        done = sizes.end();
    } while (sizes.next());
    result += QStringView(text).sliced(done);
    return result;
}

namespace {

// «24ΚΟΥΤΙΑ» is two words: a number and what it counts.
template <typename Visit>
void forEachSplitWord(QStringView word, Visit visit)
{
    static const QRegularExpression numWord = compileDirect(QStringLiteral("^(\\d+)([A-ZΑ-Ω]{4,})$"));
    // Only a word that starts with a digit and ends in four capitals can be one.
    const auto capital = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'Α' && c <= u'Ω'); };
    if (word.size() >= 5 && word.front() >= u'0' && word.front() <= u'9'
        && std::all_of(word.end() - 4, word.end(), capital)) {
        const auto m = numWord.match(QString::fromRawData(word.data(), word.size()));
        if (m.hasMatch()) {
            visit(m.capturedView(1));
            visit(m.capturedView(2));
            return;
        }
    }
    visit(word);
}

void appendStem(QString &out, QStringView word)
{
    if (word.size() <= 4 || !isAsciiAlpha(word))
        out += word;
    else if (word.endsWith(u"IES"))
        out += word.chopped(3), out += u'Y';
    else if (word.endsWith(u'S') && !word.endsWith(u"SS"))
        out += word.chopped(1);
    else
        out += word;
}

}  // namespace

const QHash<QString, QString> &synonyms()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> built;
        for (const auto &group : synonymGroups) {
            for (const char16_t *word : group.words)
                built.insert(QString::fromUtf16(word), QString::fromUtf16(group.canonical));
        }
        return built;
    }();
    return table;
}

QString _stem(const QString &word)
{
    QString stem;
    appendStem(stem, word);
    return stem;
}

QString canon(QStringView value)
{
    return canonOfOneScript(oneScript(value));
}

void appendCanonicalWord(QString &out, QStringView word)
{
    const auto &table = synonyms();
    forEachSplitWord(word, [&](QStringView piece) {
        if (!out.isEmpty())
            out += u' ';
        const auto synonym = table.constFind(QString::fromRawData(piece.data(), piece.size()));
        appendStem(out, synonym == table.constEnd() ? piece : QStringView(*synonym));
    });
}

QString canonOfOneScript(const QString &value)
{
    const QString sized = sizesReplacedInKey(value);
    // Built in a reused buffer and copied once, as the result is kept for long.
    thread_local QString built;
    built.resize(0);
    forEachWord(sized, [&](QStringView word) { appendCanonicalWord(built, word); });
    if (built == value)
        return value;
    return QString(built.constData(), built.size());
}

}  // namespace engine
