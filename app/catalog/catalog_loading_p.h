#pragma once

#include "engine/catalog.h"
#include "engine/customers.h"
#include "platform/json.h"

#include <QByteArray>
#include <QObject>
#include <QCoroTask>

#include <memory>
#include <optional>

namespace app {

// The workbooks a catalog is built from; none where no file is stored.
struct CatalogFiles {
    std::optional<QByteArray> items;
    std::optional<QByteArray> boxes;
    std::optional<QByteArray> customers;
    // The items as an import already read them from these bytes, if it did.
    QByteArray itemsReadFrom;
    std::shared_ptr<const engine::Catalog> itemsRead;
};

// The demo company's three workbooks from the program's resources.
CatalogFiles demoCatalogFiles();

// What one load built. Without an items file there is no catalog, and the
// customer list in use stays (hasItems false).
struct BuiltCatalog {
    bool hasItems = false;
    // The items with the boxes file applied, before the user's own values, so
    // that values the user changed during the load can be laid over it again.
    std::shared_ptr<const engine::Catalog> base;
    std::shared_ptr<const engine::Catalog> catalog;
    std::shared_ptr<const engine::Customers> customers;
};

// Reads the workbooks and builds catalog and customer list; the user's own
// pieces per box win over the boxes file. Throws the reader's FormatError.
BuiltCatalog buildCatalog(const CatalogFiles &files, const engine::PerBoxMap &userPerBox);

// The document "per_box": item code → number; entries that are not numbers are left out.
engine::PerBoxMap perBoxFromJson(const platform::Json &document);

// The catalog loads under way. Each load takes a number when it starts; only the
// one started last may put its result in place, so a load that an import or a
// removal started later is never undone by an older one that ends after it.
class CatalogLoads : public QObject {
    Q_OBJECT

public:
    quint64 begin()
    {
        ++m_running;
        return ++m_latest;
    }
    bool isLatest(quint64 load) const { return load == m_latest; }
    void end()
    {
        if (--m_running == 0)
            emit settled();
    }
    QCoro::Task<> untilSettled();

signals:
    void settled();

private:
    int m_running = 0;
    quint64 m_latest = 0;
};

}  // namespace app
