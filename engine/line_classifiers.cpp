/*
 * Tells kinds of lines apart by regular expressions and word tables: items, addresses, totals,
 * table headers and openings of blocks outside the order. looksLikeItem applies its exclusions
 * first and only then asks for a quantity. For tables, _tableHeader finds the column positions and
 * _tableQty reads a row by them; both cut the line with _cells, so the positions agree.
 */
#include "engine/line_classifiers_p.h"

#include "engine/expressions.h"
#include "engine/line_words_p.h"
#include "engine/order_number_p.h"
#include "engine/strict_number.h"
#include "engine/text_keys.h"
#include "engine/white_space.h"

#include <QSet>

namespace engine {

namespace {

bool containsAny(const QStringList &words, const QSet<QString> &table)
{
    for (const QString &word : words) {
        if (table.contains(word))
            return true;
    }
    return false;
}

bool hasAsciiDigit(QStringView text)
{
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            return true;
    }
    return false;
}

// Each place name as a whole-word pattern of the norm form: " ΘΕΣ ΝΙΚΗ ".
const QStringList &paddedPlaceNames()
{
    static const QStringList names = [] {
        QStringList built;
        for (const QString &place : placeNames())
            built.append(u' ' + norm(place) + u' ');
        return built;
    }();
    return names;
}

bool isZero(const QString &quantity)
{
    return parseDecimal(quantity) == 0.0;
}

}  // namespace

const QRegularExpression &_phone()
{
    // The look-arounds refuse a match inside a longer run of digits, so eleven digits in a row are
    // no phone number.
    static const QRegularExpression expression =
        re(QStringLiteral("(?<!\\d)(?:2\\d{2}\\s?\\d{7}|69\\d{8}|69\\d\\s\\d{3}\\s?\\d{4})(?!\\d)"));
    return expression;
}

const QRegularExpression &_postalComma()
{
    // Five digits starting with 1 to 8 count only next to a comma: «, 104 31» and «10431,» match,
    // a bare «10431» does not.
    static const QRegularExpression expression =
        compileDirect(QStringLiteral("(?:,\\s*)[1-8]\\d{2}\\s?\\d{2}(?!\\d)|(?<!\\d)[1-8]\\d{2}\\s?\\d{2}\\s*,"));
    return expression;
}

const QRegularExpression &_addrWords()
{
    // The keyword must open the line or follow a blank, comma or bracket, so ROAD is not found
    // inside BROAD.
    static const QRegularExpression expression = compileDirect(
        QStringLiteral("(?:^|[\\s,(])(?:Δ/ΝΣΗ|Δ\\.ΝΣΗ|ΟΔ\\.|ΠΛ\\.|ΠΛΑΤΕΙΑ|ΓΩΝΙΑ|ΕΔΡΑ\\s*:|ΥΠΟΚ/ΜΑ|ΥΠΟΚΑΤΑΣΤΗΜΑ|ΒΙ\\.?ΠΕ"
                       "|ΒΙΟΜΗΧΑΝΙΚΗ ΠΕΡΙΟΧΗ|ΧΛΜ|STR\\.|ROAD|SQUARE|STRASSE)"));
    return expression;
}

const QRegularExpression &_ordinalStreet()
{
    // The Η after the number is required: «25ΗΣ ΜΑΡΤΙΟΥ» matches, the date «25 ΜΑΡΤΙΟΥ» does not.
    static const QRegularExpression expression = compileDirect(QStringLiteral(
        "\\d{1,2}\\s?Η[ΣΣ]?\\s+(?:ΜΑΡΤΙΟΥ|ΟΚΤΩΒΡΙΟΥ|ΜΑΙΟΥ|ΙΟΥΝΙΟΥ|ΙΟΥΛΙΟΥ|ΑΥΓΟΥΣΤΟΥ|ΝΟΕΜΒΡΙΟΥ|ΣΕΠΤΕΜΒΡΙΟΥ"
        "|ΔΕΚΕΜΒΡΙΟΥ|ΙΑΝΟΥΑΡΙΟΥ|ΦΕΒΡΟΥΑΡΙΟΥ|ΑΠΡΙΛΙΟΥ)"));
    return expression;
}

const QRegularExpression &_totalLine()
{
    static const QRegularExpression expression = compileDirect(
        QStringLiteral("^(ΣΥΝΟΛ\\p{L}*|ΣΥΝ\\.|ΓΕΝΙΚΟ ΣΥΝΟΛ\\p{L}*|ΜΕΡΙΚΟ ΣΥΝΟΛ\\p{L}*|ΤΕΛΙΚΟ ΣΥΝΟΛ\\p{L}*|TOTALS?"
                       "|SUB ?-?TOTALS?|GRAND TOTALS?)(?![\\p{L}\\p{N}])"));
    return expression;
}

