/*
 * Checks how stored workbooks become the catalog and customers in use: the demo data, a load that
 * fails, loads that overlap with other work, and the building functions on their own. The fixture
 * goes around the import: it leaves demo mode, writes both workbooks straight to storage and then
 * loads. The overlap tests start a load without running it to its end, begin something else and
 * only then wait, so the order of those calls is what they test. Large workbooks there keep the
 * load busy for longer.
 */
#include "app/error_text.h"
#include "app/catalog_loading_p.h"
#include "app/erp_file.h"
#include "engine/analysis.h"

#include "tests/app/app_state_fixture.h"
#include "tests/support/qt_printers.h"
#include "tests/support/xlsx_builder.h"

#include <QThreadPool>

using namespace app;
using testsupport::runTask;
using testsupport::xlsxFromRows;

namespace {

// Codes run from K1 to K followed by count, all with the same pieces per box: itemsOf(2) gives K1
// and K2 with 12 each. Tests tell workbooks apart by the number of items.
QByteArray itemsOf(int count, int perBox = 12)
{
    QList<QStringList> rows{{u"Κωδικός"_qs, u"Περιγραφή"_qs, u"Τεμ/Κιβώτιο"_qs}};
    for (int i = 1; i <= count; ++i)
        rows.append({u"K%1"_qs.arg(i), u"ΕΙΔΟΣ ΑΡΙΘΜΟΣ %1"_qs.arg(i), QString::number(perBox)});
    return xlsxFromRows(rows);
}

const QByteArray someCustomers = xlsxFromRows({{u"Κωδικός"_qs, u"Επωνυμία"_qs}, {u"C1"_qs, u"Άλφα"_qs}});

class CatalogLoadingTest : public StartedStateTest {
protected:
    // A state out of demo mode with these files stored, loaded.
    std::unique_ptr<AppState> startWith(const QByteArray &items, const QByteArray &customers = someCustomers)
    {
        auto state = start();
        changeSettings(*state, [](Settings &settings) { settings.demo = false; });
        runTask(storageOf(*state).writeFile(ErpFile::items, items));
        runTask(storageOf(*state).writeFile(ErpFile::customers, customers));
        // The load comes last so that it finds demo mode off and both files in place.
        runTask(state->loadCatalog());
        return state;
    }
};

}  // namespace

// The demo mails, the demo statistics and customer detection all lean on these.
TEST_F(CatalogLoadingTest, TheDemoCatalogHoldsWhatTheDemoMailsOrder)
{
    const auto state = start();
    ASSERT_TRUE(state->catalog() && state->customers());
    EXPECT_FALSE(state->error());
    EXPECT_EQ(state->store().shared().value(0), AppState::demoCompanyDomain());

    // Codes are expected in the order of the lines, and greetings, closings and names must give no
    // row: the first mail has nine lines but only five codes.
    const struct {
        QStringList lines;
        QStringList codes;
    } mails[] = {
        {{u"Καλημέρα σας,"_qs, u"Θα θέλαμε για αύριο:"_qs, u"2 κιβ σιρόπι βανίλια"_qs, u"9 τεμ πουρέ σύκο"_qs,
          u"6 μπουκάλια λικέρ μανταρίνι"_qs, u"1 κιβ αναψυκτικό lime"_qs, u"2 πασιον"_qs, u"Ευχαριστούμε"_qs,
          u"Κάβα Παράδειγμα"_qs},
         {u"D1001"_qs, u"D2001"_qs, u"D3001"_qs, u"D4001"_qs, u"D2002"_qs}},
        {{u"Καλησπέρα,"_qs, u"για την Παρασκευή:"_qs, u"3 κιβ σόδα"_qs, u"12 τεμ τονικ"_qs, u"1 κιβ καφές espresso"_qs,
          u"Ευχαριστώ"_qs},
         {u"D4003"_qs, u"D4002"_qs, u"D5001"_qs}},
        {{u"Για το Cafe Demo:"_qs, u"2 κιβ καλαμάκια χάρτινα"_qs, u"4 χαρτοπετσέτες"_qs, u"6 φ σιρόπι καραμέλα"_qs},
         {u"D6001"_qs, u"D6002"_qs, u"D1002"_qs}},
        {{u"Dear team,"_qs, u"D1003 x 6"_qs, u"2 cases λικέρ καφέ"_qs, u"Best regards"_qs}, {u"D1003"_qs, u"D3002"_qs}},
        {{u"1 κιβ πουρέ μάνγκο"_qs, u"5 τεμ σιρόπι φράουλα"_qs}, {u"D2003"_qs, u"D1004"_qs}},
    };
    for (const auto &mail : mails) {
        QStringList found;
        // Each row counts, so an extra row from a greeting fails the comparison just as a missing
        // or wrongly matched item does.
        for (const engine::Row &row : engine::analyze(mail.lines, std::nullopt, *state->catalog(), state->store(), {}))
            found.append(row.code);
        EXPECT_EQ(found, mail.codes);
    }
    for (const char16_t *code : {u"D1001", u"D1002", u"D1003", u"D1004", u"D2001", u"D2003", u"D3001", u"D3002",
                                 u"D4001", u"D4002", u"D4003", u"D5001", u"D6001", u"D6002"}) {
        const engine::Item *item = state->catalog()->byCode(QString::fromUtf16(code));
        // Stops the test here, because the next line dereferences the item.
        ASSERT_TRUE(item) << QString::fromUtf16(code).toStdString();
        EXPECT_TRUE(item->active() && item->piecesPerBox()) << QString::fromUtf16(code).toStdString();
    }
    QStringList senders;
    for (const engine::Customer &customer : state->customers()->list())
        senders.append(customer.code + u' ' + customer.name);
    EXPECT_EQ(senders, (QStringList{u"30.0123 Κάβα Παράδειγμα"_qs, u"30.0124 Bar Demo"_qs, u"30.0125 Cafe Demo"_qs,
                                    u"30.0126 Hotel Demo"_qs, u"30.0127 Κάβα Δεύτερη"_qs}));
    EXPECT_EQ(state->customers()->byEmail().size(), 5);
}

