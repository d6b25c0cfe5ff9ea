/*
 * Drives imports, re-imports and removals of the items, boxes and customers workbooks through the
 * application state and checks what each leaves behind in the catalog in use, in the settings
 * (names, paths, counts, times) and in the stored copies. The workbooks are built in memory; tests
 * that import from a path first write them to disk with a chosen modification time, because a
 * later start decides by that time whether to import again. A second start() in a test stands for
 * a restart and sees what the earlier state stored. Tasks run to their end before the next check,
 * except in the last test, which destroys the state while an operation is still waiting.
 */
#include "app/catalog/erp_import_p.h"
#include "app/storage/translation.h"
#include "app/system/error_text.h"
#include "engine/format_error.h"
#include "platform/errors.h"
#include "platform/lifetime_guard.h"

#include "tests/app/app_state_fixture.h"
#include "tests/support/qt_printers.h"
#include "tests/support/xlsx_builder.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSemaphore>
#include <QThreadPool>

#include <functional>
#include <utility>

using namespace app;
using testsupport::runTask;
using testsupport::xlsxFromRows;

namespace {

// Only A1 carries pieces per box; the rows of A2 and A3 end one cell early. That is why the import
// reports 3 items and 1 with pieces per box, and why a value seen later for A2 or A3 must come
// from the boxes file or from the per_box document.
const QByteArray items =
    xlsxFromRows({{QStringLiteral("Κωδικός"), QStringLiteral("Περιγραφή"), QStringLiteral("Τεμ/Κιβώτιο")},
                  {QStringLiteral("A1"), QStringLiteral("ΟΥΖΟ 700ML"), QStringLiteral("12")},
                  {QStringLiteral("A2"), QStringLiteral("ΤΣΙΠΟΥΡΟ 200ML")},
                  {QStringLiteral("A3"), QStringLiteral("ΚΡΑΣΙ ΛΕΥΚΟ 750ML")}});
// Fills in exactly the two items that the items workbook leaves without a value. It has no name
// column, so it also serves as a customers file that does not fit.
const QByteArray boxes = xlsxFromRows({{QStringLiteral("Κωδικός"), QStringLiteral("Τεμ/Κιβώτιο")},
                                       {QStringLiteral("A2"), QStringLiteral("24")},
                                       {QStringLiteral("A3"), QStringLiteral("6")}});
// Has a code column but none for pieces per box, so it doubles as a boxes file that must be
// refused.
const QByteArray customers = xlsxFromRows({{QStringLiteral("Κωδικός"), QStringLiteral("Επωνυμία")},
                                           {QStringLiteral("C1"), QStringLiteral("Ταβέρνα Άλφα")},
                                           {QStringLiteral("C2"), QStringLiteral("Μπαρ Βήτα")}});

// An empty result has three possible causes: no catalog, no item with this code, or an item
// without a value. A test that needs to tell them apart has to check the catalog itself.
std::optional<double> perBox(const AppState &state, const QString &code)
{
    const engine::Item *item = state.catalog() ? state.catalog()->byCode(code) : nullptr;
    return item ? item->piecesPerBox() : std::nullopt;
}

// Every item as one text, for comparing two catalogs.
QStringList itemTexts(const engine::Catalog &catalog)
{
    QStringList texts;
    // A missing value is written as -1, so A3 without pieces per box becomes "A3|ΚΡΑΣΙ ΛΕΥΚΟ
    // 750ML|-1|1". The list follows the order of items(), so two catalogs that differ only in
    // order compare as different.
    for (const engine::Item &item : catalog.items())
        texts.append(QStringList{item.code(), item.name(), QString::number(item.piecesPerBox().value_or(-1)),
                                 QString::number(item.active())}
                         .join(u'|'));
    return texts;
}

// Keeps every worker of the shared pool busy until released, so that what an
// operation hands to a worker ends only after the test has gone on. It holds
// them all before the test goes on, and it outlives every job it queued.
class HeldWorkers {
public:
    // The thread count is read once and kept, so the numbers of jobs queued, awaited and released
    // agree even if the pool's limit is changed later.
    HeldWorkers() : m_count(QThreadPool::globalInstance()->maxThreadCount())
    {
        for (int i = 0; i < m_count; ++i) {
            QThreadPool::globalInstance()->start([this] {
                m_holding.release();
                m_released.acquire();
                m_finished.release();
            });
        }
        // Each job gives one permit and then blocks, so m_count permits can only come from m_count
        // threads held at the same time. Work already running in the pool delays this line until
        // it ends.
        m_holding.acquire(m_count);
    }
    // The jobs reach the semaphores through the captured this, so the members must not go before
    // each job has signalled its end. Releasing first matters when a test leaves early: jobs still
    // blocked would never signal, and the wait would not return.
    ~HeldWorkers()
    {
        release();
        m_finished.acquire(m_count);
    }
    void release()
    {
        // Tests call this and the destructor calls it again; the flag keeps the second call from
        // adding permits. It is a plain bool because the jobs never touch it.
        if (!m_releasedAll)
            m_released.release(m_count);
        m_releasedAll = true;
    }

private:
    const int m_count;
    bool m_releasedAll = false;
    // Each job passes through the three semaphores in this order: it reports that it occupies a
    // thread, waits to be let go, and reports that it is done.
    QSemaphore m_holding;
    QSemaphore m_released;
    QSemaphore m_finished;
};

class ErpImportTest : public StartedStateTest {
protected:
    // A file on disk with a modification time of its own.
    QString onDisk(const QString &name, const QByteArray &bytes, qint64 time = 1700000000000)
    {
        // Calls that give no time share one default, so writing a file again without a time
        // changes its content but not its modification time.
        const QString at = path(name);
        QFile file(at);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        // The time is set only after close() has flushed the data, since a later write would
        // replace it with the current time. Setting it needs an open file, and ReadWrite opens it
        // without truncating.
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(file.setFileTime(QDateTime::fromMSecsSinceEpoch(time), QFileDevice::FileModificationTime));
        return at;
    }
    // Reads the application's own stored copy, not the file the import came from; the result is
    // empty when nothing is stored for this kind.
    std::optional<QByteArray> stored(AppState &state, ErpFile kind) { return runTask(storageOf(state).readFile(kind)); }

