#include "engine/line_quantity_p.h"

#include "engine/catalog_item.h"
#include "engine/pack_and_size_p.h"

namespace engine {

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
    return completed(forVolumes(reading, volumesIn(latName(item))).quantity);
}

QtyUnit LineQuantity::completed(QtyUnit quantity) const
{
    if (quantity.qty.isEmpty() && m_below) {
        quantity.qty = m_below->qty;
        if (!m_below->unit.isEmpty())
            quantity.unit = m_below->unit;
    }
    return quantity;
}

}  // namespace engine
