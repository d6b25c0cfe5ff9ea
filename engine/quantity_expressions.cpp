/*
 * Supplies the word lists and regular expressions that pick quantities, units and pack
 * descriptions out of order lines. Each accessor builds its value once, on first call, in a
 * function-local static and then returns a reference to it. The unit alternations feed qtyUnits,
 * which is spliced into the larger expressions, and they also feed the first-letter filter and the
 * word set behind isQuantityWord, so a new unit reaches all of these from one place. A few
 * expressions, such as _packInName and _qBoxWord, spell out their own unit words and have to be
 * changed separately.
 */
#include "engine/quantity_expressions_p.h"

#include "engine/expressions.h"
#include "engine/text_keys.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <bitset>
#include <initializer_list>

namespace engine {

namespace {

struct NumberWord {
    const char16_t *word;
    int value;
};

// In this order: among number words of equal length the earlier one is tried first.
constexpr NumberWord numberWordTable[] = {
    {u"ΕΝΑ", 1},     {u"ΕΝΑΝ", 1},     {u"ΜΙΑ", 1},   {u"ΜΙΑΝ", 1},  {u"ΔΥΟ", 2},     {u"ΤΡΙΑ", 3},    {u"ΤΡΕΙΣ", 3},
    {u"ΤΕΣΣΕΡΑ", 4}, {u"ΤΕΣΣΕΡΙΣ", 4}, {u"ΠΕΝΤΕ", 5}, {u"ΕΞΙ", 6},   {u"ΕΠΤΑ", 7},    {u"ΕΦΤΑ", 7},    {u"ΟΚΤΩ", 8},
    {u"ΟΧΤΩ", 8},    {u"ΕΝΝΙΑ", 9},    {u"ΕΝΝΕΑ", 9}, {u"ΔΕΚΑ", 10}, {u"ΔΩΔΕΚΑ", 12}, {u"ONE", 1},     {u"TWO", 2},
    {u"THREE", 3},   {u"FOUR", 4},     {u"FIVE", 5},  {u"SIX", 6},   {u"TEN", 10},    {u"TWELVE", 12},
};

// Not followed by a size word: «ΚΙΒ 6 700ML» is a box of six, «ΚΙΒ 6 ML» is not.
constexpr auto notASize = u"(?![\\d.,]*\\s*(?:ML|CL|LTR?|L|KG|GR?|G)\\b)";

}  // namespace

// The only expression signs here are the bars and the closing ? of CARTONS?. unitWords splits at
// the bars and understands just that closing ?, so another sign would end up inside a looked-up
// word.
const QString &boxUnits()
{
    static const QString units =
        lat(u"ΚΙΒΩΤΙΑ|ΚΙΒΩΤΙΟ|ΚΙΒΩΤ|ΚΙΒ|ΚΟΥΤΙΑ|ΚΟΥΤΙ|ΚΟΥΤΕΣ|ΚΟΥΤ|ΚΑΣΕΣ|ΚΑΣΑ|KIBOTIA|KIBOTIO|KIB|CASES|CASE|CS|CTN|"
            u"CARTONS?|BOXES|BOX|K");
    return units;
}

const QString &pieceUnits()
{
    static const QString units =
        lat(u"ΤΣΟΥΒΑΛΙΑ|ΤΣΟΥΒΑΛΙ|ΣΑΚΙΑ|ΣΑΚΙ|ΣΑΚΟΥΣ|ΣΑΚΟΙ|ΣΑΚΟΣ|ΔΟΧΕΙΑ|ΔΟΧΕΙΟ|ΔΕΜΑΤΑ|ΔΕΜΑ|ΤΕΜΑΧΙΑ|ΤΕΜΑΧΙΟ|ΤΕΜ|"
            u"ΤΜΧ|ΤΜ|ΦΙΑΛΕΣ|ΦΙΑΛΗ|ΦΙΑΛ|Φ|ΜΠΟΥΚΑΛΙΑ|ΜΠΟΥΚΑΛΙ|ΜΠΟΥΚ|TEMAXIA|TEMAXIO|TEM|TMX|PCS|PC|BOTTLES|"
            u"BOTTLE|BOT|BTL|B");
    return units;
}

// Box words come first, so BOX is tried before the piece word B. The group keeps the bars inside,
// so what follows it in a larger expression applies to every unit.
const QString &qtyUnits()
{
    static const QString units = QStringLiteral("(?:") + boxUnits() + u'|' + pieceUnits() + u')';
    return units;
}

const QSet<QString> &sizeWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> built;
        for (const char16_t *word :
             {u"ML", u"CL", u"L", u"LT", u"LTR", u"KG", u"GR", u"G", u"%", u"ΛΙΤ", u"ΚΙΛ", u"ΓΡ", u"VOL"})
            built.insert(lat(QStringView(word)));
        return built;
    }();
    return words;
}