bool looksLikeItem(QStringView line)
{
    static const QRegularExpression letter = compileDirect(QStringLiteral("\\p{L}"));
    const QString text = trimmed(line);
    if (norm(text).size() <= 3 || isQtyOnly(text) || !letter.match(text).hasMatch() || isTotalLine(text))
        return false;
    // Accented contact words are not recognised here, unlike in the matcher.
    if (containsContactWord(text.toUpper()) || _phone().match(text).hasMatch() || isAddress(text)
        || isOrderNumberLine(text))
        return false;
    // With a unit the length does not matter; without one the line may have at most six words, so
    // a longer sentence that merely holds a number is no item.
    const QtyUnit quantity = qtyUnit(text);
    return !quantity.qty.isEmpty() && (!quantity.unit.isEmpty() || words(text).size() < 7);
}

bool isAddress(QStringView line)
{
    const QString upper = plainUpper(line);
    if (_postalComma().match(upper).hasMatch() || _addrWords().match(upper).hasMatch()
        || _ordinalStreet().match(upper).hasMatch())
        return true;
    // From here on only a place name is left as evidence, and it counts only in a line that also
    // has a digit.
    if (!hasAsciiDigit(upper))
        return false;
    // The added blanks let a name match at either end of the line, yet only as whole words.
    const QString padded = u' ' + norm(upper) + u' ';
    for (const QString &place : paddedPlaceNames()) {
        if (padded.contains(place))
            return true;
    }
    return false;
}

bool isTotalLine(QStringView line)
{
    static const QRegularExpression leadingNonLetters = compileDirect(QStringLiteral("^[^\\p{L}]+"));
    static const QRegularExpression letterRun = compileDirect(QStringLiteral("\\p{L}+"));
    // «25 ΣΥΝΟΛΟ: 12» becomes «ΣΥΝΟΛΟ: 12»; the keyword matches and no letters follow, so it is a
    // total. One later word outside totalLineWords, such as a product's, makes it none.
    const QString upper = plainUpper(line).remove(leadingNonLetters);
    const QRegularExpressionMatch keyword = _totalLine().match(upper);
    if (!keyword.hasMatch())
        return false;
    for (auto it = letterRun.globalMatch(upper, keyword.capturedEnd()); it.hasNext();) {
        if (!totalLineWords().contains(it.next().captured()))
            return false;
    }
    return true;
}

bool _isHeader(QStringView line)
{
    QSet<QString> found;
    for (const QString &word : words(norm(line))) {
        if (headerWords().contains(word)) {
            found.insert(word);
            if (found.size() >= 2)
                return true;
        }
    }
    return false;
}

std::optional<TableHeader> _tableHeader(QStringView line)
{
    if (!line.contains(u'|') || !_isHeader(line))
        return std::nullopt;
    const QStringList cells = _cells(line);
    std::optional<qsizetype> qtyColumn;
    std::optional<qsizetype> unitColumn;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const QStringList cellWords = words(norm(cells[i]));
        // The first fitting cell wins for each column, and a cell that fits both is the quantity
        // while that is still open. Positions count from 0 and include the empty cell before a
        // leading "|".
        if (!qtyColumn && containsAny(cellWords, quantityColumnWords()))
            qtyColumn = i;
        else if (!unitColumn && containsAny(cellWords, unitColumnWords()))
            unitColumn = i;
    }
    if (!qtyColumn)
        return std::nullopt;
    return TableHeader{*qtyColumn, unitColumn};
}

QStringList _cells(QStringView line)
{
    QStringList cells;
    for (const QStringView cell : line.split(u'|'))
        cells.append(trimmed(cell));
    return cells;
}

std::optional<QtyUnit> _tableQty(QStringView line, const TableHeader &header)
{
    const QStringList cells = _cells(line);
    if (header.qtyColumn >= cells.size())
        return std::nullopt;
    const QString qty = qtyUnit(cells[header.qtyColumn]).qty;
    if (qty.isEmpty() || isZero(qty))
        return std::nullopt;
    QString unit;
    // A unit cell may hold the unit word alone, so a 1 is put before it to give qtyUnit a quantity
    // to read; only the unit is kept.
    if (header.unitColumn && *header.unitColumn < cells.size())
        unit = qtyUnit(QStringLiteral("1 ") + cells[*header.unitColumn]).unit;
    return QtyUnit{qty, unit};
}

bool _startsNotOrder(QStringView line)
{
    const QString key = norm(line);
    for (const QString &phrase : notOrderPhrases()) {
        if (key.contains(phrase))
            return true;
    }
    // Past the phrases, only a line with cell separators can qualify, and it needs a stock word
    // and an item-column word together.
    if (!line.contains(u'\t') && !line.contains(u'|'))
        return false;
    const QStringList keyWords = words(key);
    return containsAny(keyWords, stockWords()) && containsAny(keyWords, itemColumnWords());
}

}  // namespace engine
