#pragma once

#include "engine/quantity_reading_p.h"

#include <QList>
#include <QString>
#include <optional>

namespace engine {

class Item;

// The quantity of one order line, else of the quantity-only line below it,
// unless a table column gives it.
class LineQuantity {
public:
    LineQuantity(QString text, const QuantityReading &reading, const std::optional<QtyUnit> &below,
                 const std::optional<QtyUnit> &tableQty);

    // Before the item is known; name is a code in the line that is no quantity.
    QtyUnit operator()(QStringView name = {}) const;
    // Once the item is known: a number that is its size is no quantity.
    QtyUnit of(const Item &item, QStringView name = {}) const;

private:
    QtyUnit completed(QtyUnit quantity) const;

    QString m_text;
    const QuantityReading &m_reading;
    const std::optional<QtyUnit> &m_below;
    const std::optional<QtyUnit> &m_tableQty;
};

}  // namespace engine