    // Items and boxes imported from paths; then the boxes file goes wrong and the
    // items file changes before the next start.
    void expectBoxesKeptAfter(const std::function<void()> &spoilBoxes)
    {
        {
            // The inner block ends the first state before the files change, so that only the next
            // start can notice the change.
            const auto state = start();
            runTask(state->importFileAt(ErpFile::items, onDisk(QStringLiteral("a.xlsx"), items)));
            runTask(state->importFileAt(ErpFile::boxes, onDisk(QStringLiteral("b.xlsx"), boxes)));
        }
        spoilBoxes();
        // The same bytes, 66 seconds later than the default time: the new time alone has to bring
        // about the import.
        onDisk(QStringLiteral("a.xlsx"), items, 1700000066000);
        const auto state = start();
        EXPECT_EQ(stored(*state, ErpFile::boxes), boxes);
        EXPECT_EQ(state->settings().fileNames.value(QStringLiteral("boxes")), QStringLiteral("b.xlsx"));
        EXPECT_EQ(state->settings().fileCounts.value(QStringLiteral("boxes")), 2);
        // Proves that the items really were imported again. Without this check the others would
        // also hold if the second start had imported nothing.
        EXPECT_EQ(state->settings().fileCounts.value(QStringLiteral("items_time")), 1700000066000);
        // The items workbook has no value for A3, so 6 can only come from the boxes that were
        // kept.
        EXPECT_EQ(perBox(*state, QStringLiteral("A3")), 6);
    }
};

}  // namespace

TEST_F(ErpImportTest, ImportingItemsEndsTheDemoAndTheStoredFilesAreLoadedFromThenOn)
{
    const auto state = start();
    // D1001 belongs to the demo catalog. Finding it here gives meaning to the later check that it
    // is gone, which shows that an import replaces the demo items and does not add to them.
    ASSERT_TRUE(state->catalog() && state->catalog()->byCode(QStringLiteral("D1001")));

    EXPECT_EQ(runTask(state->importFile(ErpFile::items, QStringLiteral("είδη.xlsx"), items)),
              QStringLiteral("3 είδη, 1 με τεμάχια ανά κιβώτιο"));
    EXPECT_FALSE(state->settings().demo);
    EXPECT_EQ(state->settings().fileNames.value(QStringLiteral("items")), QStringLiteral("είδη.xlsx"));
    EXPECT_EQ(state->settings().fileCounts.value(QStringLiteral("items")), 3);
    EXPECT_EQ(stored(*state, ErpFile::items), items);
    EXPECT_FALSE(state->catalog()->byCode(QStringLiteral("D1001")));
    EXPECT_EQ(perBox(*state, QStringLiteral("A1")), 12);
    EXPECT_EQ(state->store().shared(), QStringList());  // the demo company's domain went with the demo

    EXPECT_EQ(runTask(state->importFile(ErpFile::customers, QStringLiteral("πελάτες.xlsx"), customers)),
              QStringLiteral("2 πελάτες"));
    const auto restarted = start();
    EXPECT_FALSE(restarted->settings().demo);
    EXPECT_EQ(restarted->catalog()->items().size(), 3);
    EXPECT_EQ(restarted->customers()->list().size(), 2);
}

