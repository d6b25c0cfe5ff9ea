#include "engine/canon_p.h"

#include "engine/expressions.h"
#include "engine/strict_number.h"
#include "engine/text_keys.h"
#include "engine/white_space.h"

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

QString sizeInMillilitres(const QRegularExpressionMatch &m)
{
    const QString amountText = m.capturedLength(1) > 0 ? QStringLiteral("0.") + m.captured(2) : m.captured(3);
    double amount = parseStrictNumber(amountText).value_or(0);
    const QString unit = m.captured(4);
    if (unit == u"CL")
        amount *= 10;
    else if (unit != u"ML")
        amount *= 1000;
    return u' ' + QString::number(pyRound(amount)) + QStringLiteral("ML ");
}

// Whether a digit stands right before a size unit's first letter, or one
// white-space character before it: without that the size expression cannot match.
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

QString replaceSizes(const QString &text)
{
    static const QRegularExpression size =
        re(QStringLiteral("\\b(?:(0) (\\d{1,3})|(\\d{1,4}))\\s?(ML|CL|LTR|LT|L|ΛΙΤ|ΛΤ)\\b"));
    if (!mayHoldSize(text))
        return text;
    QString result;
    qsizetype done = 0;
    for (auto it = size.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        result += QStringView(text).sliced(done, m.capturedStart() - done);
        result += sizeInMillilitres(m);
        done = m.capturedEnd();
    }
    result += QStringView(text).sliced(done);
    return result;
}

// «24ΚΟΥΤΙΑ» is two words: a number and what it counts.
void appendSplitNumber(QStringList &out, const QString &word)
{
    static const QRegularExpression numWord = compileDirect(QStringLiteral("^(\\d+)([A-ZΑ-Ω]{4,})$"));
    // Only a word that starts with a digit and holds four letters more can be one.
    if (word.size() < 5 || word.front() < u'0' || word.front() > u'9') {
        out.append(word);
        return;
    }
    const auto m = numWord.match(word);
    if (m.hasMatch()) {
        out.append(m.captured(1));
        out.append(m.captured(2));
    } else {
        out.append(word);
    }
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
    if (word.size() <= 4 || !isAsciiAlpha(word))
        return word;
    if (word.endsWith(QStringLiteral("IES")))
        return word.chopped(3) + u'Y';
    if (word.endsWith(u'S') && !word.endsWith(QStringLiteral("SS")))
        return word.chopped(1);
    return word;
}

QString canon(QStringView value)
{
    return canonOfOneScript(oneScript(value));
}

QString canonOfOneScript(QStringView value)
{
    QStringList split;
    for (const QString &word : words(replaceSizes(value.toString())))
        appendSplitNumber(split, word);
    const auto &table = synonyms();
    for (QString &word : split)
        word = _stem(table.value(word, word));
    return split.join(u' ');
}

}  // namespace engine
