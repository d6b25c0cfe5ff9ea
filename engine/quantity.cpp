#include "engine/quantity.h"

#include "engine/pack_and_size_p.h"
#include "engine/quantity_expressions_p.h"
#include "engine/quantity_format.h"
#include "engine/quantity_format_p.h"
#include "engine/quantity_reading_p.h"
#include "engine/row.h"
#include "engine/strict_number.h"
#include "engine/text_keys.h"
#include "engine/white_space.h"

#include <QStringList>
#include <QVarLengthArray>
#include <algorithm>
#include <optional>

namespace engine {

namespace {

// A unit written as one letter before a number («Φ 2», «K 3») is too often part
// of a name to be trusted.
bool isSingleLetterUnit(const QString &unit)
{
    return unit == u"K" || unit == u"B" || unit == u"Φ";
}

QuantityReading found(const QRegularExpressionMatch &match, int number, QString unit)
{
    QuantityReading reading;
    reading.quantity = {fmtNum(match.captured(number)), std::move(unit)};
    reading.numberStart = match.capturedStart(number);
    reading.numberEnd = match.capturedEnd(number);
    reading.start = match.capturedStart();
    reading.end = match.capturedEnd();
    return reading;
}

std::optional<QuantityReading> writtenQuantity(const QString &work)
{
    if (const auto m = _qParen().match(work); m.hasMatch())
        return found(m, 1, {});
    if (const auto m = _qNumUnit().match(work); m.hasMatch())
        return found(m, 1, _unitOf(m.captured(2)));
    if (const auto m = _qUnitNum().match(work); m.hasMatch() && !isSingleLetterUnit(m.captured(1)))
        return found(m, 2, _unitOf(m.captured(1)));
    // «2x6» is two boxes of six.
    if (const auto m = _qXBox().match(work); m.hasMatch())
        return found(m, 1, unitBoxes);
    if (const auto m = _qX().match(work); m.hasMatch())
        return found(m, 1, {});
    if (const auto m = _qXn().match(work); m.hasMatch())
        return found(m, 1, {});
    return std::nullopt;
}

// The first whole number standing loose in the line, else the first decimal.
QuantityReading looseQuantity(const QString &work)
{
    QuantityReading reading;
    reading.quantity.unit = _qBoxWord().match(work).hasMatch() ? unitBoxes : QString();
    std::optional<LooseNumber> chosen;
    for (const LooseNumber &number : looseNumbers(work)) {
        if (number.whole) {
            chosen = number;
            break;
        }
        if (!chosen)
            chosen = number;
    }
    if (chosen) {
        reading.quantity.qty = fmtNum(QStringView(work).sliced(chosen->start, chosen->end - chosen->start));
        reading.numberStart = reading.start = chosen->start;
        reading.numberEnd = reading.end = chosen->end;
    }
    return reading;
}

bool isQtyOnlyQline(const QString &qlined)
{
    return _qtyOnly().match(qlined).hasMatch();
}

QuantityReading firstQuantity(const QString &work)
{
    if (std::optional<QuantityReading> written = writtenQuantity(work))
        return *written;
    return looseQuantity(work);
}

struct Span {
    qsizetype start;
    qsizetype end;
};

// The word that ends where blanks (and a dot after the word) end, going back
// from the position; the word that starts where blanks end, going on.
Span wordBefore(const QString &text, qsizetype at)
{
    while (at > 0 && (isSpaceUnit(text[at - 1]) || text[at - 1] == u'.'))
        --at;
    qsizetype start = at;
    while (start > 0 && !isSpaceUnit(text[start - 1]) && text[start - 1] != u'|' && text[start - 1] != u';')
        --start;
    return {start, at};
}

Span wordAfter(const QString &text, qsizetype at)
{
    while (at < text.size() && isSpaceUnit(text[at]))
        ++at;
    qsizetype end = at;
    while (end < text.size() && !isSpaceUnit(text[end]) && text[end] != u'|' && text[end] != u';')
        ++end;
    return {at, end};
}

// The leading letters of a word («KOYTI» of «KOYTI5KIB»), the trailing ones
// going back («KOYTI» of «330KOYTI»).
Span leadingLetters(const QString &text, Span word)
{
    qsizetype end = word.start;
    while (end < word.end && isCapital(text[end]))
        ++end;
    return {word.start, end};
}

Span trailingLetters(const QString &text, Span word)
{
    qsizetype start = word.end;
    while (start > word.start && isCapital(text[start - 1]))
        --start;
    return {start, word.end};
}

bool isPackWord(const QString &text, Span letters)
{
    return letters.end > letters.start
           && packOfWord(QStringView(text).sliced(letters.start, letters.end - letters.start)) != Pack::none;
}

// A volume with its unit («330ML», «0,5L») or a container size («330»).
bool isSize(const QString &text, Span word)
{
    const QStringView view = QStringView(text).sliced(word.start, word.end - word.start);
    if (!volumesIn(view).isEmpty())
        return true;
    const std::optional<double> number = parseDecimal(view);
    return number && isContainerSize(*number);
}

// A container size with a pack word beside it, either side, that is the
// pack's: the quantity names no unit of its own, or names that word.
std::optional<Span> containerBesidePack(const QString &text, const QuantityReading &reading, double number)
{
    if (!isContainerSize(number))
        return std::nullopt;
    const bool unitless = reading.start == reading.numberStart && reading.end == reading.numberEnd;
    const auto ownsUnit = [&](Span letters) {
        return unitless || (letters.start >= reading.start && letters.end <= reading.end);
    };
    const Span after = leadingLetters(text, wordAfter(text, reading.numberEnd));
    if (isPackWord(text, after) && ownsUnit(after))
        return Span{reading.numberStart, after.end};
    const Span before = trailingLetters(text, wordBefore(text, reading.numberStart));
    if (isPackWord(text, before) && ownsUnit(before))
        return Span{before.start, reading.numberEnd};
    return std::nullopt;
}

// The unit word before the quantity's number when it is a pack word that
// follows a size («330ML ΚΟΥΤΙ | 12»): the can of that size, not a box.
std::optional<Span> packAfterSize(const QString &text, const QuantityReading &reading)
{
    if (reading.start == reading.numberStart)
        return std::nullopt;
    const Span unit = leadingLetters(text, wordAfter(text, reading.start));
    if (isPackWord(text, unit) && isSize(text, wordBefore(text, unit.start)))
        return unit;
    return std::nullopt;
}

// What to take out of the text when the reading is a size rather than the
// quantity: a container size with its pack word, a pack word after a size,
// or one of the item's volumes that does not open the line.
std::optional<Span> sizeSpan(const QString &text, const QuantityReading &reading, const QList<double> &volumes)
{
    const std::optional<double> number =
        parseDecimal(QStringView(text).sliced(reading.numberStart, reading.numberEnd - reading.numberStart));
    if (!number)
        return std::nullopt;
    if (const std::optional<Span> container = containerBesidePack(text, reading, *number))
        return container;
    if (const std::optional<Span> pack = packAfterSize(text, reading))
        return pack;
    if (!opensLine(reading.work, reading.numberStart) && namesAnyVolume(*number, volumes))
        return Span{reading.numberStart, reading.numberEnd};
    return std::nullopt;
}

QString withoutSpan(QString text, const Span &span)
{
    return text.replace(span.start, span.end - span.start, QString(span.end - span.start, u' '));
}

std::optional<double> numberOf(const QuantityReading &reading)
{
    return parseDecimal(QStringView(reading.rest).sliced(reading.numberStart, reading.numberEnd - reading.numberStart));
}

// One and two are litre sizes as well as counts: «1 κουτί ΑΛΦΑ 330» is one
// box of the 330 can. Where the number they would give way to is a bare size
// itself, they are the count.
bool countsBesideSize(const QuantityReading &reading, const QuantityReading &next, const QList<double> &volumes)
{
    const std::optional<double> number = numberOf(reading);
    if (!number || (*number != 1 && *number != 2))
        return false;
    const bool bare = next.start == next.numberStart && next.end == next.numberEnd;
    const std::optional<double> size = numberOf(next);
    return bare && size && (isContainerSize(*size) || namesAnyVolume(*size, volumes));
}

// Each size taken for the quantity gives way to the next quantity of the line
// read without it, as long as there is one.
QuantityReading givingWay(QuantityReading reading, const QList<double> &volumes)
{
    QString text = reading.rest;
    while (reading.hasNumber()) {
        const std::optional<Span> size = sizeSpan(text, reading, volumes);
        if (!size)
            break;
        text = withoutSpan(std::move(text), *size);
        QuantityReading next = firstQuantity(text);
        if (next.quantity.qty.isEmpty())
            break;
        next.rest = text;
        if (countsBesideSize(reading, next, volumes))
            break;
        next.work = std::move(reading.work);
        next.qtyOnly = reading.qtyOnly;
        reading = std::move(next);
    }
    return reading;
}

}  // namespace

bool opensLine(QStringView work, qsizetype at)
{
    return std::none_of(work.begin(), work.begin() + at, [](QChar c) { return c.isLetterOrNumber(); });
}

QList<LooseNumber> looseNumbers(const QString &work)
{
    // The parts between runs of white space, "|" and ";".
    QVarLengthArray<Span, 16> parts;
    for (qsizetype at = 0; at < work.size();) {
        const auto separates = [&](qsizetype i) { return isSpaceUnit(work[i]) || work[i] == u'|' || work[i] == u';'; };
        while (at < work.size() && separates(at))
            ++at;
        const qsizetype start = at;
        while (at < work.size() && !separates(at))
            ++at;
        if (at > start)
            parts.append({start, at});
    }
    const auto view = [&](const Span &span) { return QStringView(work).sliced(span.start, span.end - span.start); };
    QList<LooseNumber> numbers;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        Span part = parts[i];
        const QStringView strip = u",.:×*()-";
        while (part.start < part.end && strip.contains(work[part.start]))
            ++part.start;
        while (part.end > part.start && strip.contains(work[part.end - 1]))
            --part.end;
        // Words are turned down by their first letter, before any expression.
        if (part.start == part.end || work[part.start] < u'0' || work[part.start] > u'9')
            continue;
        const QString text = view(part).toString();
        const bool whole = _int4().match(text).hasMatch();
        if (!whole && !_dec4().match(text).hasMatch())
            continue;
        // A number directly before a size word («1 λιτ») is the product's size.
        if (i + 1 < parts.size() && sizeWords().contains(_strip(view(parts[i + 1]), u".,")))
            continue;
        numbers.append({part.start, part.end, whole, parseDecimal(text).value_or(0)});
    }
    return numbers;
}

