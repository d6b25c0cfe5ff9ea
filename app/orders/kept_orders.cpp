/*
 * Tells edited orders from untouched ones by comparing a stored snapshot with what the order holds
 * now. keep takes the snapshot, passedOn renews it, and shelve lets the order go when both are
 * equal. The orders are shared pointers, so changes made through them elsewhere count at the next
 * comparison.
 */
#include "app/orders/kept_orders.h"

namespace app {

KeptOrders::Content KeptOrders::contentOf(const Order &order)
{
    // The values follow the member order of Content; the empty braces are the rows, filled below.
    Content content{order.customer, order.customerSure, order.orderNo, {}, order.delivery, order.deliveryText};
    content.rows.reserve(order.rows.size());
    for (const engine::Row &row : order.rows)
        content.rows.append({row.src, row.code, row.name, row.qty, row.unit, row.how, row.score});
    return content;
}

std::shared_ptr<Order> KeptOrders::find(const QString &id) const
{
    const auto found = m_kept.constFind(id);
    return found == m_kept.constEnd() ? nullptr : found->order;
}

void KeptOrders::keep(const std::shared_ptr<Order> &order)
{
    const QString &id = order->header.id;
    const auto found = m_kept.constFind(id);
    // Keeping the same object again must not renew its snapshot, or its edits would stop counting.
    // A different object under that id replaces both.
    if (found != m_kept.constEnd() && found->order == order)
        return;
    m_kept.insert(id, {order, contentOf(*order)});
}

void KeptOrders::passedOn(const Order &order)
{
    const auto found = m_kept.find(order.header.id);
    if (found != m_kept.end())
        found->left = contentOf(order);
}

void KeptOrders::shelve(const QString &id)
{
    if (!edited(id))
        m_kept.remove(id);
}

void KeptOrders::forget(const QString &id)
{
    m_kept.remove(id);
}

bool KeptOrders::edited(const QString &id) const
{
    const auto found = m_kept.constFind(id);
    return found != m_kept.constEnd() && contentOf(*found->order) != found->left;
}

QList<std::shared_ptr<Order>> KeptOrders::editedOrders() const
{
    QList<std::shared_ptr<Order>> edited;
    for (const Kept &kept : m_kept)
        if (contentOf(*kept.order) != kept.left)
            edited.append(kept.order);
    return edited;
}

}  // namespace app
