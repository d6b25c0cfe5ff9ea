/*
 * Takes in ERP files such as items, boxes and customers, keeps them in storage and builds the
 * in-memory catalog from them on a worker thread. An import counts the records, writes the bytes
 * and notes name and count in m_settings; after that the settings are saved and the catalog is
 * rebuilt. Overlapping builds are numbered through m_catalogLoads, and a build that has been
 * overtaken puts nothing in place. For files imported from a path the modification time is kept
 * too, which is how reloadChangedFiles finds out that something has to be read again.
 */
#include "app/app_state.h"
#include "app/catalog/catalog_loading_p.h"
#include "app/catalog/erp_import_p.h"
#include "app/storage/files.h"
#include "base/user_error.h"
#include "platform/background_work.h"
#include "platform/errors.h"
#include "platform/lifetime_guard.h"

#include <QThreadPool>

#include <algorithm>

namespace app {

namespace {

// The modification time shares the fileCounts map with the record count, so it needs a key of its
// own beside the bare erpName.
QString timeKey(ErpFile kind)
{
    return erpName(kind) + QStringLiteral("_time");
}

}  // namespace

// Counting comes first: when countImport throws, nothing has been written and the stored file of
// this kind stays as it was.
QCoro::Task<QString> AppState::storeImport(ErpFile kind, QString fileName, QByteArray bytes)
{
    const platform::Guard guard(this);
    // The worker gets its own copy of the bytes, because the same bytes are moved on into
    // keepImport afterwards.
    auto reading = platform::inBackground([kind, bytes] { return countImport(kind, bytes); });
    ImportCount count = co_await guard(std::move(reading));
    // Made before the next statement moves the count away.
    const QString text = countText(kind, count);
    co_await guard(keepImport(kind, std::move(fileName), std::move(bytes), std::move(count)));
    co_return text;
}

// Changes m_settings in memory without saving it, so that a caller with several files can save
// once; the caller has to do so after the last one.
QCoro::Task<> AppState::keepImport(ErpFile kind, QString fileName, QByteArray bytes, ImportCount count)
{
    const platform::Guard guard(this);
    co_await guard(m_storage.writeFile(kind, bytes));
    m_settings.fileNames.insert(erpName(kind), fileName);
    m_settings.fileCounts.insert(erpName(kind), count.records);
    if (kind == ErpFile::items) {
        // The parsed items stay together with the bytes they came from, for the next
        // buildAndSwapCatalog to pick up both.
        m_importedItemsBytes = bytes;
        m_importedItems = std::move(count.items);
        // New items need their pieces per box imported again.
        m_settings.demo = false;
        // Writing nullopt deletes the stored file. The name and count go after it, so a failed
        // delete leaves them describing a file that is still there.
        co_await guard(m_storage.writeFile(ErpFile::boxes, std::nullopt));
        m_settings.fileNames.remove(erpName(ErpFile::boxes));
        m_settings.fileCounts.remove(erpName(ErpFile::boxes));
    }
}

QCoro::Task<QString> AppState::importFile(ErpFile kind, QString fileName, QByteArray bytes)
{
    const platform::Guard guard(this);
    QString count = co_await guard(storeImport(kind, std::move(fileName), std::move(bytes)));
    co_await guard(saveSettings(m_settings));
    co_await guard(loadCatalog());
    co_return count;
}

// Imports like importFile and then remembers the path and time. Both are noted after the import
// has succeeded, which is why the settings are saved a second time here.
QCoro::Task<QString> AppState::importFileAt(ErpFile kind, QString path)
{
    const platform::Guard guard(this);
    // Taken before reading: a change after this point is seen at the next start.
    const std::optional<qint64> time = modified(path);
    std::optional<QByteArray> bytes = co_await guard(read(path));
    if (!bytes)
        throw platform::AppError(QStringLiteral("Δεν βρέθηκε το αρχείο {0}"), {path});
    QString count = co_await guard(importFile(kind, fileNameOfPath(path), std::move(*bytes)));
    m_settings.filePaths.insert(erpName(kind), path);
    // With the old boxes path left in place, the next reloadChangedFiles that finds a change would
    // bring the old boxes file back beside the new items.
    if (kind == ErpFile::items)
        m_settings.filePaths.remove(erpName(ErpFile::boxes));
    // An unknown time is stored as 0. Once the file's real time can be read it differs from 0, so
    // the file counts as changed and is imported again.
    m_settings.fileCounts.insert(timeKey(kind), time.value_or(0));
    co_await guard(saveSettings(m_settings));
    co_return count;
}

// Dropping the path as well keeps reloadChangedFiles from fetching the file again.
QCoro::Task<> AppState::removeFile(ErpFile kind)
{
    const platform::Guard guard(this);
    m_settings.filePaths.remove(erpName(kind));
    co_await guard(m_storage.writeFile(kind, std::nullopt));
    m_settings.fileNames.remove(erpName(kind));
    m_settings.fileCounts.remove(erpName(kind));
    co_await guard(saveSettings(m_settings));
    co_await guard(loadCatalog());
}

// One changed file is enough to import again each kind that has a path, since new items throw away
// the stored boxes. The catalog is not loaded from here; that is left to the caller.
QCoro::Task<> AppState::reloadChangedFiles()
{
    const platform::Guard guard(this);
    const bool changed = std::any_of(allErpFiles.cbegin(), allErpFiles.cend(), [this](ErpFile kind) {
        const auto path = m_settings.filePaths.constFind(erpName(kind));
        if (path == m_settings.filePaths.cend())
            return false;
        const std::optional<qint64> time = modified(*path);
        const auto stored = m_settings.fileCounts.constFind(timeKey(kind));
        // A file whose time cannot be read counts as unchanged, so its stored copy stays in use. A
        // path without a stored time counts as changed.
        return time && (stored == m_settings.fileCounts.cend() || *stored != *time);
    });
    if (!changed)
        co_return;
    try {
        // The items re-import deletes the stored boxes file; it comes back when
        // the boxes file is not re-imported from its path in its place.
        const QString boxes = erpName(ErpFile::boxes);
        // Bytes, names and counts are copied before the loop, because keepImport for the items
        // removes the boxes from all three places.
        const std::optional<QByteArray> keptBoxes = co_await guard(m_storage.readFile(ErpFile::boxes));
        const TextMap keptNames = m_settings.fileNames;
        const CountMap keptCounts = m_settings.fileCounts;
        QList<ErpFile> reimported;
        // This needs the items to come before the boxes in allErpFiles: the other way round, the
        // items would delete the boxes file that was just imported.
        for (ErpFile kind : allErpFiles) {
            if (!m_settings.filePaths.contains(erpName(kind)))
                continue;
            const QString path = m_settings.filePaths.value(erpName(kind));
            try {
                const std::optional<qint64> time = modified(path);
                std::optional<QByteArray> bytes = co_await guard(read(path));
                if (!bytes)
                    continue;
                // storeImport is used instead of importFile, so settings are not saved and the
                // catalog is not rebuilt once per file.
                co_await guard(storeImport(kind, fileNameOfPath(path), std::move(*bytes)));
                m_settings.fileCounts.insert(timeKey(kind), time.value_or(0));
                reimported.append(kind);
            } catch (const std::exception &) {
                // This kind keeps its stored file; the next one follows.
            }
        }
        // Example: the items file changed and the boxes path leads nowhere. The items are imported
        // and delete the stored boxes, the boxes read gives nothing, and the kept copy is written
        // back with its name and count. Boxes that had no path stay deleted, as after an import of
        // items by hand.
        if (reimported.contains(ErpFile::items) && !reimported.contains(ErpFile::boxes) && keptBoxes
            && m_settings.filePaths.contains(boxes)) {
            co_await guard(m_storage.writeFile(ErpFile::boxes, keptBoxes));
            if (keptNames.contains(boxes))
                m_settings.fileNames.insert(boxes, keptNames.value(boxes));
            if (keptCounts.contains(boxes))
                m_settings.fileCounts.insert(boxes, keptCounts.value(boxes));
        }
        applySettings();
        co_await guard(writeSettings());
    } catch (const std::exception &) {
        // Start-up goes on with what is stored.
    }
}

QCoro::Task<> AppState::loadCatalog()
{
    if (demoMode()) {
        co_await loadDemoCatalog();
        co_return;
    }
    co_await buildAndSwapCatalog(false);
}

QCoro::Task<> AppState::loadDemoCatalog()
{
    co_await buildAndSwapCatalog(true);
}

QCoro::Task<> AppState::waitForCatalog()
{
    co_await m_catalogLoads->untilSettled();
}

// Does not throw when a build fails: the failure goes to m_error and the catalog in use stays. It
// returns once m_catalogLoads has settled, so a caller whose load was overtaken also finds the
// newest result in place.
QCoro::Task<> AppState::buildAndSwapCatalog(bool demo)
{
    const platform::Guard guard(this);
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
            // Emptied while being taken, so the parsed items serve one build and are not held in
            // memory after it.
            files.itemsRead = std::exchange(m_importedItems, {});
            files.items = co_await guard(m_storage.readFile(ErpFile::items));
            files.boxes = co_await guard(m_storage.readFile(ErpFile::boxes));
            files.customers = co_await guard(m_storage.readFile(ErpFile::customers));
        }
        auto building = platform::inBackground([demo, files = std::move(files), userPerBox] {
            return buildCatalog(demo ? demoCatalogFiles() : files, userPerBox);
        });
        built = co_await guard(std::move(building));
        // Pieces per box the user set while the build ran are laid over it again.
        for (engine::PerBoxMap now = perBoxFromJson(m_storage.readJson(perBoxName));
             built->hasItems && now != userPerBox && m_catalogLoads->isLatest(load);
             now = perBoxFromJson(m_storage.readJson(perBoxName))) {
            // The stored map is read again after each round. If the user changes a value while
            // applyPerBox runs, the maps differ once more and another round follows; the loop ends
            // when they agree or a newer load has begun.
            userPerBox = now;
            // Each round starts from the base and not from the previous round's catalog, so a
            // value the user has taken back does not linger.
            auto applying = platform::inBackground([base = built->base, now] { return base->applyPerBox(now); });
            built->catalog = co_await guard(std::move(applying));
        }
    } catch (const std::exception &caught) {
        failure = std::make_exception_ptr(platform::AppError(QStringLiteral("Ο κατάλογος δεν διαβάστηκε: {0}"),
                                                             {base::userErrorOf(caught).message()}));
    }
    // An overtaken load leaves catalog, customers and m_error alone; the newer load reports for
    // itself.
    if (m_catalogLoads->isLatest(load)) {
        if (demo)
            applySettings();
        // Checked before the result: when applyPerBox throws, built is already filled, yet the old
        // catalog has to stay.
        if (failure) {
            m_error = failure;
        } else {
            // Catalog and customers change together, so no reader sees one without the other.
            std::swap(m_catalog, built->catalog);
            if (built->hasItems) {
                std::swap(m_customers, built->customers);
                // The store gets a plain pointer, so it must hear of the new list before the old
                // one, now inside built, is freed below.
                m_store.useCustomerList(m_customers.get());
            }
        }
        notify();
    }
    // What was replaced (or never used) is freed in a worker: a large catalog
    // takes the UI thread tens of milliseconds to free.
    if (built)
        QThreadPool::globalInstance()->start([discarded = std::move(*built)]() mutable { discarded = {}; });
    // Comes after the swap and notify, so that whoever waits for the load finds its result, and
    // before the wait below, so that this load does not wait for itself.
    m_catalogLoads->end();
    co_await guard(waitForCatalog());
}

}  // namespace app
