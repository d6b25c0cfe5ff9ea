#include "engine/quantity.h"

#include "engine/quantity_expressions_p.h"
#include "engine/quantity_format.h"
#include "engine/row.h"
#include "engine/text_keys.h"

#include <QStringList>
#include <optional>

namespace engine {

namespace {

// A unit written as one letter before a number («Φ 2», «K 3») is too often part
// of a name to be trusted.
bool isSingleLetterUnit(const QString &unit)
{
    return unit == u"K" || unit == u"B" || unit == u"Φ";
}

std::optional<QtyUnit> writtenQuantity(const QString &work)
{
    if (const auto m = _qParen().match(work); m.hasMatch())
        return QtyUnit{fmtNum(m.captured(1)), {}};
    if (const auto m = _qNumUnit().match(work); m.hasMatch())
        return QtyUnit{fmtNum(m.captured(1)), _unitOf(m.captured(2))};
    if (const auto m = _qUnitNum().match(work); m.hasMatch() && !isSingleLetterUnit(m.captured(1)))
        return QtyUnit{fmtNum(m.captured(2)), _unitOf(m.captured(1))};
    // «2x6» is two boxes of six.
    if (const auto m = _qXBox().match(work); m.hasMatch())
        return QtyUnit{fmtNum(m.captured(1)), unitBoxes};
    if (const auto m = _qX().match(work); m.hasMatch())
        return QtyUnit{fmtNum(m.captured(1)), {}};
    if (const auto m = _qXn().match(work); m.hasMatch())
        return QtyUnit{fmtNum(m.captured(1)), {}};
    return std::nullopt;
}

// A number standing loose in the line; one directly before a size word («1 λιτ»)
// is the size of the product.
QtyUnit looseQuantity(const QString &work)
{
    const QString unit = _qBoxWord().match(work).hasMatch() ? unitBoxes : QString();
    const QStringList parts = work.split(_splitParts(), Qt::SkipEmptyParts);
    std::optional<QString> decimal;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString next = i + 1 < parts.size() ? _strip(parts[i + 1], u".,") : QString();
        if (sizeWords().contains(next))
            continue;
        const QString part = _strip(parts[i], u",.:×*()-");
        if (_int4().match(part).hasMatch())
            return {fmtNum(part), unit};
        if (!decimal && _dec4().match(part).hasMatch())
            decimal = part;
    }
    return {decimal ? fmtNum(*decimal) : QString(), unit};
}

}  // namespace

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

QtyUnit qtyUnit(QStringView line, QStringView name)
{
    QString work = qline(line);
    work.replace(_packInName(), QStringLiteral(" "));
    // An empty name would be "found" between every two characters.
    if (const QString nameText = qline(name); !nameText.isEmpty())
        work.replace(nameText, QStringLiteral(" "));
    if (std::optional<QtyUnit> written = writtenQuantity(work))
        return *written;
    return looseQuantity(work);
}

QString _unitOf(const QString &word)
{
    return _boxFull().match(word).hasMatch() ? unitBoxes : unitPieces;
}

bool isQtyOnly(QStringView line)
{
    return _qtyOnly().match(qline(line)).hasMatch();
}

}  // namespace engine
