#include "app/app_state.h"

#include <utility>

namespace app {

QCoro::Task<QList<OrderStat>> AppState::loadStats()
{
    const std::optional<QString> folder = m_storage.supportDir();
    if (demoMode() || !folder)
        co_return QList<OrderStat>();
    co_return co_await m_stats.load(*folder);
}

QCoro::Task<> AppState::_recordStat(Order order, QString via, QDateTime time)
{
    const std::optional<QString> folder = m_storage.supportDir();
    if (demoMode() || !folder)
        co_return;
    QString rep = repFromBody(order.read.content);
    if (rep.isEmpty())
        rep = m_settings.salesName;
    const bool named = order.customer && !order.customer->name.isEmpty();
    QString customer = named ? order.customer->name : order.read.fromName;
    QString customerCode = order.customer ? order.customer->code : QString();
    const QString id = order.header.id;
    OrderStat stat = OrderStat::of(id, std::move(time), std::move(customer), std::move(customerCode), std::move(rep),
                                   orderSource(id), std::move(via), order.rows, order.delivery);
    auto recording = m_stats.record(*folder, std::move(stat));
    co_await std::move(recording);
}

}  // namespace app
