/*
 * Follows the stored ERP workbooks on their way to the catalog and customers in use, and checks
 * what holds when a load fails, overlaps another or meets a change made halfway. Files are written
 * straight to the storage and loadCatalog() is then called, since the catalog is built from what
 * is stored. Some tests keep a load's task unfinished while they store something else or start a
 * second load, and run it to its end before they finish. The last two call the building steps
 * directly, without a state.
 */
#include "app/catalog/catalog_loading_p.h"
#include "app/storage/erp_file.h"
#include "app/system/error_text.h"
#include "engine/analysis.h"

#include "tests/app/app_state_fixture.h"
#include "tests/support/qt_printers.h"
#include "tests/support/xlsx_builder.h"

#include <QThreadPool>

using namespace app;
using testsupport::runTask;
using testsupport::xlsxFromRows;

namespace {

// Makes a workbook of a heading row and the items K1, K2 and so on, all with the same pieces per
// box. A large count is also the means of making a load slow.
QByteArray itemsOf(int count, int perBox = 12)
{
    QList<QStringList> rows{{QStringLiteral("Κωδικός"), QStringLiteral("Περιγραφή"), QStringLiteral("Τεμ/Κιβώτιο")}};
    for (int i = 1; i <= count; ++i)
        rows.append({QStringLiteral("K%1").arg(i), QStringLiteral("ΕΙΔΟΣ ΑΡΙΘΜΟΣ %1").arg(i), QString::number(perBox)});
    return xlsxFromRows(rows);
}

// Built before main() runs, so xlsxFromRows must work without an application object.
const QByteArray someCustomers = xlsxFromRows(
    {{QStringLiteral("Κωδικός"), QStringLiteral("Επωνυμία")}, {QStringLiteral("C1"), QStringLiteral("Άλφα")}});

class CatalogLoadingTest : public StartedStateTest {
protected:
    // A state out of demo mode with these files stored, loaded.
    std::unique_ptr<AppState> startWith(const QByteArray &items, const QByteArray &customers = someCustomers)
    {
        auto state = start();
        // The demo has a catalog of its own, so it is switched off before the load; otherwise the
        // files stored here would not be the ones in use.
        changeSettings(*state, [](Settings &settings) { settings.demo = false; });
        runTask(storageOf(*state).writeFile(ErpFile::items, items));
        runTask(storageOf(*state).writeFile(ErpFile::customers, customers));
        runTask(state->loadCatalog());
        return state;
    }
};

}  // namespace

// The demo mails, the demo statistics and customer detection all lean on these.
TEST_F(CatalogLoadingTest, TheDemoCatalogHoldsWhatTheDemoMailsOrder)
{
    // No loadCatalog() here: the demo catalog must be in place when init() ends.
    const auto state = start();
    ASSERT_TRUE(state->catalog() && state->customers());
    EXPECT_FALSE(state->error());
    EXPECT_EQ(state->store().shared().value(0), AppState::demoCompanyDomain());

    const struct {
        QStringList lines;
        QStringList codes;
    } mails[] = {
        {{QStringLiteral("Καλημέρα σας,"), QStringLiteral("Θα θέλαμε για αύριο:"),
          QStringLiteral("2 κιβ σιρόπι βανίλια"), QStringLiteral("9 τεμ πουρέ σύκο"),
          QStringLiteral("6 μπουκάλια λικέρ μανταρίνι"), QStringLiteral("1 κιβ αναψυκτικό lime"),
          QStringLiteral("2 πασιον"), QStringLiteral("Ευχαριστούμε"), QStringLiteral("Κάβα Παράδειγμα")},
         {QStringLiteral("D1001"), QStringLiteral("D2001"), QStringLiteral("D3001"), QStringLiteral("D4001"),
          QStringLiteral("D2002")}},
        {{QStringLiteral("Καλησπέρα,"), QStringLiteral("για την Παρασκευή:"), QStringLiteral("3 κιβ σόδα"),
          QStringLiteral("12 τεμ τονικ"), QStringLiteral("1 κιβ καφές espresso"), QStringLiteral("Ευχαριστώ")},
         {QStringLiteral("D4003"), QStringLiteral("D4002"), QStringLiteral("D5001")}},
        {{QStringLiteral("Για το Cafe Demo:"), QStringLiteral("2 κιβ καλαμάκια χάρτινα"),
          QStringLiteral("4 χαρτοπετσέτες"), QStringLiteral("6 φ σιρόπι καραμέλα")},
         {QStringLiteral("D6001"), QStringLiteral("D6002"), QStringLiteral("D1002")}},
        {{QStringLiteral("Dear team,"), QStringLiteral("D1003 x 6"), QStringLiteral("2 cases λικέρ καφέ"),
          QStringLiteral("Best regards")},
         {QStringLiteral("D1003"), QStringLiteral("D3002")}},
        {{QStringLiteral("1 κιβ πουρέ μάνγκο"), QStringLiteral("5 τεμ σιρόπι φράουλα")},
         {QStringLiteral("D2003"), QStringLiteral("D1004")}},
    };
    for (const auto &mail : mails) {
        QStringList found;
        // Rows follow the order of the lines, and greetings, dates and signatures give none: the
        // nine lines of the first mail yield five codes.
        for (const engine::Row &row : engine::analyze(mail.lines, std::nullopt, *state->catalog(), state->store(), {}))
            found.append(row.code);
        EXPECT_EQ(found, mail.codes);
    }
    // The first mail also orders D2002, but this list leaves it out and so claims nothing about
    // its state or packing.
    for (const char16_t *code : {u"D1001", u"D1002", u"D1003", u"D1004", u"D2001", u"D2003", u"D3001", u"D3002",
                                 u"D4001", u"D4002", u"D4003", u"D5001", u"D6001", u"D6002"}) {
        const engine::Item *item = state->catalog()->byCode(QString::fromUtf16(code));
        // Ends the test for an unknown code, as the next check goes through the pointer.
        ASSERT_TRUE(item) << QString::fromUtf16(code).toStdString();
        EXPECT_TRUE(item->active() && item->piecesPerBox()) << QString::fromUtf16(code).toStdString();
    }
    QStringList senders;
    for (const engine::Customer &customer : state->customers()->list())
        senders.append(customer.code + u' ' + customer.name);
    EXPECT_EQ(senders, (QStringList{QStringLiteral("30.0123 Κάβα Παράδειγμα"), QStringLiteral("30.0124 Bar Demo"),
                                    QStringLiteral("30.0125 Cafe Demo"), QStringLiteral("30.0126 Hotel Demo"),
                                    QStringLiteral("30.0127 Κάβα Δεύτερη")}));
    EXPECT_EQ(state->customers()->byEmail().size(), 5);
}

