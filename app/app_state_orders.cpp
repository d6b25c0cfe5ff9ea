/*
 * Stores what the user settles about orders (whose customer a sender is, which code a line means,
 * which texts are no items, how many pieces a box holds) and answers questions about rows from the
 * catalog and the customer list. Learned codes and senders live in m_store and are written out
 * from there, while the marks for non-items and the box sizes are read from their stored document,
 * changed and written back. Without a catalog the lookups answer with nothing instead of failing.
 */
#include "app/app_state.h"

#include "app/catalog/catalog_loading_p.h"
#include "app/catalog/not_items.h"
#include "app/catalog/row_totals.h"
#include "app/storage/snapshot_writer_p.h"
#include "app/storage/write_gate_p.h"
#include "engine/item_lines.h"
#include "engine/learned_store_json.h"
#include "engine/text_keys.h"
#include "platform/background_work.h"
#include "platform/lifetime_guard.h"

namespace app {

namespace {

const QString notItemsDocument = QStringLiteral("not_items");

}  // namespace

void AppState::fillTotals(engine::Row &row) const
{
    if (m_catalog)
        app::fillTotals(*m_catalog, row);
}

QCoro::Task<bool> AppState::confirmCustomer(Order order)
{
    if (!order.customer)
        co_return false;
    m_store.rememberCustomer(order.read.fromEmail, *order.customer);
    const platform::Guard guard(this);
    co_await guard(m_storage.writeJson(QStringLiteral("senders"), engine::sendersToJson(m_store.senders())));
    // True only when the mail has a sender address and the store does not count it as shared
    // between customers.
    co_return !order.read.fromEmail.isEmpty() && !m_store.isShared(order.read.fromEmail);
}

QCoro::Task<> AppState::learn(Order order, engine::Row row)
{
    // Learned under the customer's name, or under an empty name without one. A row with no source
    // line has nothing to key on, yet the steps below still run for it.
    if (!row.src.isEmpty())
        m_store.learn(order.customer ? order.customer->name : QString(), engine::norm(row.src), row.code);
    const platform::Guard guard(this);
    QCoro::Task<> remembering = rememberOcrFix(order, row);
    co_await guard(std::move(remembering));
    QCoro::Task<> writing = learnedWrites().write();
    co_await guard(std::move(writing));
    notify();
}

SnapshotWriter &AppState::learnedWrites()
{
    // Made on first use and then shared by later writes. The outer function copies the learned
    // entries; the inner one works on that copy alone, without touching m_store.
    if (!m_learnedWrites)
        m_learnedWrites = std::make_unique<SnapshotWriter>(m_storage, *m_writeGate, QStringLiteral("learned"), [this] {
            return [learned = m_store.learned()] { return engine::learnedToJson(learned); };
        });
    return *m_learnedWrites;
}

QStringList AppState::notItems() const
{
    return NotItems::fromJson(m_storage.readJson(notItemsDocument)).keys();
}

bool AppState::isNotItem(const QString &text) const
{
    return NotItems::fromJson(m_storage.readJson(notItemsDocument)).contains(engine::norm(text));
}

QCoro::Task<> AppState::setNotItem(QString text, bool on)
{
    // The same normalising as in isNotItem, so that a mark is found again; a text that normalises
    // to nothing cannot be marked.
    const QString key = engine::norm(text);
    if (key.isEmpty())
        co_return;
    NotItems marked = NotItems::fromJson(m_storage.readJson(notItemsDocument));
    marked.set(key, on);
    const platform::Guard guard(this);
    co_await guard(m_storage.writeJson(notItemsDocument, marked.toJson()));
    notify();
}

bool AppState::looksMissing(const QString &text) const
{
    // The text is judged first, so storage is read only for lines that look like items.
    return engine::looksLikeItem(text) && !isNotItem(text);
}

bool AppState::isInactive(const engine::Row &row) const
{
    if (!m_catalog || row.code.isEmpty())
        return false;
    const engine::Item *item = m_catalog->byCode(row.code);
    // A code the catalog does not know is not reported as inactive.
    return item && !item->active();
}

QString AppState::afmOf(const Order &order) const
{
    if (!order.customer || !m_customers)
        return {};
    return m_customers->afmByCode().value(order.customer->code);
}

std::optional<double> AppState::perBoxOf(const QString &code) const
{
    if (!m_catalog)
        return std::nullopt;
    const engine::Item *item = m_catalog->byCode(code);
    return item ? item->piecesPerBox() : std::nullopt;
}

QCoro::Task<> AppState::setPerBox(QString code, int pieces)
{
    const QString name = QStringLiteral("per_box");
    platform::Json perBox = m_storage.readJson(name);
    if (!perBox.is_object())
        perBox = platform::Json::object();
    // Setting 12 for "A1" replaces only that entry; the box sizes of other codes stay.
    perBox[platform::toUtf8(code)] = pieces;
    const platform::Guard guard(this);
    co_await guard(m_storage.writeJson(name, std::move(perBox)));
    // A catalog load that starts meanwhile reads the stored value itself; one
    // that swapped in while this applied is not replaced by the older catalog.
    if (const std::shared_ptr<const engine::Catalog> base = m_catalog) {
        auto applying = platform::inBackground([base, code, pieces] {
            return base->applyPerBox({{code, double(pieces)}});
        });
        std::shared_ptr<const engine::Catalog> applied = co_await guard(std::move(applying));
        if (m_catalog == base)
            m_catalog = std::move(applied);
    }
    notify();
}

}  // namespace app
