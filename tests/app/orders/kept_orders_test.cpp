/*
 * Checks KeptOrders, which holds orders by id and tells whether they carry corrections not yet
 * passed on. One shared order goes through its whole life: kept, corrected, shelved, passed on,
 * kept again and forgotten. The test edits it through its own pointer without telling KeptOrders,
 * so edits have to be found by comparison with an earlier state.
 */
#include "app/orders/kept_orders.h"

#include <gtest/gtest.h>

using app::KeptOrders;
using app::Order;

namespace {

std::shared_ptr<Order> orderWithARow(const QString &id)
{
    auto order = std::make_shared<Order>();
    order->header.id = id;
    engine::Row row;
    row.id = 1;
    row.src = QStringLiteral("ουζο 3 κιβ");
    row.code = QStringLiteral("A1");
    row.qty = QStringLiteral("3");
    row.unit = engine::unitBoxes;
    row.score = 80;
    order->rows << row;
    return order;
}

TEST(KeptOrders, AnOrderHoldsEditsUntilItLeavesAndIsLetGoOnlyWithoutThem)
{
    KeptOrders kept;
    const std::shared_ptr<Order> order = orderWithARow(QStringLiteral("m1"));
    kept.keep(order);
    EXPECT_EQ(kept.find(QStringLiteral("m1")), order);
    EXPECT_FALSE(kept.edited(QStringLiteral("m1")));

    // Each kind of correction counts; the totals the catalog fills do not.
    const std::function<void(Order &)> corrections[] = {
        [](Order &o) { o.rows[0].qty = QStringLiteral("7"); },
        [](Order &o) { o.rows[0].score = 100; },
        [](Order &o) { o.rows.clear(); },
        [](Order &o) { o.orderNo = QStringLiteral("4471"); },
        [](Order &o) {
            o.customer = engine::Customer{QStringLiteral("Π-1"), QStringLiteral("ΚΑΒΑ")};
        },
        [](Order &o) { o.delivery = QDate(2025, 3, 4); },
    };
    for (const auto &correct : corrections) {
        // Each correction is undone before the next, so each must count by itself. The copy is
        // written back into the same object, the one KeptOrders holds.
        const Order before = *order;
        correct(*order);
        EXPECT_TRUE(kept.edited(QStringLiteral("m1")));
        *order = before;
        EXPECT_FALSE(kept.edited(QStringLiteral("m1"))) << "changed back, nothing is pending";
    }
    order->rows[0].pieces = 36;
    EXPECT_FALSE(kept.edited(QStringLiteral("m1")));

    // Kept while it holds edits; passed on, it holds none and goes when shelved.
    order->rows[0].qty = QStringLiteral("7");
    kept.shelve(QStringLiteral("m1"));
    EXPECT_EQ(kept.find(QStringLiteral("m1")), order);
    EXPECT_EQ(kept.editedOrders(), QList<std::shared_ptr<Order>>{order});
    // Makes the present state the one that edits count from: the quantity 7 is no longer pending.
    kept.passedOn(*order);
    EXPECT_FALSE(kept.edited(QStringLiteral("m1")));
    EXPECT_TRUE(kept.editedOrders().isEmpty());
    kept.shelve(QStringLiteral("m1"));
    EXPECT_EQ(kept.find(QStringLiteral("m1")), nullptr);

    // Keeping the same order again keeps what its edits count from; a gone entry forgets its edits.
    kept.keep(order);
    order->rows[0].qty = QStringLiteral("9");
    // If this second call took the quantity 9 as its starting point, the edit would no longer
    // count and the next shelve() would drop it.
    kept.keep(order);
    EXPECT_TRUE(kept.edited(QStringLiteral("m1")));
    // Unlike shelve(), this removes an order that still holds edits. Asking about an unknown id is
    // allowed and answers that nothing is edited.
    kept.forget(QStringLiteral("m1"));
    EXPECT_EQ(kept.find(QStringLiteral("m1")), nullptr);
    EXPECT_FALSE(kept.edited(QStringLiteral("m1")));
}

}  // namespace
