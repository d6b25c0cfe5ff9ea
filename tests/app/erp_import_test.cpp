/*
 * Feeds small workbooks, built in memory, to an application state and checks what the import
 * leaves behind: the returned count text, the settings, the catalog and the stored bytes.
 * importFile takes bytes and a name, while importFileAt takes a path whose file time is
 * remembered, so that a later start can notice a change and import again. Calling start() twice in
 * one test gives two states over the same stored data, which shows what survives a restart. Items
 * have to go in before boxes, because importing items by hand drops the stored boxes file.
 */
#include "app/error_text.h"
#include "app/erp_import_p.h"
#include "app/translation.h"
#include "engine/format_error.h"
#include "platform/errors.h"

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

// A1 alone carries a pieces-per-box value; the rows of A2 and A3 end after two cells. That is why
// an import reports 3 items, 1 with pieces per box.
const QByteArray items = xlsxFromRows({{u"Κωδικός"_qs, u"Περιγραφή"_qs, u"Τεμ/Κιβώτιο"_qs},
                                       {u"A1"_qs, u"ΟΥΖΟ 700ML"_qs, u"12"_qs},
                                       {u"A2"_qs, u"ΤΣΙΠΟΥΡΟ 200ML"_qs},
                                       {u"A3"_qs, u"ΚΡΑΣΙ ΛΕΥΚΟ 750ML"_qs}});
// Fills exactly the two gaps of the items workbook: 24 for A2 and 6 for A3. It has no name column,
// so it also serves as an unfit customers file.
const QByteArray boxes = xlsxFromRows({{u"Κωδικός"_qs, u"Τεμ/Κιβώτιο"_qs}, {u"A2"_qs, u"24"_qs}, {u"A3"_qs, u"6"_qs}});
// Has a code column but none for pieces per box, so it doubles as an unfit boxes file.
const QByteArray customers =
    xlsxFromRows({{u"Κωδικός"_qs, u"Επωνυμία"_qs}, {u"C1"_qs, u"Ταβέρνα Άλφα"_qs}, {u"C2"_qs, u"Μπαρ Βήτα"_qs}});

std::optional<double> perBox(const AppState &state, const QString &code)
{
    // No catalog, an unknown code and an item without a value all end as nullopt, so that result
    // alone does not prove that the item exists.
    const engine::Item *item = state.catalog() ? state.catalog()->byCode(code) : nullptr;
    return item ? item->piecesPerBox() : std::nullopt;
}

// Every item as one text, for comparing two catalogs.
QStringList itemTexts(const engine::Catalog &catalog)
{
    // A missing pieces-per-box value is written as -1, so A3 becomes "A3|ΚΡΑΣΙ ΛΕΥΚΟ 750ML|-1|1"
    // and differs from an item with a real value.
    QStringList texts;
    for (const engine::Item &item : catalog.items())
        texts.append(QStringList{item.code(), item.name(), QString::number(item.piecesPerBox().value_or(-1)),
                                 QString::number(item.active())}
                         .join(u'|'));
    return texts;
}

// Keeps every worker of the shared pool busy until released, so that what an
// operation hands to a worker ends only after the test has gone on.
class HeldWorkers {
public:
    HeldWorkers() : m_count(QThreadPool::globalInstance()->maxThreadCount())
    {
        // One blocking task for each thread the pool may run. With one fewer, a free thread could
        // finish the operation's work before the test has dropped the state.
        for (int i = 0; i < m_count; ++i)
            QThreadPool::globalInstance()->start([this] { m_released.acquire(); });
    }
    // Covers a test that leaves its scope early; the workers would otherwise stay blocked.
    ~HeldWorkers() { release(); }
    // The exchange leaves zero behind, so the destructor's call after an explicit release adds no
    // permits: with 8 workers the first call releases 8 and the second 0.
    void release() { m_released.release(std::exchange(m_count, 0)); }

private:
    int m_count;
    // Starts without permits, so every acquire waits for release().
    QSemaphore m_released;
};

