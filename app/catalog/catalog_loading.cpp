/*
 * Builds the catalog and customer list from stored workbooks or the demo ones, and lets a caller
 * wait until no load is running. The pieces per box are laid on in order, boxes file first and the
 * user's values last, so the later value wins.
 */
#include "app/catalog/catalog_loading_p.h"
#include "app/storage/erp_file.h"
#include "engine/xlsx_reader.h"

#include <QCoroSignal>
#include <QFile>

namespace app {

namespace {

std::optional<QByteArray> resource(const QString &name)
{
    QFile file(QStringLiteral(":/demo/") + name);
    // A resource that cannot be opened counts as a file that is not stored.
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
    // The import's parsed items serve only if they came from these very bytes; otherwise the
    // workbook is read again.
    const bool read = files.itemsRead && files.itemsReadFrom == *files.items;
    built.base = read ? files.itemsRead : engine::Catalog::fromSheet(engine::readXlsx(*files.items));
    if (files.boxes)
        built.base = built.base->applyPerBox(engine::loadPerBox(engine::readXlsx(*files.boxes)));
    // Without user values both pointers share one catalog.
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
    // Checked again after each signal, because a new load may have begun before this coroutine
    // resumes.
    while (m_running > 0)
        co_await qCoro(this, &CatalogLoads::settled);
}

}  // namespace app
