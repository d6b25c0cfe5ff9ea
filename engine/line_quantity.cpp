/*
 * Decides how much one order line orders, and answers whether the line speaks of a given pack or
 * size. A table's quantity wins outright; otherwise the line's own reading counts, and the
 * quantity-only line below fills in when that reading has no number. Once the item is known, its
 * volumes can push a size out of the quantity's place. The size questions share one lazily filled
 * cache, which const calls write.
 */
#include "engine/line_quantity_p.h"

#include "engine/catalog_item.h"

#include <algorithm>

namespace engine {

// Only the text is owned. The reading and both optionals are kept as references, so they must
// outlive this object.
LineQuantity::LineQuantity(QString text, const QuantityReading &reading, const std::optional<QtyUnit> &below,
                           const std::optional<QtyUnit> &tableQty)
    : m_text(std::move(text))
    , m_reading(reading)
    , m_below(below)
    , m_tableQty(tableQty)
{}

QtyUnit LineQuantity::operator()(QStringView name) const
{
    if (m_tableQty && !m_tableQty->qty.isEmpty())
        return *m_tableQty;
    // The ready reading serves while there is no name. With one, the whole text is read again with
    // the name taken out, so that digits of the code are not taken for the quantity.
    return completed(name.isEmpty() ? m_reading.quantity : qtyUnit(m_text, name));
}

QtyUnit LineQuantity::of(const Item &item, QStringView name) const
{
    if (m_tableQty && !m_tableQty->qty.isEmpty())
        return *m_tableQty;
    const QuantityReading reading = name.isEmpty() ? m_reading : readQuantity(m_text, name);
    // A number that opens the line is its quantity, whatever the item.
    if (!reading.hasNumber() || opensLine(reading.work, reading.numberStart))
        return completed(reading.quantity);
    // For an item of 700 ml, a 700 that does not open the line gives way to a later 12; with no
    // other quantity to take its place, the 700 stays.
    return completed(forVolumes(reading, volumesIn(latName(item))).quantity);
}

QtyUnit LineQuantity::completed(QtyUnit quantity) const
{
    if (quantity.qty.isEmpty() && m_below) {
        quantity.qty = m_below->qty;
        // A unit read on the line survives when the line below brings a bare number: boxes with no
        // count, over a 5, become 5 boxes.
        if (!m_below->unit.isEmpty())
            quantity.unit = m_below->unit;
    }
    return quantity;
}

Packs LineQuantity::packs() const
{
    const QStringView work = m_reading.work;
    // A table's columns give the quantity: every word of the line describes.
    if (!m_reading.hasNumber() || (m_tableQty && !m_tableQty->qty.isEmpty()))
        return packsIn(work);
    // The span from start to end covers the unit word too, so a word used as the quantity's unit
    // does not count as the pack. The offsets fit work because sizes that gave way were blanked
    // with as many spaces.
    return packsIn(work.first(m_reading.start)) | packsIn(work.sliced(m_reading.end));
}

// A digit that stands neither in the quantity opening the line nor against
// a letter («1L», «5KIB»): most lines hold none, and need no closer look.
bool LineQuantity::mayHoldSizeNumber() const
{
    const QString &work = m_reading.work;
    const bool quantityOpens = m_reading.hasNumber() && opensLine(work, m_reading.numberStart);
    for (qsizetype at = 0; at < work.size(); ++at) {
        if (quantityOpens && at == m_reading.numberStart)
            at = m_reading.numberEnd;
        // The jump over the opening quantity may have landed on the end of the text.
        if (at >= work.size() || !isDigit(work[at]))
            continue;
        qsizetype end = at;
        while (end < work.size() && (isDigit(work[end]) || work[end] == u'.' || work[end] == u','))
            ++end;
        // In «5 BOTKA 1L» the 5 is jumped over and the 1 touches its L, so the answer is false;
        // «BOTKA 700» gives true.
        if (end == work.size() || !isCapital(work[end]))
            return true;
        at = end;
    }
    return false;
}

const LineQuantity::Sizes &LineQuantity::sizes() const
{
    if (m_sizes)
        return *m_sizes;
    Sizes sizes;
    sizes.volumes = volumesIn(m_reading.work);
    if (!mayHoldSizeNumber())
        return m_sizes.emplace(std::move(sizes));
    // Asked at most once, and only if the quantity is among the loose numbers, since the answer
    // takes another reading of the line.
    std::optional<bool> quantityGivesWay;
    for (const LooseNumber &number : looseNumbers(m_reading.work)) {
        if (opensLine(m_reading.work, number.start))
            continue;
        const bool isQuantity = number.start < m_reading.numberEnd && number.end > m_reading.numberStart;
        if (isQuantity && !quantityGivesWay)
            quantityGivesWay = givesWay(m_reading);
        // In «BOTKA 700 12», read as 700, the 12 could take over, so both numbers are kept. In
        // «BOTKA 700» nothing could, so the 700 remains a count and is left out.
        if (!isQuantity || *quantityGivesWay)
            sizes.numbers.append(number.value);
    }
    return m_sizes.emplace(std::move(sizes));
}

// With no volumes given the answer is false. A bare number may match as millilitres or as litres,
// so both 700 and 0,7 state 700 ml.
bool LineQuantity::statesVolume(const QList<double> &volumes) const
{
    const Sizes &line = sizes();
    const auto written = [&](double ml) {
        return std::any_of(line.volumes.begin(), line.volumes.end(),
                           [&](double stated) { return sameVolume(stated, ml); });
    };
    const auto numbered = [&](double number) { return namesAnyVolume(number, volumes); };
    return std::any_of(volumes.begin(), volumes.end(), written)
           || std::any_of(line.numbers.begin(), line.numbers.end(), numbered);
}

}  // namespace engine