const QHash<QString, int> &numberWords()
{
    static const QHash<QString, int> table = [] {
        QHash<QString, int> built;
        for (const NumberWord &entry : numberWordTable)
            built.insert(QString::fromUtf16(entry.word), entry.value);
        return built;
    }();
    return table;
}

const QHash<QString, QString> &_latBack()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> built;
        for (const NumberWord &entry : numberWordTable)
            built.insert(lat(QStringView(entry.word)), QString::fromUtf16(entry.word));
        return built;
    }();
    return table;
}

const QRegularExpression &_numWordsRe()
{
    static const QRegularExpression expression = [] {
        QStringList alternatives;
        for (const NumberWord &entry : numberWordTable)
            alternatives.append(lat(QStringView(entry.word)));
        // Longer words go first, so ΕΝΑΝ is tried before its beginning ΕΝΑ. The sort must be
        // stable to keep the table's order among words of equal length.
        std::stable_sort(alternatives.begin(), alternatives.end(),
                         [](const QString &a, const QString &b) { return a.size() > b.size(); });
        // The unit stands in a lookahead, so only the number word is consumed. The letter check
        // after the unit keeps «ΔΥΟ ΚΑΦΕΔΕΣ» out: its Κ is a unit word, but a letter follows.
        return re(QStringLiteral("(?<![A-ZΑ-Ω])(") + alternatives.join(u'|') + QStringLiteral(")(?=\\s+(?:")
                  + qtyUnits() + QStringLiteral(")(?![A-ZΑ-Ω]))"));
    }();
    return expression;
}

const QRegularExpression &_packInName()
{
    // The middle alternative takes «KIB 12» as a pack when a number with exactly two decimals
    // follows, as in «KIB 12 3,50»; the lookahead leaves 3,50 in the text.
    static const QRegularExpression expression =
        re(QStringLiteral("\\(?\\s*(?:KIB|ΚΙΒ)\\s*\\d+\\s*(?:TMX|ΤΜΧ|TEM|ΤΕΜ|ΦIAΛ|ΦΙΑΛ|BOTTLE|PCS)[\\w]*\\s*\\)?"
                          "|(?:KIB|ΚΙΒ)\\.?\\s*\\d{1,3}(?=\\s+\\d{1,4}[.,]\\d{2}(?!\\d))"
                          "|\\b\\d+[XΧ]\\d+[.,]?\\d*\\s*(?:KG|LT?|CL|ML|GR?)\\b"));
    return expression;
}

const QRegularExpression &_qParen()
{
    static const QRegularExpression expression = re(QStringLiteral("^\\s*\\((\\d{1,4})\\)"));
    return expression;
}

const QRegularExpression &_qNumUnit()
{
    // The lookbehind stops a match from beginning inside a number: «123456 KIB» has one digit too
    // many and gives nothing, rather than 23456.
    static const QRegularExpression expression = re(QStringLiteral("(?<![\\w.,])(\\d{1,5}(?:[.,]\\d{1,3})?)\\s*(")
                                                    + qtyUnits() + QStringLiteral(")\\.?(?![A-ZΑ-Ω])"));
    return expression;
}

const QRegularExpression &_qUnitNum()
{
    // After the number neither a digit nor a separator may follow, or backtracking would shorten
    // it: «KIB 12 ML» fails notASize at 12 and must not succeed with 1.
    static const QRegularExpression expression = re(
        QStringLiteral("(?<![A-ZΑ-Ω])(") + qtyUnits()
        + QStringLiteral(")\\.?\\s*[:=|]?\\s*(\\d{1,4}(?:[.,]\\d{1,3})?)(?![\\d.,])") + QString::fromUtf16(notASize));
    return expression;
}

const QRegularExpression &_qXBox()
{
    // «2X6» gives 2 and 6 as separate captures, while «6X70CL» is refused because 70 is followed
    // by a size word.
    static const QRegularExpression expression =
        re(QStringLiteral("(?<![\\w.,])(\\d{1,4})\\s*X\\s*(\\d{1,3})(?![\\d.,])") + QString::fromUtf16(notASize));
    return expression;
}

const QRegularExpression &_qX()
{
    // A following Latin letter rules the match out, so «3XL» is not read as three.
    static const QRegularExpression expression = re(QStringLiteral("(?<![\\w.,])(\\d{1,4})\\s*X(?![A-Z])"));
    return expression;
}