QString qline(QStringView text)
{
    const QString upper = lat(plainUpper(text));
    QString result;
    qsizetype done = 0;
    for (auto it = _numWordsRe().globalMatch(upper); it.hasNext();) {
        const auto m = it.next();
        result += QStringView(upper).sliced(done, m.capturedStart() - done);
        result += QString::number(numberWords().value(_latBack().value(m.captured(1))));
        done = m.capturedEnd();
    }
    if (done == 0)
        return upper;
    result += QStringView(upper).sliced(done);
    return result;
}

QuantityReading readQuantity(QStringView line, QStringView name)
{
    QString qlined = qline(line);
    QString work = qlined;
    work.replace(_packInName(), QStringLiteral(" "));
    // An empty name would be "found" between every two characters.
    if (const QString nameText = qline(name); !nameText.isEmpty())
        work.replace(nameText, QStringLiteral(" "));
    QuantityReading reading = firstQuantity(work);
    reading.rest = work;
    reading.work = std::move(work);
    reading.qtyOnly = isQtyOnlyQline(qlined);
    return givingWay(std::move(reading), {});
}

bool givesWay(const QuantityReading &reading)
{
    return reading.hasNumber()
           && !firstQuantity(withoutSpan(reading.rest, {reading.numberStart, reading.numberEnd}))
                   .quantity.qty.isEmpty();
}

QuantityReading forVolumes(const QuantityReading &reading, const QList<double> &volumes)
{
    if (volumes.isEmpty())
        return reading;
    return givingWay(reading, volumes);
}

QtyUnit qtyUnit(QStringView line, QStringView name)
{
    return readQuantity(line, name).quantity;
}

QString _unitOf(const QString &word)
{
    return _boxFull().match(word).hasMatch() ? unitBoxes : unitPieces;
}

bool isQtyOnly(QStringView line)
{
    return isQtyOnlyQline(qline(line));
}

}  // namespace engine