class ErpImportTest : public StartedStateTest {
protected:
    // A file on disk with a modification time of its own.
    QString onDisk(const QString &name, const QByteArray &bytes, qint64 time = 1700000000000)
    {
        // Calls that give no time share one stamp, so rewriting a file this way does not look like
        // a change to the next start. Pass another time to have it imported again.
        const QString at = path(name);
        QFile file(at);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        // The close above has flushed the bytes; a flush after setting the time would move it to
        // the present. setFileTime needs an open file, and ReadWrite opens it without truncating.
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(file.setFileTime(QDateTime::fromMSecsSinceEpoch(time), QFileDevice::FileModificationTime));
        return at;
    }
    // Asks the storage and not the state's memory; nullopt means that no file of this kind is
    // stored.
    std::optional<QByteArray> stored(AppState &state, ErpFile kind) { return runTask(storageOf(state).readFile(kind)); }

    // Items and boxes imported from paths; then the boxes file goes wrong and the
    // items file changes before the next start.
    void expectBoxesKeptAfter(const std::function<void()> &spoilBoxes)
    {
        {
            // The inner block ends this state before the files change, which leaves the noticing
            // to the start of the next one.
            const auto state = start();
            runTask(state->importFileAt(ErpFile::items, onDisk(u"a.xlsx"_qs, items)));
            runTask(state->importFileAt(ErpFile::boxes, onDisk(u"b.xlsx"_qs, boxes)));
        }
        spoilBoxes();
        // The bytes are the same but the time is 66 seconds later, which is enough to make the
        // start import the items again.
        onDisk(u"a.xlsx"_qs, items, 1700000066000);
        const auto state = start();
        EXPECT_EQ(stored(*state, ErpFile::boxes), boxes);
        EXPECT_EQ(state->settings().fileNames.value(u"boxes"_qs), u"b.xlsx"_qs);
        EXPECT_EQ(state->settings().fileCounts.value(u"boxes"_qs), 2);
        // The new time proves that the items really were imported again; without this the kept
        // boxes would show nothing.
        EXPECT_EQ(state->settings().fileCounts.value(u"items_time"_qs), 1700000066000);
        // A3 has no value in the items workbook, so the 6 must come from the kept boxes file.
        EXPECT_EQ(perBox(*state, u"A3"_qs), 6);
    }
};

}  // namespace

TEST_F(ErpImportTest, ImportingItemsEndsTheDemoAndTheStoredFilesAreLoadedFromThenOn)
{
    const auto state = start();
    // Makes sure that the demo item is there first; otherwise its absence after the import would
    // prove nothing.
    ASSERT_TRUE(state->catalog() && state->catalog()->byCode(u"D1001"_qs));

    EXPECT_EQ(runTask(state->importFile(ErpFile::items, u"είδη.xlsx"_qs, items)),
              u"3 είδη, 1 με τεμάχια ανά κιβώτιο"_qs);
    EXPECT_FALSE(state->settings().demo);
    EXPECT_EQ(state->settings().fileNames.value(u"items"_qs), u"είδη.xlsx"_qs);
    EXPECT_EQ(state->settings().fileCounts.value(u"items"_qs), 3);
    EXPECT_EQ(stored(*state, ErpFile::items), items);
    EXPECT_FALSE(state->catalog()->byCode(u"D1001"_qs));
    EXPECT_EQ(perBox(*state, u"A1"_qs), 12);
    EXPECT_EQ(state->store().shared(), QStringList());  // the demo company's domain went with the demo

    EXPECT_EQ(runTask(state->importFile(ErpFile::customers, u"πελάτες.xlsx"_qs, customers)), u"2 πελάτες"_qs);
    // Both imports passed bytes and a name but no path, so this second state has just the stored
    // copies to load from.
    const auto restarted = start();
    EXPECT_FALSE(restarted->settings().demo);
    EXPECT_EQ(restarted->catalog()->items().size(), 3);
    EXPECT_EQ(restarted->customers()->list().size(), 2);
}

