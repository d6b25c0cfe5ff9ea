#pragma once

#include "engine/pack_and_size_p.h"
#include "engine/quantity_reading_p.h"

#include <QList>
#include <QString>
#include <optional>

namespace engine {

class Item;

// The quantity of one order line, else of the quantity-only line below it,
// unless a table column gives it; and what the line says of the pack and the
// size of what it orders.
class LineQuantity {
public:
    LineQuantity(QString text, const QuantityReading &reading, const std::optional<QtyUnit> &below,
                 const std::optional<QtyUnit> &tableQty);

    // Before the item is known; name is a code in the line that is no quantity.
    QtyUnit operator()(QStringView name = {}) const;
    // Once the item is known: a number that is its size is no quantity.
    QtyUnit of(const Item &item, QStringView name = {}) const;

    // The pack words of the line, the quantity's own unit word left out.
    Packs packs() const;
    // The line writes a volume with its unit («330ML», «0,5L»).
    bool writesVolume() const { return !sizes().volumes.isEmpty(); }
    // The line writes a volume, or holds a number that may give one.
    bool statesAnySize() const { return !sizes().volumes.isEmpty() || !sizes().numbers.isEmpty(); }
    // The line gives one of the volumes: written with its unit, or as a number
    // without one that neither opens the line nor is its quantity (the
    // quantity's number counts when another quantity would take its place).
    bool statesVolume(const QList<double> &volumes) const;

private:
    struct Sizes {
        QList<double> volumes;  // written with a unit, in millilitres
        QList<double> numbers;  // that may give a size
    };
    // Worked out on first use: most lines are matched without them.
    const Sizes &sizes() const;
    bool mayHoldSizeNumber() const;
    QtyUnit completed(QtyUnit quantity) const;

    QString m_text;
    const QuantityReading &m_reading;
    const std::optional<QtyUnit> &m_below;
    const std::optional<QtyUnit> &m_tableQty;
    mutable std::optional<Sizes> m_sizes;
};

}  // namespace engine