// The load after an import takes the items the import read instead of reading them again.
TEST_F(ErpImportTest, TheCatalogAnImportHandsOnIsTheOneReadAfresh)
{
    const auto state = start();
    // The user's own value is stored before the import, so the catalog that the import itself puts
    // in place must already contain it.
    platform::Json own = {{"A2", 8}};
    runTask(storageOf(*state).writeJson(QStringLiteral("per_box"), std::move(own)));
    runTask(state->importFile(ErpFile::items, QStringLiteral("a.xlsx"), items));
    // The texts are taken before the reload, which may replace the catalog. The expected list then
    // covers the sources: 12 for A1 from the workbook, 8 for A2 from per_box, and none for A3.
    const QStringList handedOn = itemTexts(*state->catalog());
    runTask(state->loadCatalog());
    EXPECT_EQ(itemTexts(*state->catalog()), handedOn);
    EXPECT_EQ(handedOn, (QStringList{QStringLiteral("A1|ΟΥΖΟ 700ML|12|1"), QStringLiteral("A2|ΤΣΙΠΟΥΡΟ 200ML|8|1"),
                                     QStringLiteral("A3|ΚΡΑΣΙ ΛΕΥΚΟ 750ML|-1|1")}));
}

TEST_F(ErpImportTest, NewItemsDropTheBoxesFileWhileTheUsersOwnValuesWin)
{
    const auto state = start();
    runTask(state->importFile(ErpFile::items, QStringLiteral("a.xlsx"), items));
    EXPECT_EQ(runTask(state->importFile(ErpFile::boxes, QStringLiteral("b.xlsx"), boxes)), QStringLiteral("2 είδη"));
    platform::Json own = {{"A3", 12}};
    // This goes straight to storage, so the catalog is loaded again before its values are checked.
    runTask(storageOf(*state).writeJson(QStringLiteral("per_box"), std::move(own)));
    runTask(state->loadCatalog());
    EXPECT_EQ(perBox(*state, QStringLiteral("A2")), 24);
    EXPECT_EQ(perBox(*state, QStringLiteral("A3")), 12);  // over the boxes file's 6

    // Importing even the identical items workbook drops the boxes file with its name and count. A2
    // thereby loses its 24, while A3 keeps 12 because that value lives in per_box.
    runTask(state->importFile(ErpFile::items, QStringLiteral("a.xlsx"), items));
    EXPECT_FALSE(stored(*state, ErpFile::boxes));
    EXPECT_FALSE(state->settings().fileNames.contains(QStringLiteral("boxes")));
    EXPECT_FALSE(state->settings().fileCounts.contains(QStringLiteral("boxes")));
    EXPECT_EQ(perBox(*state, QStringLiteral("A2")), std::nullopt);
    EXPECT_EQ(perBox(*state, QStringLiteral("A3")), 12);
}

TEST_F(ErpImportTest, AWorkbookThatDoesNotFitChangesNothing)
{
    // The cases fail at different points: bytes that are no workbook, then workbooks lacking a
    // needed column. Messages are compared whole, including the list of the file's own columns
    // where there is one.
    const struct {
        ErpFile kind;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {ErpFile::items, "not a workbook", QStringLiteral("Το αρχείο δεν είναι αρχείο Excel (.xlsx).")},
        {ErpFile::items,
         xlsxFromRows(
             {{QStringLiteral("Barcode"), QStringLiteral("Όνομα")}, {QStringLiteral("1"), QStringLiteral("x")}}),
         QStringLiteral(
             "Δεν βρέθηκαν στήλες για κωδικό και περιγραφή είδους.\nΧρειάζεται στήλη «Κωδικός» και στήλη «Όνομα» ή "
             "«Περιγραφή».\n\nΣτήλες του αρχείου: Barcode, Όνομα")},
        {ErpFile::boxes, customers,
         QStringLiteral(
             "Το αρχείο χρειάζεται στήλη «Κωδικός» και στήλη «Τεμ/Κιβώτιο».\n\nΣτήλες του αρχείου: Κωδικός, Επωνυμία")},
        {ErpFile::customers, boxes,
         QStringLiteral("Το αρχείο πελατών χρειάζεται στήλες «Κωδικός» και «Επωνυμία/Όνομα».")},
    };
    const auto state = start();
    runTask(state->importFile(ErpFile::items, QStringLiteral("a.xlsx"), items));
    // Taken after a good import, so the loop can show that a refused file leaves a working setup
    // as it was, not merely an empty one.
    const Settings settings = state->settings();
    const auto catalog = state->catalog();
    for (const auto &bad : cases) {
        SCOPED_TRACE(erpName(bad.kind).toStdString());
        try {
            runTask(state->importFile(bad.kind, QStringLiteral("x.xlsx"), bad.bytes));
            // Reached only when the import wrongly succeeds; without it, such a case would pass
            // the message check unnoticed.
            ADD_FAILURE() << "imported";
        } catch (const engine::FormatError &error) {
            EXPECT_EQ(error.message(), bad.message);
        }
        EXPECT_EQ(state->settings(), settings);
        EXPECT_EQ(state->catalog(), catalog);
        // Only items were imported before the loop, so a refused items file must leave the earlier
        // bytes, and the other two kinds must still have nothing stored.
        EXPECT_EQ(stored(*state, bad.kind), bad.kind == ErpFile::items ? std::optional(items) : std::nullopt);
    }
}

