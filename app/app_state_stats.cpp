/*
 * Loads, records and exports the history of orders that have left. Demo mode is kept apart:
 * loadStats then answers with generated records and recordStat stores nothing. Outside it the
 * records lie under the support folder, and without such a folder the history is empty. The export
 * and addRepeat both read through loadStats, so they see the same records.
 */
#include "app/app_state.h"

#include "app/stats/demo_stats.h"
#include "app/stats/history_csv.h"
#include "app/storage/translation.h"
#include "app/storage/translation.h"
#include "app/storage/write_gate_p.h"
#include "app/system/export_files.h"
#include "platform/errors.h"
#include "platform/lifetime_guard.h"

#include <utility>

namespace app {

QCoro::Task<QList<OrderStat>> AppState::loadStats()
{
    if (demoMode())
        co_return demoRecords(clock());
    const std::optional<QString> folder = m_storage.supportDir();
    if (!folder)
        co_return QList<OrderStat>();
    co_return co_await m_stats.load(*folder);
}

QCoro::Task<> AppState::recordStat(Order order, QString via, QDateTime time)
{
    const platform::Guard guard(this);
    QCoro::Task<WriteGate::Pass> entering = m_writeGate->enter();
    const WriteGate::Pass pass = co_await guard(std::move(entering));
    const std::optional<QString> folder = m_storage.supportDir();
    // Leaving here also skips the Tradeloom queue below, so a demo order reports no state.
    if (demoMode() || !folder)
        co_return;
    // A representative named in the mail itself wins over the name in the settings.
    QString rep = repFromBody(order.read.content);
    if (rep.isEmpty())
        rep = m_settings.salesName;
    // The sender's name stands in when the customer is missing or has no name, but the code is
    // taken from the customer even when its name is empty.
    const bool named = order.customer && !order.customer->name.isEmpty();
    QString customer = named ? order.customer->name : order.read.fromName;
    QString customerCode = order.customer ? order.customer->code : QString();
    try {
        // Passes copies of the order and via, since both are still needed for the record below.
        QCoro::Task<> queueing = queueTradeloomState(order, via);
        co_await guard(std::move(queueing));
    } catch (const std::exception &) {
        // The order has left; a state that could not be queued is not reported.
    }
    const QString id = order.header.id;
    OrderStat stat = OrderStat::of(id, std::move(time), std::move(customer), std::move(customerCode), std::move(rep),
                                   orderSource(id), std::move(via), order.rows, order.delivery);
    auto recording = m_stats.record(*folder, std::move(stat));
    co_await guard(std::move(recording));
}

QList<OrderStat> AppState::demoRecords(const platform::Clock &clock) const
{
    // Demo records are made from the catalog, so there are none until one is loaded.
    if (!m_catalog)
        return {};
    return demoStats(*m_catalog, m_customers.get(), clock);
}

QCoro::Task<QString> AppState::exportHistory(DispatchServices services)
{
    // Everything the state knows is taken before the first wait.
    const std::optional<QString> folder = m_isDesktop ? std::optional(outDir()) : std::nullopt;
    QCoro::Task<QList<OrderStat>> loading = loadStats();
    // After this wait only locals and the arguments are used.
    const QList<OrderStat> records = co_await std::move(loading);
    DispatchFile file;
    file.name = QStringLiteral("Brevanto-history.csv");
    file.bytes = historyCsv(records);
    file.body = i18n::tr(QStringLiteral("Εξαγωγή καταχωρισμένου ιστορικού παραγγελιών."));
    file.subject = i18n::tr(QStringLiteral("Ιστορικό Brevanto"));
    QCoro::Task<QString> handing = saveOrShare(folder, std::move(file), services);
    co_return co_await std::move(handing);
}

}  // namespace app