// The load after an import takes the items the import read instead of reading them again.
TEST_F(ErpImportTest, TheCatalogAnImportHandsOnIsTheOneReadAfresh)
{
    const auto state = start();
    platform::Json own = {{"A2", 8}};
    // Written before the import, so the catalog handed on must already include the user's own
    // values and not just the workbook's.
    runTask(storageOf(*state).writeJson(u"per_box"_qs, std::move(own)));
    runTask(state->importFile(ErpFile::items, u"a.xlsx"_qs, items));
    const QStringList handedOn = itemTexts(*state->catalog());
    runTask(state->loadCatalog());
    EXPECT_EQ(itemTexts(*state->catalog()), handedOn);
    // A1 has 12 from the workbook, A2 has 8 from the user's own values, and A3 has no value from
    // either.
    EXPECT_EQ(handedOn,
              (QStringList{u"A1|ΟΥΖΟ 700ML|12|1"_qs, u"A2|ΤΣΙΠΟΥΡΟ 200ML|8|1"_qs, u"A3|ΚΡΑΣΙ ΛΕΥΚΟ 750ML|-1|1"_qs}));
}

TEST_F(ErpImportTest, NewItemsDropTheBoxesFileWhileTheUsersOwnValuesWin)
{
    const auto state = start();
    runTask(state->importFile(ErpFile::items, u"a.xlsx"_qs, items));
    EXPECT_EQ(runTask(state->importFile(ErpFile::boxes, u"b.xlsx"_qs, boxes)), u"2 είδη"_qs);
    platform::Json own = {{"A3", 12}};
    runTask(storageOf(*state).writeJson(u"per_box"_qs, std::move(own)));
    // The own values went straight to the storage, past the state, so the catalog in memory takes
    // them in with this load.
    runTask(state->loadCatalog());
    EXPECT_EQ(perBox(*state, u"A2"_qs), 24);
    EXPECT_EQ(perBox(*state, u"A3"_qs), 12);  // over the boxes file's 6

    // Even identical bytes count as new items: the boxes file leaves the storage and the settings,
    // A2 loses its 24, and A3 keeps the user's 12.
    runTask(state->importFile(ErpFile::items, u"a.xlsx"_qs, items));
    EXPECT_FALSE(stored(*state, ErpFile::boxes));
    EXPECT_FALSE(state->settings().fileNames.contains(u"boxes"_qs));
    EXPECT_FALSE(state->settings().fileCounts.contains(u"boxes"_qs));
    EXPECT_EQ(perBox(*state, u"A2"_qs), std::nullopt);
    EXPECT_EQ(perBox(*state, u"A3"_qs), 12);
}

TEST_F(ErpImportTest, AWorkbookThatDoesNotFitChangesNothing)
{
    const struct {
        ErpFile kind;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {ErpFile::items, "not a workbook", u"Το αρχείο δεν είναι αρχείο Excel (.xlsx)."_qs},
        {ErpFile::items, xlsxFromRows({{u"Barcode"_qs, u"Όνομα"_qs}, {u"1"_qs, u"x"_qs}}),
         u"Δεν βρέθηκαν στήλες για κωδικό και περιγραφή είδους.\nΧρειάζεται στήλη «Κωδικός» και στήλη «Όνομα» ή "
         u"«Περιγραφή».\n\nΣτήλες του αρχείου: Barcode, Όνομα"_qs},
        {ErpFile::boxes, customers,
         u"Το αρχείο χρειάζεται στήλη «Κωδικός» και στήλη «Τεμ/Κιβώτιο».\n\nΣτήλες του αρχείου: Κωδικός, Επωνυμία"_qs},
        {ErpFile::customers, boxes, u"Το αρχείο πελατών χρειάζεται στήλες «Κωδικός» και «Επωνυμία/Όνομα»."_qs},
    };
    const auto state = start();
    runTask(state->importFile(ErpFile::items, u"a.xlsx"_qs, items));
    // Taken after a good import, so each refused workbook is compared with a state that has
    // something to lose.
    const Settings settings = state->settings();
    const auto catalog = state->catalog();
    for (const auto &bad : cases) {
        SCOPED_TRACE(erpName(bad.kind).toStdString());
        // A try block instead of EXPECT_THROW, because the message is compared too. The failure
        // inside it reports a workbook that was wrongly accepted.
        try {
            runTask(state->importFile(bad.kind, u"x.xlsx"_qs, bad.bytes));
            ADD_FAILURE() << "imported";
        } catch (const engine::FormatError &error) {
            EXPECT_EQ(error.message(), bad.message);
        }
        EXPECT_EQ(state->settings(), settings);
        // Compares the pointers: a refused import must not even replace the catalog with an equal
        // one.
        EXPECT_EQ(state->catalog(), catalog);
        // Just the items were imported above, so a refused items file must leave the good bytes in
        // place and the other kinds must still have none.
        EXPECT_EQ(stored(*state, bad.kind), bad.kind == ErpFile::items ? std::optional(items) : std::nullopt);
    }
}

