#pragma once

// The catalog searched in a background worker as the clerk types: the screen
// never stalls, and an older answer never replaces a newer one.
#include "engine/catalog.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <memory>

namespace ui {

class CatalogSearch final : public QObject {
    Q_OBJECT

public:
    CatalogSearch(std::shared_ptr<const engine::Catalog> catalog, qsizetype limit, QObject *parent = nullptr);

    // Starts the search; found() follows once it is the newest to end.
    void search(QString query, bool activeOnly = true);
    const QList<engine::Item> &results() const { return m_results; }
    // The results are those of the last search asked for.
    bool current() const { return m_shown == m_asked; }

signals:
    void found();

private:
    QCoro::Task<> run(quint64 generation, QString query, bool activeOnly);

    std::shared_ptr<const engine::Catalog> m_catalog;
    qsizetype m_limit;
    QList<engine::Item> m_results;
    quint64 m_asked = 0;
    quint64 m_shown = 0;
};

}  // namespace ui