TEST_F(CatalogLoadingTest, AStoredFileThatCannotBeReadKeepsCatalogAndCustomersInUse)
{
    const auto state = startWith(itemsOf(2));
    const auto catalog = state->catalog();
    const auto customers = state->customers();
    // The new items file is valid and has three items; only the customers file is broken. The
    // catalog must still be the old one, which shows that a load does not put one half in place
    // when the other fails.
    runTask(storageOf(*state).writeFile(ErpFile::items, itemsOf(3)));
    runTask(storageOf(*state).writeFile(ErpFile::customers, QByteArray("no workbook")));
    runTask(state->loadCatalog());
    EXPECT_EQ(app::shownMessage(state->error()),
              u"Ο κατάλογος δεν διαβάστηκε: Το αρχείο δεν είναι αρχείο Excel (.xlsx)."_qs);
    EXPECT_EQ(state->catalog(), catalog);
    EXPECT_EQ(state->customers(), customers);
}

// An older load that ends after a newer one must not put its catalog in place.
TEST_F(CatalogLoadingTest, TheLoadStartedLastWinsOverAnOlderSlowerOne)
{
    // Leaves room for the import to run beside the older load; with a single thread it would
    // simply queue behind it. The setting stays in force for the rest of the process.
    QThreadPool::globalInstance()->setMaxThreadCount(std::max(4, QThreadPool::globalInstance()->maxThreadCount()));
    const auto state = startWith(itemsOf(20000));
    // Reads 20000 items while the import below has only 2, so the older load is likely to be the
    // slower. Both are started before either is waited for.
    auto older = state->loadCatalog();
    auto imported = state->importFile(ErpFile::items, u"νέα.xlsx"_qs, itemsOf(2));
    runTask(std::move(older));
    EXPECT_EQ(state->catalog()->items().size(), 2);  // the older load waits for the newer one
    EXPECT_EQ(runTask(std::move(imported)), u"2 είδη, 2 με τεμάχια ανά κιβώτιο"_qs);
    EXPECT_EQ(state->catalog()->items().size(), 2);
}

TEST_F(CatalogLoadingTest, PiecesPerBoxSetDuringALoadAreNotUndone)
{
    const auto state = startWith(itemsOf(2000));
    // The load is already under way when the per_box document is written, so a value picked up at
    // its start would be out of date by its end.
    auto loading = state->loadCatalog();
    platform::Json own = {{"K7", 30}};
    runTask(storageOf(*state).writeJson(u"per_box"_qs, std::move(own)));
    runTask(std::move(loading));
    EXPECT_EQ(state->catalog()->byCode(u"K7"_qs)->piecesPerBox(), 30);
    // K8 keeps the workbook's 12, so the new document changes only the item it names.
    EXPECT_EQ(state->catalog()->byCode(u"K8"_qs)->piecesPerBox(), 12);
}

TEST_F(CatalogLoadingTest, WaitingForTheCatalogOutlastsARunningLoad)
{
    const auto state = startWith(itemsOf(2));
    // Must finish even though there is no load to wait for; otherwise the test would hang here.
    runTask(state->waitForCatalog());  // nothing running
    // The size changes from 2 to 5000, so the check below can tell the new catalog from the one
    // already in use.
    runTask(storageOf(*state).writeFile(ErpFile::items, itemsOf(5000)));
    auto loading = state->loadCatalog();
    runTask(state->waitForCatalog());
    EXPECT_EQ(state->catalog()->items().size(), 5000);
    // The load's own task is still run to its end, so the state is not destroyed under it and an
    // exception from it would reach the test.
    runTask(std::move(loading));
}

TEST(CatalogBuilding, WithoutItemsThereIsNoCatalogAndTheCustomersStay)
{
    CatalogFiles files;
    files.customers = someCustomers;
    const BuiltCatalog built = buildCatalog(files, {});
    // A customers workbook was supplied, yet the result has neither catalog nor customers;
    // hasItems is what reports that the items were absent.
    EXPECT_FALSE(built.hasItems);
    EXPECT_FALSE(built.catalog);
    EXPECT_FALSE(built.customers);
}

TEST(CatalogBuilding, OnlyNumbersOfThePerBoxDocumentCount)
{
    const platform::Json document = {{"A", 6}, {"B", 2.5}, {"C", "12"}, {"D", nullptr}};
    // Text and null are dropped, not converted: "12" does not become 12 and null does not become
    // 0. Fractions such as 2.5 are kept.
    EXPECT_EQ(perBoxFromJson(document), (engine::PerBoxMap{{u"A"_qs, 6}, {u"B"_qs, 2.5}}));
    // A document of the wrong shape gives an empty map and no exception.
    EXPECT_TRUE(perBoxFromJson(platform::Json::array()).isEmpty());
}
