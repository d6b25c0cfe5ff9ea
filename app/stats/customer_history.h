#pragma once

#include "app/stats/order_stat.h"
#include "platform/clock.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace app {

// An item the customer orders often.
struct UsualItem {
    QString code;
    QString name;
    QString typical;  // the quantity text used most often
    int count = 0;    // window records that hold the code

    bool operator==(const UsualItem &) const = default;
};

// A customer's orders with what the last six months tell of them.
struct CustomerHistory {
    QList<OrderStat> orders;   // all of the customer's records, newest first
    int count = 0;             // records in the six-month window
    QString rhythm;            // empty when the window shows none
    double avgItems = 0;       // items per window record
    QList<UsualItem> usual;    // most frequent first
    QList<UsualItem> missing;  // usual items that the newest order lacks

    std::optional<QDateTime> last() const
    {
        return orders.isEmpty() ? std::nullopt : std::optional<QDateTime>(orders.first().time);
    }
};

// The window starts 183 calendar days before today.
CustomerHistory customerHistory(const QList<OrderStat> &records, const QString &name, const QString &code,
                                const platform::Clock &clock = platform::systemClock());

}  // namespace app
