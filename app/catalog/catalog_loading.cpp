#include "app/app_state.h"
#include "platform/background_work.h"
#include "app/catalog/catalog_loading_p.h"
#include "app/system/error_text.h"
#include "app/storage/translation.h"
#include "base/user_error.h"
#include "engine/xlsx_reader.h"
#include "platform/errors.h"

#include <QCoroSignal>
#include <QFile>
#include <QPointer>
#include <QThreadPool>

namespace app {

namespace {

std::optional<QByteArray> resource(const QString &name)
{
    QFile file(QStringLiteral(":/demo/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

}  // namespace

CatalogFiles demoCatalogFiles()
{
    CatalogFiles files;
    files.items = resource(erpFileName(ErpFile::items));
    files.boxes = resource(erpFileName(ErpFile::boxes));
    files.customers = resource(erpFileName(ErpFile::customers));
    return files;
}

BuiltCatalog buildCatalog(const CatalogFiles &files, const engine::PerBoxMap &userPerBox)
{
    BuiltCatalog built;
    if (!files.items)
        return built;
    built.hasItems = true;
    const bool read = files.itemsRead && files.itemsReadFrom == *files.items;
    built.base = read ? files.itemsRead : engine::Catalog::fromSheet(engine::readXlsx(*files.items));
    if (files.boxes)
        built.base = built.base->applyPerBox(engine::loadPerBox(engine::readXlsx(*files.boxes)));
    built.catalog = userPerBox.isEmpty() ? built.base : built.base->applyPerBox(userPerBox);
    if (files.customers)
        built.customers = engine::Customers::fromSheet(engine::readXlsx(*files.customers));
    return built;
}

engine::PerBoxMap perBoxFromJson(const platform::Json &document)
{
    engine::PerBoxMap perBox;
    if (!document.is_object())
        return perBox;
    for (const auto &[code, value] : document.items()) {
        if (value.is_number())
            perBox.insert(QString::fromStdString(code), value.get<double>());
    }
    return perBox;
}

QCoro::Task<> CatalogLoads::untilSettled()
{
    while (m_running > 0)
        co_await qCoro(this, &CatalogLoads::settled);
}

QCoro::Task<> AppState::loadCatalog()
{
    if (demoMode()) {
        co_await _loadDemoCatalog();
        co_return;
    }
    co_await buildAndSwapCatalog(false);
}

QCoro::Task<> AppState::_loadDemoCatalog()
{
    co_await buildAndSwapCatalog(true);
}

QCoro::Task<> AppState::waitForCatalog()
{
    co_await m_catalogLoads->untilSettled();
}

QCoro::Task<> AppState::buildAndSwapCatalog(bool demo)
{
    const QPointer<AppState> self(this);
    const quint64 load = m_catalogLoads->begin();
    const QString perBoxName = QStringLiteral("per_box");
    engine::PerBoxMap userPerBox = perBoxFromJson(m_storage.readJson(perBoxName));
    std::optional<BuiltCatalog> built;
    std::exception_ptr failure;
    try {
        CatalogFiles files;
        if (!demo) {
            // Taken before the reads, which see the file of the import that read these items.
            files.itemsReadFrom = std::exchange(m_importedItemsBytes, {});
            files.itemsRead = std::exchange(m_importedItems, {});
            files.items = co_await m_storage.readFile(ErpFile::items);
            if (!self)
                co_return;
            files.boxes = co_await m_storage.readFile(ErpFile::boxes);
            if (!self)
                co_return;
            files.customers = co_await m_storage.readFile(ErpFile::customers);
            if (!self)
                co_return;
        }
        auto building = platform::inBackground([demo, files = std::move(files), userPerBox] {
            return buildCatalog(demo ? demoCatalogFiles() : files, userPerBox);
        });
        built = co_await std::move(building);
        if (!self)
            co_return;
        // Pieces per box the user set while the build ran are laid over it again.
        for (engine::PerBoxMap now = perBoxFromJson(m_storage.readJson(perBoxName));
             built->hasItems && now != userPerBox && m_catalogLoads->isLatest(load);
             now = perBoxFromJson(m_storage.readJson(perBoxName))) {
            userPerBox = now;
            auto applying = platform::inBackground([base = built->base, now] { return base->applyPerBox(now); });
            built->catalog = co_await std::move(applying);
            if (!self)
                co_return;
        }
    } catch (const std::exception &caught) {
        failure = std::make_exception_ptr(platform::AppError(QStringLiteral("Ο κατάλογος δεν διαβάστηκε: {0}"),
                                                             {base::userErrorOf(caught).message()}));
    }
    if (!self)
        co_return;
    if (m_catalogLoads->isLatest(load)) {
        if (demo)
            applySettings();
        if (failure) {
            m_error = failure;
        } else {
            // Catalog and customers change together, so no reader sees one without the other.
            std::swap(m_catalog, built->catalog);
            if (built->hasItems)
                std::swap(m_customers, built->customers);
        }
        notify();
    }
    // What was replaced (or never used) is freed in a worker: a large catalog
    // takes the UI thread tens of milliseconds to free.
    if (built)
        QThreadPool::globalInstance()->start([discarded = std::move(*built)]() mutable { discarded = {}; });
    m_catalogLoads->end();
    co_await waitForCatalog();
}

}  // namespace app
