/*
 * Cleans raw order lines, splitting those that hold several items, and picks the telling words out
 * of a line. prepareLines sends each line through _splitCell, the removal of leading marks,
 * _fixDots and _splitList, in that order; the result can be longer than the input, so positions do
 * not carry over. _qtyLinesMap pairs quantity-only lines with the lines above them purely by
 * position. The word filters at the end work on the canon form.
 */
#include "engine/line_preparation_p.h"

#include "engine/canon_p.h"
#include "engine/expressions.h"
#include "engine/line_words_p.h"
#include "engine/quantity.h"
#include "engine/quantity_expressions_p.h"
#include "engine/text_keys.h"
#include "engine/text_keys_p.h"
#include "engine/white_space.h"

#include <QVarLengthArray>
#include <algorithm>

namespace engine {

namespace {

const QRegularExpression &startsWithDigit()
{
    static const QRegularExpression expression = compileDirect(QStringLiteral("^\\d"));
    return expression;
}

}  // namespace

const QRegularExpression &_listSep()
{
    // The blank after the separator is required, so the decimal comma in 0,5 does not split.
    static const QRegularExpression expression = compileDirect(QStringLiteral("[,;]\\s+"));
    return expression;
}

const QRegularExpression &_lead()
{
    static const QRegularExpression expression = compileDirect(QStringLiteral("^[\\s*•·>,;:\\-–—]+"));
    return expression;
}

const QRegularExpression &_numDot()
{
    // «12.ΟΥΖΟ» and «12..ΟΥΖΟ» match; 1.5 does not, since a single dot needs a letter after it.
    static const QRegularExpression expression = compileDirect(QStringLiteral("^(\\d{1,4})(?:\\.(?=\\p{L})|\\.{2,})"));
    return expression;
}

const QRegularExpression &_wordDot()
{
    // The letters are looked at but not consumed, so both dots of Α.Β.Γ are found.
    static const QRegularExpression expression = compileDirect(QStringLiteral("(?<=\\p{L})\\.(?=\\p{L})"));
    return expression;
}

QStringList prepareLines(const QStringList &lines)
{
    QStringList prepared;
    prepared.reserve(lines.size());
    for (const QString &raw : lines) {
        for (const QString &piece : _splitCell(raw)) {
            // Marks go first because _numDot is anchored to the start: «• 12.ΟΥΖΟ» loses its
            // bullet here and becomes «12 ΟΥΖΟ» in _fixDots.
            QString text = trimmed(piece).remove(_lead());
            text = _fixDots(trimmed(text));
            if (text.isEmpty())
                prepared.append(QString());  // keeps the place of blank lines
            else
                prepared.append(_splitList(text));
        }
    }
    return prepared;
}

QStringList _splitCell(QStringView text)
{
    const QStringList lines = splitAtLineBreaks(text);
    if (lines.size() == 1)
        return {text.toString()};
    QStringList withUnit;
    for (const QString &line : lines) {
        if (!trimmed(line).isEmpty() && !qtyUnit(line).unit.isEmpty())
            withUnit.append(line);
    }
    // With two or more such lines the other lines of the cell are dropped; with fewer the text
    // stays whole, line breaks included.
    if (withUnit.size() >= 2)
        return withUnit;
    return {text.toString()};
}

QStringList _splitList(QStringView text)
{
    static const QRegularExpression trailingSeparators = compileDirect(QStringLiteral("[,;.]+$"));
    // A comma inside a table cell must not cut the row apart.
    if (text.contains(u'|') || text.contains(u'\t'))
        return {text.toString()};
    const QStringList parts = text.toString().split(_listSep());
    qsizetype numbered = 0;
    for (const QString &part : parts)
        numbered += startsWithDigit().match(part).hasMatch() ? 1 : 0;
    if (parts.size() < 2 || numbered < 2)
        return {text.toString()};
    QStringList pieces;
    for (const QString &part : parts) {
        const QString item = trimmed(trimmed(part).remove(trailingSeparators));
        if (item.isEmpty())
            continue;
        // «5 ΟΥΖΟ, ΜΠΛΕ, 3 ΚΡΑΣΙ» has two numbered parts and gives «5 ΟΥΖΟ, ΜΠΛΕ» and «3 ΚΡΑΣΙ»:
        // an unnumbered part joins the piece before it, unless it comes first.
        if (pieces.isEmpty() || startsWithDigit().match(part).hasMatch())
            pieces.append(item);
        else
            pieces.last() += QStringLiteral(", ") + item;
    }
    return pieces;
}

QString _fixDots(QStringView text)
{
    if (text.contains(u'@') || text.contains(u"://") || text.contains(u"www.", Qt::CaseInsensitive))
        return text.toString();
    QString fixed = text.toString();
    if (const QRegularExpressionMatch m = _numDot().match(fixed); m.hasMatch())
        fixed.replace(0, m.capturedEnd(), m.captured(1) + u' ');
    return fixed.replace(_wordDot(), QStringLiteral(" "));
}

QHash<qsizetype, qsizetype> _qtyLinesMap(const std::vector<bool> &qtyOnly)
{
    const auto lines = qsizetype(qtyOnly.size());
    QHash<qsizetype, qsizetype> map;
    qsizetype i = 0;
    while (i < lines) {
        if (!qtyOnly[size_t(i)]) {
            ++i;
            continue;
        }
        qsizetype runEnd = i;
        while (runEnd < lines && qtyOnly[size_t(runEnd)])
            ++runEnd;
        const qsizetype run = runEnd - i;
        // For flags F F T T the run starts at 2, above reaches 2 and the map is 0→2, 1→3. For F T
        // T above stops at 1 and only 0→1 is made. A run at the very top gets no pair. Counting
        // stops at an earlier quantity line, so no line above is paired twice.
        qsizetype above = 0;
        while (above < run && i - above - 1 >= 0 && !qtyOnly[size_t(i - above - 1)])
            ++above;
        if (above == run) {
            // One product line above for every quantity line: paired in order.
            for (qsizetype k = 0; k < run; ++k)
                map.insert(i - run + k, i + k);
        } else if (above > 0) {
            map.insert(i - 1, i);
        }
        i = runEnd;
    }
    return map;
}

QStringList meaningful(QStringView line)
{
    return meaningfulOfCanon(canon(line));
}

namespace {

// As "^\p{Nd}+$" matches, by code points.
bool isAllDecimalDigits(QStringView word)
{
    if (word.isEmpty())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        char32_t c = word[i].unicode();
        // A digit outside the basic plane takes two code units; they are joined here and the low
        // half is skipped.
        if (word[i].isHighSurrogate() && i + 1 < word.size() && word[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(word[i], word[i + 1]), ++i;
        if (QChar::category(c) != QChar::Number_DecimalDigit)
            return false;
    }
    return true;
}

}  // namespace

bool isMeaningfulWord(QStringView canonicalWord)
{
    // Wraps the caller's characters without copying them, so word must not outlive this call.
    const QString word = QString::fromRawData(canonicalWord.data(), canonicalWord.size());
    return _rlen(word) >= 3 && !stopWords().contains(word) && !isAllDecimalDigits(word) && !isDigitsMl(word)
           && !isQuantityWord(word);
}

QStringList meaningfulOfCanon(QStringView canonical)
{
    // Read in place, so that the list is made in its size and only kept words are copied.
    QVarLengthArray<QStringView, 16> kept;
    // The views point into canonical, which must stay alive until the kept words are copied below.
    // A repeated word stays at its first place only.
    forEachWord(canonical, [&](QStringView word) {
        if (isMeaningfulWord(word) && std::find(kept.begin(), kept.end(), word) == kept.end())
            kept.append(word);
    });
    QStringList result;
    result.reserve(kept.size());
    for (const QStringView word : kept)
        result.append(word.toString());
    return result;
}

}  // namespace engine