const QRegularExpression &_qXn()
{
    static const QRegularExpression expression =
        re(QStringLiteral("(?<![A-ZΑ-Ω])X\\s*(\\d{1,5})(?![\\d.,])") + QString::fromUtf16(notASize));
    return expression;
}

const QRegularExpression &_qBoxWord()
{
    static const QRegularExpression expression = re(QStringLiteral("(?<![A-ZΑ-Ω])(?:KIBΩT|KIB|KIBOT|CASES?|CTN)"));
    return expression;
}

const QRegularExpression &_splitParts()
{
    static const QRegularExpression expression = re(QStringLiteral("[\\s|;\\t]+"));
    return expression;
}

const QRegularExpression &_qtyOnly()
{
    static const QRegularExpression expression = re(QStringLiteral("^\\s*\\(?\\d{1,4}(?:[.,]\\d{1,2})?\\)?\\s*(?:")
                                                    + qtyUnits() + QStringLiteral(")?\\.?\\s*$"));
    return expression;
}

const QRegularExpression &_boxFull()
{
    static const QRegularExpression expression = reFull(QStringLiteral("(?:") + boxUnits() + QStringLiteral(")\\.?"));
    return expression;
}

const QRegularExpression &_int4()
{
    static const QRegularExpression expression = reFull(QStringLiteral("\\d{1,4}"));
    return expression;
}

const QRegularExpression &_dec4()
{
    static const QRegularExpression expression = reFull(QStringLiteral("\\d{1,4}[.,]\\d{1,3}"));
    return expression;
}

const QRegularExpression &_qtyToken()
{
    static const QRegularExpression expression =
        reFull(QStringLiteral("\\(?\\d+(?:[.,]\\d+)?\\)?(?:") + qtyUnits() + QStringLiteral(")?|") + qtyUnits()
               + QStringLiteral("|X\\d*"));
    return expression;
}

namespace {

// What a quantity word can start with, as written or as lat makes it: a
// bracket or digit of a number, the "X" of a multiplier, or the first letter
// of a unit.
bool canStartQuantity(QChar first)
{
    // By UTF-16 unit, as it is asked for nearly every word of a catalog.
    static const std::bitset<0x10000> starts = [] {
        std::bitset<0x10000> latin;
        latin.set(u'(').set(u'X');
        for (const QString *units : {&boxUnits(), &pieceUnits()}) {
            for (const QString &unit : units->split(u'|'))
                latin.set(unit.front().unicode());
        }
        std::bitset<0x10000> built = latin;
        // Κ turns into K, which begins KIB, so Κ is admitted too. Only capitals are added, which
        // means words must arrive in upper case.
        for (char16_t greek = u'Α'; greek <= u'Ω'; ++greek) {
            if (latin.test(lat(QStringView(&greek, 1)).front().unicode()))
                built.set(greek);
        }
        for (char16_t digit = u'0'; digit <= u'9'; ++digit)
            built.set(digit);
        return built;
    }();
    return starts.test(first.unicode());
}

// The units as words ("CARTONS?" as both forms), so that a word led by a
// letter, which can only be a unit or a multiplier, is looked up, not matched.
const QSet<QString> &unitWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> built;
        for (const QString *units : {&boxUnits(), &pieceUnits()}) {
            for (const QString &unit : units->split(u'|')) {
                if (unit.endsWith(u'?')) {
                    built.insert(unit.chopped(2));
                    built.insert(unit.chopped(1));
                } else {
                    built.insert(unit);
                }
            }
        }
        return built;
    }();
    return words;
}

// Expects a text that is not empty. A bare X passes, because all_of over nothing is true, which
// agrees with the X alternative in _qtyToken.
bool isMultiplier(QStringView latin)
{
    return latin.front() == u'X'
           && std::all_of(latin.begin() + 1, latin.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

bool isQuantityWord(const QString &word)
{
    // Most words of a product name are turned down by their first letter alone.
    if (word.isEmpty() || !canStartQuantity(word.front()))
        return false;
    thread_local QString latin;
    latInto(latin, word);
    // Words led by a letter are settled by lookup; those led by a bracket or digit, such as «(2)»
    // or «6KIB», need the expression.
    if (latin.front() != u'(' && (latin.front() < u'0' || latin.front() > u'9'))
        return unitWords().contains(latin) || isMultiplier(latin);
    return _qtyToken().match(latin).hasMatch();
}

bool isDigitsMl(QStringView word)
{
    // More than two characters means at least one digit before ML, so «ML» alone is refused while
    // «700ML» passes.
    return word.size() > 2 && word.endsWith(u"ML")
           && std::all_of(word.begin(), word.end() - 2, [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace engine
