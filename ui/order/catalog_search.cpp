/*
 * Gives each search the next number and runs it in the background. An answer is stored and
 * announced only when its number is higher than the last one shown. Without a catalog the answer
 * is an empty list.
 */
#include "ui/order/catalog_search.h"

#include "platform/background.h"
#include "platform/background_work.h"
#include "platform/lifetime_guard.h"

namespace ui {

CatalogSearch::CatalogSearch(std::shared_ptr<const engine::Catalog> catalog, qsizetype limit, QObject *parent)
    : QObject(parent)
    , m_catalog(std::move(catalog))
    , m_limit(limit)
{}

void CatalogSearch::search(QString query, bool activeOnly)
{
    platform::runInBackground(run(++m_asked, std::move(query), activeOnly));
}

QCoro::Task<> CatalogSearch::run(quint64 generation, QString query, bool activeOnly)
{
    const platform::Guard guard(this);
    QList<engine::Item> results;
    if (m_catalog) {
        // The job has its own share of the catalog and copies of the rest, so the worker uses
        // nothing of this object.
        const auto job = [catalog = m_catalog, query, limit = m_limit, activeOnly] {
            return catalog->search(query, limit, activeOnly);
        };
        QCoro::Task<QList<engine::Item>> searching = platform::inBackground(job);
        results = co_await guard(std::move(searching));
    }
    // Answers may end in any order: an older one never replaces a newer one.
    if (generation <= m_shown)
        co_return;
    // With 1, 2 and 3 asked and 2 ending first, 2 is shown, 1 is dropped and 3 still replaces it.
    // Both members are set before found(), so its receivers read the new results and a correct
    // current().
    m_results = std::move(results);
    m_shown = generation;
    emit found();
}

}  // namespace ui
