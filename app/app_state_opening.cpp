/*
 * Turns a mail header into an open order: the mail is read, the customer, order number and
 * delivery date are drawn from it, and the rows come from a repeat file or from a background
 * analysis against the catalog. Opens and analyses each take a number from a counter when they
 * start, so a call that was overtaken during its awaits can tell and leaves the newer result in
 * place. Rows pass through adoptRow for an id and totals before an order holds them for good.
 */
#include "app/app_state.h"

#include "app/orders/delivery_date.h"
#include "app/stats/stats_queries.h"
#include "engine/analysis.h"
#include "engine/customer_detection.h"
#include "platform/background.h"
#include "platform/background_work.h"
#include "platform/errors.h"
#include "platform/lifetime_guard.h"

namespace app {

namespace {

// The rows of a repeat or hand-off file, each beside the read line at its place.
QList<engine::Row> repeatRows(const platform::Json &repeat, const QStringList &lines)
{
    QList<engine::Row> rows;
    const auto listed = repeat.find("rows");
    if (listed == repeat.end() || !listed->is_array())
        return rows;
    for (const platform::Json &element : *listed) {
        // The four places are code, name, quantity and unit; a shorter or non-array element is
        // left out and the rest still load.
        if (!element.is_array() || element.size() < 4)
            continue;
        engine::Row row;
        // rows.size() is the place this row is about to take; past the last line value() gives an
        // empty string, so a file may list more rows than the mail has lines.
        row.src = lines.value(rows.size());
        row.code = platform::textForm(element[0]);
        row.name = platform::textForm(element[1]);
        row.qty = platform::textForm(element[2]);
        row.unit = platform::textForm(element[3]);
        row.score = 100;
        row.how = engine::how::repeat;
        rows.append(row);
    }
    return rows;
}

}  // namespace

// The entry in the customer list with the same code wins over what the file says. With code "12"
// and name "X" but no such entry, or no list loaded, the result is a customer made of "12" and
// "X".
std::optional<engine::Customer> AppState::repeatCustomer(const platform::Json &repeat) const
{
    const QString code = platform::textAt(repeat, "cc");
    const QString name = platform::textAt(repeat, "c");
    if (!code.isEmpty() && m_customers) {
        for (const engine::Customer &listed : m_customers->list()) {
            if (listed.code == code)
                return listed;
        }
    }
    if (code.isEmpty() && name.isEmpty())
        return std::nullopt;
    return engine::Customer{code, name};
}

void AppState::adoptRows(QList<engine::Row> &rows)
{
    for (engine::Row &row : rows)
        adoptRow(row);
}

void AppState::adoptRow(engine::Row &row)
{
    // One counter serves the rows of every order, so ids do not repeat between orders, and a new
    // analysis gives its rows new ids.
    row.id = ++m_rowIds;
    fillTotals(row);
}

QCoro::Task<std::shared_ptr<Order>> AppState::open(mail::MailHeader header)
{
    const platform::Guard guard(this);
    // Counted before the kept orders are searched, so that showing a kept order also outdates an
    // open that is still waiting.
    const quint64 opening = ++m_opensStarted;
    if (std::shared_ptr<Order> kept = m_keptOrders.find(header.id)) {
        m_currentOrder = kept;
        co_return kept;
    }
    QCoro::Task<> loads = waitForCatalog();
    co_await guard(std::move(loads));
    if (!m_catalog)
        throw platform::AppError(QStringLiteral("Ορίστε πρώτα τον κατάλογο ειδών του ERP: Ρυθμίσεις → Κατάλογος."));
    QCoro::Task<mail::MailRead> reading = readMail(header.id);
    mail::MailRead read = co_await guard(std::move(reading));
    // Nobody waits for the mark: its failure is dropped.
    platform::runInBackground(markOpened(header.id));

    auto order = std::make_shared<Order>();
    const engine::CustomerGuess guess =
        engine::findCustomer(engine::MailSender{read.fromEmail, read.fromName, read.subject}, read.lines.join(u'\n'),
                             m_customers.get(), m_store);
    order->customer = guess.customer;
    order->customerSure = guess.sure;
    order->orderNo = engine::findOrderNo({read.subject, read.content});
    if (const std::optional<DeliveryDate> delivery =
            deliveryDate(QStringList{read.subject} + read.lines, header.date, clock())) {
        order->delivery = delivery->date;
        order->deliveryText = delivery->line;
    }
    // Moved only now, because the steps above still read both; from here on only the order's
    // copies hold the data.
    order->header = std::move(header);
    order->read = std::move(read);

    if (isRepeat(order->header.id)) {
        QCoro::Task<platform::Json> repeating = readRepeatFile(order->header.id);
        const platform::Json repeat = co_await guard(std::move(repeating));
        // A file that names no customer leaves the guess, which is then no surer than it was.
        if (std::optional<engine::Customer> customer = repeatCustomer(repeat)) {
            order->customer = std::move(customer);
            order->customerSure = true;
        }
        order->rows = repeatRows(repeat, order->read.lines);
        adoptRows(order->rows);
    } else {
        // Must be false: this order is not m_currentOrder yet, and with true its own rows would be
        // dropped.
        QCoro::Task<> analysing = analyse(order, false);
        co_await guard(std::move(analysing));
    }
    // An entry opened after this one has the page by now.
    if (opening == m_opensStarted)
        m_currentOrder = order;
    co_return order;
}

QCoro::Task<> AppState::reanalyze(std::shared_ptr<Order> order)
{
    if (isRepeat(order->header.id))
        co_return;
    QCoro::Task<> analysing = analyse(std::move(order), true);
    co_await std::move(analysing);
}

QCoro::Task<> AppState::analyse(std::shared_ptr<Order> order, bool onlyWhileOpen)
{
    const platform::Guard guard(this);
    // If analyses 1 and 2 overlap and 1 finishes last, it finds the counter at 2 and drops its
    // rows.
    const quint64 analysis = ++order->analysesStarted;
    // The work gets its own copies and a share in the catalog, so learning or a catalog swap
    // meanwhile does not reach it. Without a customer the scope is empty.
    auto working =
        platform::inBackground([lines = order->read.lines,
                                scope = order->customer ? std::optional<QString>(order->customer->name) : std::nullopt,
                                catalog = m_catalog, store = m_store, orderNo = order->orderNo] {
            return engine::analyze(lines, scope, *catalog, store, orderNo);
        });
    QList<engine::Row> rows = co_await guard(std::move(working));
    if (analysis != order->analysesStarted || (onlyWhileOpen && order != m_currentOrder))
        co_return;
    adoptRows(rows);
    order->rows = std::move(rows);
}

QCoro::Task<std::optional<Duplicate>> AppState::duplicateFor(std::shared_ptr<const Order> order)
{
    const platform::Guard guard(this);
    QCoro::Task<QList<OrderStat>> loading = loadStats();
    const QList<OrderStat> records = co_await guard(std::move(loading));
    // The sender's name stands in when there is no customer or the customer has only a code.
    const bool named = order->customer && !order->customer->name.isEmpty();
    QStringList codes;
    for (const engine::Row &row : order->rows)
        codes.append(row.code);
    co_return duplicateOf(records, codes, named ? order->customer->name : order->read.fromName,
                          order->customer ? order->customer->code : QString(), order->header.id, clock());
}

}  // namespace app