TEST_F(ErpImportTest, AnImportFromAPathRemembersPathAndTime)
{
    const auto state = start();
    const QString missing = path(u"λείπει.xlsx"_qs);
    try {
        runTask(state->importFileAt(ErpFile::items, missing));
        ADD_FAILURE() << "imported";
    } catch (const platform::AppError &error) {
        EXPECT_EQ(app::shownMessage(error), u"Δεν βρέθηκε το αρχείο "_qs + missing);
    }
    // A path that could not be read is not remembered.
    EXPECT_TRUE(state->settings().filePaths.isEmpty());

    // Plants a boxes path without a boxes import. The items import below must drop it together
    // with the boxes, leaving its own path as the sole entry.
    changeSettings(*state, [this](Settings &settings) { settings.filePaths.insert(u"boxes"_qs, path(u"b.xlsx"_qs)); });
    // The odd 123 milliseconds show that the time is not rounded to seconds on its way into the
    // settings.
    const QString at = onDisk(u"είδη.xlsx"_qs, items, 1700000000123);
    EXPECT_EQ(runTask(state->importFileAt(ErpFile::items, at)), u"3 είδη, 1 με τεμάχια ανά κιβώτιο"_qs);
    EXPECT_EQ(state->settings().filePaths, (TextMap{{u"items"_qs, at}}));
    EXPECT_EQ(state->settings().fileNames.value(u"items"_qs), u"είδη.xlsx"_qs);
    EXPECT_EQ(state->settings().fileCounts.value(u"items_time"_qs), 1700000000123);
    EXPECT_EQ(start()->settings().filePaths.value(u"items"_qs), at);
}

TEST_F(ErpImportTest, RemovingTheItemsLeavesNoCatalogButTheCustomers)
{
    const auto state = start();
    runTask(state->importFileAt(ErpFile::items, onDisk(u"a.xlsx"_qs, items)));
    runTask(state->importFile(ErpFile::customers, u"c.xlsx"_qs, customers));
    const auto list = state->customers();
    runTask(state->removeFile(ErpFile::items));
    EXPECT_FALSE(state->catalog());
    // Removing the items leaves the very same customers object in place, not a copy loaded again.
    EXPECT_EQ(state->customers(), list);
    EXPECT_FALSE(stored(*state, ErpFile::items));
    EXPECT_FALSE(state->settings().filePaths.contains(u"items"_qs));
    EXPECT_FALSE(state->settings().fileNames.contains(u"items"_qs));
    EXPECT_FALSE(state->settings().fileCounts.contains(u"items"_qs));
    // The time outlives the file: the count, name and path go, but this entry stays.
    EXPECT_TRUE(state->settings().fileCounts.contains(u"items_time"_qs));
}

