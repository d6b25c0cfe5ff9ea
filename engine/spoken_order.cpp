/*
 * Turns a dictated phrase into order lines or into a change to the lines already there.
 * parseSpoken looks in turn for a customer, a delete command, a closing phrase and a correction,
 * and reads items only when none of these fits. Items come from spokenTokens, which has
 * numbersToDigits turn number words into digits, and from _items, which groups the tokens into
 * quantity, unit and words. applyVoice then carries out the resulting VoiceUpdate on a copy of the
 * lines.
 */
#include "engine/spoken_order.h"

#include "engine/expressions.h"
#include "engine/invisible_characters_p.h"
#include "engine/spoken_order_words_p.h"
#include "engine/text_keys.h"
#include "engine/white_space.h"

#include <QRegularExpression>
#include <algorithm>

namespace engine {

namespace {

enum class UnitKind { none, box, piece };

UnitKind unitKindOf(const QString &key)
{
    if (spokenBoxWords().contains(key))
        return UnitKind::box;
    if (spokenPieceWords().contains(key))
        return UnitKind::piece;
    return UnitKind::none;
}

// These spellings are the ones quantityFirst in applyVoice looks for, so both have to change
// together. none also gives pieces, so callers check for it first.
QString unitWord(UnitKind kind)
{
    return kind == UnitKind::box ? QStringLiteral("κιβώτια") : QStringLiteral("τεμάχια");
}

bool isNumberToken(const QString &token)
{
    static const QRegularExpression number = reFull(QStringLiteral(R"(\d+(?:[.,]\d+)?)"));
    return number.match(token).hasMatch();
}

bool isMark(const QString &token)
{
    return token == u"," || token == u"." || token == u";";
}

// The order line being put together from the tokens.
struct _item {
    QString qty;
    UnitKind unit = UnitKind::none;
    QStringList words;
    bool qtyFirst = false;  // the quantity came before any word of the line

    // Quantity and unit go first however the item was said: «ούζο τρία κιβώτια» becomes «3 κιβώτια
    // ούζο».
    QString line() const
    {
        QStringList parts;
        if (!qty.isEmpty())
            parts << qty;
        if (unit != UnitKind::none)
            parts << unitWord(unit);
        parts << words;
        return parts.join(u' ');
    }
};

QStringList spokenTokens(QStringView phrase)
{
    // The number alternative stands first, so «2,5» stays one token instead of splitting at the
    // comma, and «330ml» gives 330 and ml.
    static const QRegularExpression token = re(QStringLiteral(R"(\d+(?:[.,]\d+)?|[^\s,.;!?]+|[,.;])"));
    // Before the number words are read, or "εκατό" would become 100.
    QString text = phrase.toString();
    text.replace(QStringLiteral("τοις εκατό"), QStringLiteral("%"))
        .replace(QStringLiteral("Τοις εκατό"), QStringLiteral("%"));
    QStringList tokens;
    for (const QRegularExpressionMatch &match : token.globalMatch(numbersToDigits(text)))
        tokens << match.captured();
    return tokens;
}

// A quantity said before the item stays with the words after it until the next
// quantity or separator; one said after the item closes it at the next word.
QStringList _items(const QStringList &tokens)
{
    QStringList lines;
    _item current;
    const auto endLine = [&] {
        lines << current.line();
        current = {};
    };
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString &token = tokens[i];
        const QString key = plainUpper(token);
        const QString next = i + 1 < tokens.size() ? tokens[i + 1] : QString();
        const QString nextKey = plainUpper(next);
        const bool hasQty = !current.qty.isEmpty();
        const bool hasWords = !current.words.isEmpty();
        if (spokenSeparators().contains(key)) {
            if (!hasWords)
                continue;
            // With a quantity already set the separator ends the line; without one it does so only
            // before a number or fraction, as in «ούζο και 3 ρούμι».
            if (hasQty || isNumberToken(next) || spokenFractions().contains(nextKey))
                endLine();
            else if (key == u"ΚΑΙ" || key == u"ΚΙ")
                current.words << token;  // «ρούμι και κόλα» is one name
        } else if (isNumberToken(token)) {
            // A number before a measure word is a size and joins the name, not the quantity. The
            // extra ++i skips the measure word, which has been used up.
            if (const auto measure = spokenMeasures().constFind(nextKey); measure != spokenMeasures().cend()) {
                if (hasQty && hasWords && !current.qtyFirst)
                    endLine();
                current.words << token + *measure;
                ++i;
                continue;
            }
            if (hasQty && hasWords)
                endLine();
            // Asks current again rather than hasQty, which is out of date once endLine has run. A
            // second number directly after the quantity goes to the name: in «2 12 ούζο» the
            // quantity stays 2.
            if (current.qty.isEmpty()) {
                current.qty = token;
                current.qtyFirst = current.words.isEmpty();
            } else {
                current.words << token;
            }
        } else if (const UnitKind unit = unitKindOf(key); unit != UnitKind::none) {
            // A unit without a number counts as one. Once a quantity and unit are both set, a
            // further unit word is dropped.
            if (!hasQty) {
                current.qty = QStringLiteral("1");
                current.unit = unit;
                current.qtyFirst = !hasWords;
            } else if (current.unit == UnitKind::none) {
                current.unit = unit;
            }
        } else if (!spokenFillers().contains(key)) {
            if (hasQty && hasWords && !current.qtyFirst)
                endLine();
            current.words << token;
        }
    }
    // A quantity without any words makes no line. correction relies on this: for «όχι, τρία» it
    // gets an empty list and then reads the quantity itself.
    if (!current.words.isEmpty())
        endLine();
    return lines;
}

// «όχι, τρία κιβώτια ούζο» replaces the last line, «όχι, τρία» changes its
// quantity, «όχι» alone takes it back.
VoiceUpdate correction(const QStringList &tokens)
{
    const auto said = std::find_if(tokens.cbegin(), tokens.cend(), [](const QString &token) {
        return !isMark(token) && !spokenCorrectionWords().contains(plainUpper(token));
    });
    const QStringList rest(said, tokens.cend());
    if (QStringList lines = _items(rest); !lines.isEmpty())
        return {.lines = std::move(lines), .replaceLast = true};
    std::optional<QString> qty;
    std::optional<QString> unit;
    for (const QString &token : rest) {
        if (!qty && isNumberToken(token))
            qty = token;
        if (const UnitKind kind = unitKindOf(plainUpper(token)); kind != UnitKind::none)
            unit = unitWord(kind);
    }
    if (!qty)
        return {.undoLast = true};
    return {.qty = qty, .unit = unit};
}

// The value of a pending number followed by another number word when the two
// make one number («εκατόν είκοσι», «δύο χίλια»); none when they are two numbers.
std::optional<int> joined(int pending, int value)
{
    // Number words join step by step: 2, 1000, 300, 20 and 5 grow into 2000, 2300, 2320 and 2325.
    // 2 and 3 fit no case and stay two numbers, as do 10 and 5, since tens join from 20 upwards.
    if (pending <= 999 && value == 1000)
        return pending * 1000;
    if (pending >= 1000 && pending % 1000 == 0 && value <= 999)
        return pending + value;
    if (pending >= 100 && pending % 100 == 0 && value <= 99)
        return pending + value;
    if (pending >= 20 && pending % 10 == 0 && value >= 1 && value <= 9)
        return pending + value;
    return std::nullopt;
}

}  // namespace