TEST_F(ErpImportTest, AnImportFromAPathRemembersPathAndTime)
{
    const auto state = start();
    const QString missing = path(QStringLiteral("λείπει.xlsx"));
    try {
        runTask(state->importFileAt(ErpFile::items, missing));
        ADD_FAILURE() << "imported";
    } catch (const platform::AppError &error) {
        EXPECT_EQ(app::shownMessage(error), QStringLiteral("Δεν βρέθηκε το αρχείο ") + missing);
    }
    EXPECT_TRUE(state->settings().filePaths.isEmpty());

    // Plants a remembered path for boxes that were never imported. The items import below must
    // remove it, which is why the whole map is compared and not just its items entry.
    changeSettings(*state, [this](Settings &settings) {
        settings.filePaths.insert(QStringLiteral("boxes"), path(QStringLiteral("b.xlsx")));
    });
    // The time ends in 123 milliseconds, so rounding to whole seconds anywhere on the way would
    // show.
    const QString at = onDisk(QStringLiteral("είδη.xlsx"), items, 1700000000123);
    EXPECT_EQ(runTask(state->importFileAt(ErpFile::items, at)), QStringLiteral("3 είδη, 1 με τεμάχια ανά κιβώτιο"));
    EXPECT_EQ(state->settings().filePaths, (TextMap{{QStringLiteral("items"), at}}));
    EXPECT_EQ(state->settings().fileNames.value(QStringLiteral("items")), QStringLiteral("είδη.xlsx"));
    EXPECT_EQ(state->settings().fileCounts.value(QStringLiteral("items_time")), 1700000000123);
    EXPECT_EQ(start()->settings().filePaths.value(QStringLiteral("items")), at);
}

TEST_F(ErpImportTest, RemovingTheItemsLeavesNoCatalogButTheCustomers)
{
    const auto state = start();
    runTask(state->importFileAt(ErpFile::items, onDisk(QStringLiteral("a.xlsx"), items)));
    runTask(state->importFile(ErpFile::customers, QStringLiteral("c.xlsx"), customers));
    const auto list = state->customers();
    runTask(state->removeFile(ErpFile::items));
    EXPECT_FALSE(state->catalog());
    EXPECT_EQ(state->customers(), list);
    EXPECT_FALSE(stored(*state, ErpFile::items));
    EXPECT_FALSE(state->settings().filePaths.contains(QStringLiteral("items")));
    EXPECT_FALSE(state->settings().fileNames.contains(QStringLiteral("items")));
    EXPECT_FALSE(state->settings().fileCounts.contains(QStringLiteral("items")));
    // Unlike the path, the name and the count, the remembered time stays after the removal.
    EXPECT_TRUE(state->settings().fileCounts.contains(QStringLiteral("items_time")));
}

