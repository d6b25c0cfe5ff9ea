/*
 * Counts the records in an ERP workbook and words the result for display, with two helpers that
 * take the name from a path and the time from a file. The kind decides both how the workbook is
 * read and how the count is worded, so countText must get the same kind that countImport was
 * given. An items import also hands on the catalog it parsed, so its user need not read the
 * workbook again.
 */
#include "app/catalog/erp_import_p.h"
#include "app/storage/counts.h"
#include "app/storage/translation.h"
#include "engine/catalog.h"
#include "engine/customers.h"
#include "engine/xlsx_reader.h"

#include <QFileInfo>

#include <algorithm>

namespace app {

ImportCount countImport(ErpFile kind, const QByteArray &bytes)
{
    // Read before the kind is looked at, so bytes that are no workbook throw for each kind alike.
    const engine::Sheet sheet = engine::readXlsx(bytes);
    switch (kind) {
    case ErpFile::items: {
        auto catalog = engine::Catalog::fromSheet(sheet);
        const auto &items = catalog->items();
        const auto withPerBox = std::count_if(items.cbegin(), items.cend(),
                                              [](const engine::Item &item) { return item.piecesPerBox().has_value(); });
        // Braced initializers run from left to right, so the size is taken before the catalog
        // pointer is moved away.
        return {.records = items.size(), .withPerBox = withPerBox, .items = std::move(catalog)};
    }
    case ErpFile::boxes:
        return {.records = engine::loadPerBox(sheet).size()};
    case ErpFile::customers:
        return {.records = engine::Customers::fromSheet(sheet)->list().size()};
    }
    Q_UNREACHABLE();
}

QString countText(ErpFile kind, const ImportCount &count)
{
    switch (kind) {
    case ErpFile::items:
        return i18n::trCount(count.records, QStringLiteral("{0} είδος, {1} με τεμάχια ανά κιβώτιο"),
                             QStringLiteral("{0} είδη, {1} με τεμάχια ανά κιβώτιο"), i18n::countText(count.withPerBox));
    case ErpFile::boxes:
        return i18n::trCount(count.records, QStringLiteral("{0} είδος"), QStringLiteral("{0} είδη"));
    case ErpFile::customers:
        return i18n::trCount(count.records, QStringLiteral("{0} πελάτης"), QStringLiteral("{0} πελάτες"));
    }
    Q_UNREACHABLE();
}

QString fileNameOfPath(QStringView path)
{
    // lastIndexOf gives -1 for a missing separator, so a bare name is cut at 0 and returned whole,
    // while "C:\data/items.xlsx" gives "items.xlsx". A path that ends in a separator gives an
    // empty name.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1).toString();
}

std::optional<qint64> modified(const QString &path)
{
    const QFileInfo info(path);
    // A missing file has no valid time to convert.
    if (!info.exists())
        return std::nullopt;
    return info.lastModified().toMSecsSinceEpoch();
}

}  // namespace app
