#pragma once

// The orders the clerk has in hand while the program runs, by entry id, each
// with what it held when it was opened or last passed on: a look at another
// mail drops no correction, and closing the program knows which orders hold
// edits that have not left.
#include "app/orders/order.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

namespace app {

class KeptOrders {
public:
    // The entry's order as the clerk left it; none when none is kept.
    std::shared_ptr<Order> find(const QString &id) const;
    // A shown order: kept from now on, its edits counted from what it holds
    // now unless it is kept already.
    void keep(const std::shared_ptr<Order> &order);
    // The order left as it stands: what it holds now is no edit any more.
    void passedOn(const Order &order);
    // The order is no longer shown: kept while it holds edits, else let go.
    void shelve(const QString &id);
    // The entry is gone (a deleted scan), and its order with it.
    void forget(const QString &id);

    // The order holds edits that have not left.
    bool edited(const QString &id) const;
    // The orders with edits that have not left, in no particular order.
    QList<std::shared_ptr<Order>> editedOrders() const;

private:
    // What a correction changes; the row totals come from the catalog.
    struct RowContent {
        QString src, code, name, qty, unit, how;
        int score = 0;
        bool operator==(const RowContent &) const = default;
    };
    struct Content {
        std::optional<engine::Customer> customer;
        bool customerSure = false;
        QString orderNo;
        QList<RowContent> rows;
        std::optional<QDate> delivery;
        QString deliveryText;
        bool operator==(const Content &) const = default;
    };
    static Content contentOf(const Order &order);

    struct Kept {
        std::shared_ptr<Order> order;
        Content left;  // as opened or last passed on
    };
    QHash<QString, Kept> m_kept;
};

}  // namespace app