TEST_F(ErpImportTest, OneChangedFileReimportsAllThreeBoxesAfterItems)
{
    {
        const auto state = start();
        runTask(state->importFileAt(ErpFile::items, onDisk(QStringLiteral("a.xlsx"), items)));
        runTask(state->importFileAt(ErpFile::boxes, onDisk(QStringLiteral("b.xlsx"), boxes)));
        runTask(state->importFileAt(ErpFile::customers, onDisk(QStringLiteral("c.xlsx"), customers)));
    }
    const QByteArray moreItems = xlsxFromRows(
        {{QStringLiteral("Κωδικός"), QStringLiteral("Περιγραφή")}, {QStringLiteral("A2"), QStringLiteral("ΤΣΙΠΟΥΡΟ")}});
    onDisk(QStringLiteral("a.xlsx"), moreItems);  // the same time: not a change by itself
    // Only the customers file has a new time, 99 seconds later, yet the changed items below must
    // be picked up too.
    onDisk(QStringLiteral("c.xlsx"), customers, 1700000099000);
    const auto state = start();
    EXPECT_EQ(state->catalog()->items().size(), 1);
    // The new items workbook has no pieces column, so 24 comes from the boxes. As importing items
    // drops the boxes, the value would be missing if the boxes had been imported first.
    EXPECT_EQ(perBox(*state, QStringLiteral("A2")), 24);
    // The count is of records in the boxes file, not of matches: A3 is still counted although the
    // catalog now holds only A2.
    EXPECT_EQ(state->settings().fileCounts.value(QStringLiteral("boxes")), 2);
    EXPECT_EQ(state->settings().fileCounts.value(QStringLiteral("customers_time")), 1700000099000);
    EXPECT_EQ(stored(*state, ErpFile::items), moreItems);
}

TEST_F(ErpImportTest, ABrokenBoxesFileKeepsTheStoredBoxesWhenTheItemsReimport)
{
    // The boxes file gets a new time as well, so it counts as changed but can't be read as a
    // workbook.
    expectBoxesKeptAfter([this] { onDisk(QStringLiteral("b.xlsx"), "broken", 1700000055000); });
}

TEST_F(ErpImportTest, AMissingBoxesFileKeepsTheStoredBoxesWhenTheItemsReimport)
{
    // The settings still remember the path here, but there is no longer a file behind it.
    expectBoxesKeptAfter([this] { QFile::remove(path(QStringLiteral("b.xlsx"))); });
}

TEST(ErpImportTexts, CountTextsInBothLanguages)
{
    EXPECT_EQ(countText(ErpFile::boxes, {.records = 7}), QStringLiteral("7 είδη"));
    // The language is shared by the whole process, so it is set back to Greek below for the tests
    // that run afterwards.
    i18n::use(u"en");
    EXPECT_EQ(countText(ErpFile::items, {.records = 3, .withPerBox = 1}),
              QStringLiteral("3 items, 1 with pieces per box"));
    EXPECT_EQ(countText(ErpFile::customers, {.records = 2}), QStringLiteral("2 customers"));
    i18n::use(u"el");
    // Both kinds of separator occur in one path, and the name must start after the last of either.
    EXPECT_EQ(fileNameOfPath(u"C:\\ERP\\export/είδη.xlsx"), QStringLiteral("είδη.xlsx"));
}

// The screens may close the program while a worker reads: what it returns then
// goes nowhere, nothing more is stored, and the operation ends as its state did.
TEST_F(ErpImportTest, AnOperationOfAStateThatIsGoneStopsAtItsNextStep)
{
    const std::function<QCoro::Task<>(AppState &)> operations[] = {
        [](AppState &state) -> QCoro::Task<> {
            // Awaiting here drops the import's result text, so that all operations share one
            // return type. The reference to the state is used only before the coroutine first
            // suspends, which matters because the state is destroyed during that wait.
            co_await state.importFile(ErpFile::items, QStringLiteral("a.xlsx"), items);
        },
        [](AppState &state) { return state.loadCatalog(); },
        [](AppState &state) {
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(Qt::red);
            QBuffer png;
            png.open(QIODevice::WriteOnly);
            image.save(&png, "PNG");
            return state.setLogo(png.data());
        },
        [](AppState &state) { return state.removeFile(ErpFile::customers); },
    };
    for (const auto &operation : operations) {
        auto state = start();
        // The folder is looked up now because the state that knows it is gone by the time of the
        // checks.
        const QDir folder(*state->storage().supportDir());
        // The workers are taken only after start() has returned, so that holding them can't stall
        // the start itself.
        HeldWorkers held;
        auto running = operation(*state);
        // The order is the point of the test: the operation is under way, the state goes, and only
        // then may the workers carry on. Releasing them earlier could let the operation finish
        // normally.
        state.reset();
        held.release();
        EXPECT_THROW(runTask(std::move(running)), platform::Gone);
        EXPECT_FALSE(folder.exists(erpFileName(ErpFile::items)));
        EXPECT_FALSE(folder.exists(QStringLiteral("logo.png")));
    }
}