TEST_F(ErpImportTest, OneChangedFileReimportsAllThreeBoxesAfterItems)
{
    {
        const auto state = start();
        runTask(state->importFileAt(ErpFile::items, onDisk(u"a.xlsx"_qs, items)));
        runTask(state->importFileAt(ErpFile::boxes, onDisk(u"b.xlsx"_qs, boxes)));
        runTask(state->importFileAt(ErpFile::customers, onDisk(u"c.xlsx"_qs, customers)));
    }
    const QByteArray moreItems = xlsxFromRows({{u"Κωδικός"_qs, u"Περιγραφή"_qs}, {u"A2"_qs, u"ΤΣΙΠΟΥΡΟ"_qs}});
    onDisk(u"a.xlsx"_qs, moreItems);  // the same time: not a change by itself
    onDisk(u"c.xlsx"_qs, customers, 1700000099000);
    const auto state = start();
    // Three items have become one, so the items were read again although just the customers file
    // had a new time.
    EXPECT_EQ(state->catalog()->items().size(), 1);
    // The new workbook has no pieces per box, so 24 comes from the boxes file. Had the boxes gone
    // in before the items, the items import would have dropped them.
    EXPECT_EQ(perBox(*state, u"A2"_qs), 24);
    EXPECT_EQ(state->settings().fileCounts.value(u"boxes"_qs), 2);
    EXPECT_EQ(state->settings().fileCounts.value(u"customers_time"_qs), 1700000099000);
    EXPECT_EQ(stored(*state, ErpFile::items), moreItems);
}

TEST_F(ErpImportTest, ABrokenBoxesFileKeepsTheStoredBoxesWhenTheItemsReimport)
{
    // The new time makes the file count as changed, so its unreadable content is met during the
    // start.
    expectBoxesKeptAfter([this] { onDisk(u"b.xlsx"_qs, "broken", 1700000055000); });
}

TEST_F(ErpImportTest, AMissingBoxesFileKeepsTheStoredBoxesWhenTheItemsReimport)
{
    expectBoxesKeptAfter([this] { QFile::remove(path(u"b.xlsx"_qs)); });
}

TEST(ErpImportTexts, CountTextsInBothLanguages)
{
    EXPECT_EQ(countText(ErpFile::boxes, {.records = 7}), u"7 είδη"_qs);
    i18n::use(u"en");
    EXPECT_EQ(countText(ErpFile::items, {.records = 3, .withPerBox = 1}), u"3 items, 1 with pieces per box"_qs);
    EXPECT_EQ(countText(ErpFile::customers, {.records = 2}), u"2 customers"_qs);
    // The language outlives this test, so it is put back to Greek for whatever runs next.
    i18n::use(u"el");
    EXPECT_EQ(fileNameOfPath(u"C:\\ERP\\export/είδη.xlsx"), u"είδη.xlsx"_qs);
}

// The screens may close the program while a worker reads: what it returns then
// goes nowhere, and nothing more is stored.
TEST_F(ErpImportTest, AnOperationOfAStateThatIsGoneStopsAtItsNextStep)
{
    // importFile returns its count text, so a small coroutine wraps it to fit Task<>. The lambdas
    // capture nothing, so no coroutine depends on a closure.
    const std::function<QCoro::Task<>(AppState &)> operations[] = {
        [](AppState &state) -> QCoro::Task<> { co_await state.importFile(ErpFile::items, u"a.xlsx"_qs, items); },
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
        // Copied out now, because the state that knows the folder is gone by the time the files
        // are looked for.
        const QDir folder(*state->storage().supportDir());
        // Taken after the start, which may itself need a worker and would then wait without end.
        HeldWorkers held;
        // A QCoro task runs at once up to its first wait, so the operation is already under way
        // when the state is destroyed below.
        auto running = operation(*state);
        state.reset();
        held.release();
        // The abandoned operation must still finish, and quietly: an exception or a hang here
        // would reach whoever awaits it.
        EXPECT_NO_THROW(runTask(std::move(running)));
        EXPECT_FALSE(folder.exists(erpFileName(ErpFile::items)));
        EXPECT_FALSE(folder.exists(u"logo.png"_qs));
    }
}