QString numbersToDigits(QStringView text)
{
    QStringList output;
    std::optional<int> pending;
    const auto flush = [&] {
        if (pending)
            output << QString::number(*pending);
        pending.reset();
    };
    for (const QString &word : words(text)) {
        const QString key = plainUpper(word);
        const auto number = spokenNumbers().constFind(key);
        if (number == spokenNumbers().cend()) {
            // A word that is no number ends the pending one, which has to be written first to keep
            // the order of the phrase.
            flush();
            output << spokenFractions().value(key, word);
            continue;
        }
        if (const auto value = pending ? joined(*pending, *number) : std::nullopt) {
            pending = value;
            continue;
        }
        flush();
        pending = *number;
    }
    flush();
    return output.join(u' ');
}

VoiceUpdate parseSpoken(QStringView phrase)
{
    const QString text = trimmed(withoutInvisible(phrase.toString()));
    if (text.isEmpty())
        return {};
    static const QRegularExpression customer =
        re(QStringLiteral(R"(^(?:για\s+(?:τον|την|το)\s+)?πελάτη[ςσ]?\s*:?\s+(.+)$)"), true);
    // Decided before numbersToDigits runs, so number words inside a customer's name stay words.
    if (const QRegularExpressionMatch match = customer.match(text); match.hasMatch())
        return {.customer = trimmed(match.captured(1))};

    const QStringList tokens = spokenTokens(text);
    QStringList keys;
    for (const QString &token : tokens)
        if (!isMark(token))
            keys << plainUpper(token);
    if (keys.isEmpty())
        return {};

    // Commands never search the lines: «βγάλε το ούζο» takes back the last line.
    if (spokenDeleteWords().contains(keys.first()) || (keys.size() >= 3 && keys[0] == u"ΑΠΟ" && keys[2] == u"ΑΡΧΗ")) {
        const bool all =
            std::any_of(keys.cbegin(), keys.cend(), [](const QString &key) { return spokenAllWords().contains(key); });
        return all ? VoiceUpdate{.clearAll = true} : VoiceUpdate{.undoLast = true};
    }

    QStringList spoken = keys;
    spoken.removeIf([](const QString &key) { return spokenFillers().contains(key); });
    // all_of is true for an empty list, so without the first test a phrase of fillers alone would
    // count as done.
    if (!spoken.isEmpty() && std::all_of(spoken.cbegin(), spoken.cend(), [](const QString &key) {
            return spokenDoneWords().contains(key);
        }))
        return {.done = true};

    if (spokenCorrectionWords().contains(keys.first()))
        return correction(tokens);
    return {.lines = _items(tokens)};
}

QStringList applyVoice(const QStringList &lines, const VoiceUpdate &update)
{
    if (update.clearAll)
        return {};
    QStringList result = lines;
    if (update.undoLast && !result.isEmpty())
        result.removeLast();
    if (update.qty && !result.isEmpty()) {
        static const QRegularExpression quantityFirst =
            re(QStringLiteral(R"(^(\d+(?:[.,]\d+)?)\s+(κιβώτια|τεμάχια)?\s*(.*)$)"));
        // The old quantity is cut off and its unit kept unless a new one was said: 3 turns «2
        // κιβώτια ούζο» into «3 κιβώτια ούζο». A line without a quantity does not match and is
        // kept whole, giving «3 ούζο» from «ούζο».
        const QString old = result.takeLast();
        const QRegularExpressionMatch match = quantityFirst.match(old);
        QStringList parts{*update.qty};
        if (const QString unit = update.unit.value_or(match.captured(2)); !unit.isEmpty())
            parts << unit;
        parts << (match.hasMatch() ? match.captured(3) : old);
        result << trimmed(parts.join(u' '));
    }
    // Taking the last line away before appending puts the new lines in its place; with no lines
    // yet they are simply added.
    if (update.replaceLast && !result.isEmpty())
        result.removeLast();
    result << update.lines;
    return result;
}

}  // namespace engine