TEST_F(CatalogLoadingTest, AStoredFileThatCannotBeReadKeepsCatalogAndCustomersInUse)
{
    const auto state = startWith(itemsOf(2));
    const auto catalog = state->catalog();
    const auto customers = state->customers();
    // This file is good and holds a third item. It must still not come into use, because the
    // customers stored next cannot be read and the two are replaced together or not at all.
    runTask(storageOf(*state).writeFile(ErpFile::items, itemsOf(3)));
    runTask(storageOf(*state).writeFile(ErpFile::customers, QByteArray("no workbook")));
    runTask(state->loadCatalog());
    EXPECT_EQ(app::shownMessage(state->error()),
              QStringLiteral("Ο κατάλογος δεν διαβάστηκε: Το αρχείο δεν είναι αρχείο Excel (.xlsx)."));
    // Compares with the pointers taken before the failed load: the very same catalog and customers
    // stay in use.
    EXPECT_EQ(state->catalog(), catalog);
    EXPECT_EQ(state->customers(), customers);
}

// An older load that ends after a newer one must not put its catalog in place.
TEST_F(CatalogLoadingTest, TheLoadStartedLastWinsOverAnOlderSlowerOne)
{
    // With one or two threads the long load could hold up the import's own. The larger number
    // stays in force for the rest of the process.
    QThreadPool::globalInstance()->setMaxThreadCount(std::max(4, QThreadPool::globalInstance()->maxThreadCount()));
    const auto state = startWith(itemsOf(20000));
    // Left running over 20000 items while the import below stores two and loads them.
    auto older = state->loadCatalog();
    auto imported = state->importFile(ErpFile::items, QStringLiteral("νέα.xlsx"), itemsOf(2));
    // Whether the older load ends before the import's load starts or after it
    // ends depends on the machine; either way the newer catalog stays.
    EXPECT_EQ(runTask(std::move(imported)), QStringLiteral("2 είδη, 2 με τεμάχια ανά κιβώτιο"));
    // Waited for before the last check, so that an old catalog arriving late would be seen.
    runTask(std::move(older));
    EXPECT_EQ(state->catalog()->items().size(), 2);
}

TEST_F(CatalogLoadingTest, PiecesPerBoxSetDuringALoadAreNotUndone)
{
    const auto state = startWith(itemsOf(2000));
    auto loading = state->loadCatalog();
    platform::Json own = {{"K7", 30}};
    // The running load may have read the numbers before this write. The catalog it puts in place
    // must have 30 for K7 all the same, not the 12 of the workbook.
    runTask(storageOf(*state).writeJson(QStringLiteral("per_box"), std::move(own)));
    runTask(std::move(loading));
    EXPECT_EQ(state->catalog()->byCode(QStringLiteral("K7"))->piecesPerBox(), 30);
    // K8 has no number of its own and keeps the workbook's 12.
    EXPECT_EQ(state->catalog()->byCode(QStringLiteral("K8"))->piecesPerBox(), 12);
}

TEST_F(CatalogLoadingTest, WaitingForTheCatalogOutlastsARunningLoad)
{
    const auto state = startWith(itemsOf(2));
    // Must return when no load is running, instead of waiting for one to come.
    runTask(state->waitForCatalog());  // nothing running
    runTask(storageOf(*state).writeFile(ErpFile::items, itemsOf(5000)));
    auto loading = state->loadCatalog();
    // The load started above has not been waited for, so the 5000 items can only be there if this
    // call outlasts it.
    runTask(state->waitForCatalog());
    EXPECT_EQ(state->catalog()->items().size(), 5000);
    // Run to its end, so that no load is left over when the state is destroyed.
    runTask(std::move(loading));
}

TEST(CatalogBuilding, WithoutItemsThereIsNoCatalogAndTheCustomersStay)
{
    CatalogFiles files;
    files.customers = someCustomers;
    const BuiltCatalog built = buildCatalog(files, {});
    EXPECT_FALSE(built.hasItems);
    EXPECT_FALSE(built.catalog);
    // The customers file is good, yet nothing is offered in its place. Null means that there is
    // nothing to replace, which differs from an empty list.
    EXPECT_FALSE(built.customers);
}

TEST(CatalogBuilding, OnlyNumbersOfThePerBoxDocumentCount)
{
    const platform::Json document = {{"A", 6}, {"B", 2.5}, {"C", "12"}, {"D", nullptr}};
    // "12" is text and D is null, so both are left out; the fraction 2.5 is kept as it is.
    EXPECT_EQ(perBoxFromJson(document), (engine::PerBoxMap{{QStringLiteral("A"), 6}, {QStringLiteral("B"), 2.5}}));
    // A document that is no object gives an empty map and no exception.
    EXPECT_TRUE(perBoxFromJson(platform::Json::array()).isEmpty());
}
