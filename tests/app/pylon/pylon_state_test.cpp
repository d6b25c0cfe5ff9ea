// The state's Pylon operations over real storage: passing an order on in
// either mode, the relay set-up, the password, and the import of items and
// customers, whose workbooks openpyxl reads.
#include "app/pylon/pylon.h"
#include "app/pylon/pylon_relay_p.h"

#include "engine/catalog.h"
#include "tests/app/pylon/pylon_peer.h"
#include "tests/support/python_oracle.h"
#include "tests/support/qt_printers.h"
#include "tests/support/xlsx_builder.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace app;
using namespace pylontest;
using testsupport::runTask;

namespace {

class PylonStateTest : public AccountStateTest {
protected:
    // A state out of demo mode with a catalog of two items, set for direct Pylon.
    std::unique_ptr<AppState> ready(QHash<QString, QString> secrets = {})
    {
        auto state = startWith(std::move(secrets));
        runTask(state->importFile(
            ErpFile::items, QStringLiteral("items.xlsx"),
            testsupport::xlsxFromRows(
                {{QStringLiteral("Κωδικός"), QStringLiteral("Περιγραφή"), QStringLiteral("Τεμ/Κιβώτιο")},
                 {QStringLiteral("A1"), QStringLiteral("ΟΥΖΟ 700ML"), QStringLiteral("12")},
                 {QStringLiteral("A2"), QStringLiteral("ΜΠΥΡΑ 330ML"), QStringLiteral("24")}})));
        changeSettings(*state, [this](Settings &settings) {
            settings.pylon = {{QStringLiteral("pylon_url"), m_pylon.url().toString()},
                              {QStringLiteral("pylon_apicode"), QStringLiteral("API1")},
                              {QStringLiteral("pylon_user"), QStringLiteral("office")},
                              {QStringLiteral("pylon_db"), QStringLiteral("DB")},
                              {QStringLiteral("pylon_comments"), QStringLiteral("Comments")}};
        });
        return state;
    }

    static std::shared_ptr<const Order> order(const QString &id, const QString &number = QStringLiteral("45"))
    {
        Order order;
        order.header.id = id;
        order.read.subject = QStringLiteral("Παραγγελία Ιωάννου");
        order.customer = engine::Customer{QStringLiteral("Π001"), QStringLiteral("Ταβέρνα Άλφα")};
        order.orderNo = number;
        order.delivery = QDate(2026, 3, 9);
        engine::Row line;
        line.code = QStringLiteral("A1");
        line.name = QStringLiteral("ΟΥΖΟ 700ML");
        line.qty = QStringLiteral("2");
        line.unit = engine::unitBoxes;
        order.rows = {line};
        return std::make_shared<const Order>(std::move(order));
    }

    static void toRelay(AppState &state)
    {
        changeSettings(state, [](Settings &settings) {
            settings.pylon = {{QStringLiteral("pylon_mode"), QStringLiteral("bridge")}};
        });
    }

    QList<OrderStat> stats(AppState &state) { return runTask(state.loadStats()); }

    void pylonLogin() { m_pylon.enqueue(json({{"cookie", "C-1"}})); }

    testsupport::HttpPeer m_pylon;
};

TEST_F(PylonStateTest, ADirectSendRecordsTheOrderAndMarksNothingSent)
{
    const auto state = ready();
    runTask(state->setPylonPassword(QStringLiteral("pw")));
    pylonLogin();
    m_pylon.enqueue(json({{"error", false}, {"message", "Καταχωρήθηκε"}}));
    EXPECT_EQ(runTask(state->sendPylon(order(QStringLiteral("imap:7")), QStringLiteral("099999999"))),
              QStringLiteral("Καταχωρήθηκε"));

    ASSERT_EQ(m_pylon.requests().size(), 2);
    EXPECT_EQ(bodyOf(m_pylon.requests()[0])["password"], "pw");
    const Json document = Json::parse(bodyOf(m_pylon.requests()[1])["data"].get<std::string>());
    EXPECT_EQ(document["CstmTIN"], "099999999");
    EXPECT_EQ(document["Lines"][0]["CenlAMeasurementQty"], 24.0);
    EXPECT_EQ(text(document["Comments"]), QStringLiteral("Παράδοση 09/03/2026 · Αρ. 45 · Παραγγελία Ιωάννου"));
    const QList<OrderStat> recorded = stats(*state);
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded[0].via, QStringLiteral("pylon"));
    EXPECT_EQ(recorded[0].customerCode, QStringLiteral("Π001"));
    EXPECT_FALSE(state->sentIds().contains(QStringLiteral("imap:7")));

    // A refused send records nothing.
    pylonLogin();
    m_pylon.enqueue(json({{"error", "Άγνωστος ΑΦΜ"}}));
    EXPECT_EQ(failureOf(state->sendPylon(order(QStringLiteral("imap:8")), QStringLiteral("000000000"))),
              QStringLiteral("Το Pylon δεν δέχτηκε την παραγγελία: Άγνωστος ΑΦΜ"));
    EXPECT_EQ(stats(*state).size(), 1);
}

TEST_F(PylonStateTest, TheRelayNeedsTheMakerAccountAndSendsTheOrderKey)
{
    {
        const auto state = ready();
        toRelay(*state);
        EXPECT_EQ(failureOf(state->sendPylon(order(QStringLiteral("imap:7")), QString())),
                  QStringLiteral("Για το Pylon μέσω Kolvex συνδεθείτε πρώτα με τον λογαριασμό Kolvex (Ρυθμίσεις → "
                                 "Λογαριασμός)."));
    }
    const auto state = ready({{QStringLiteral("kolv_session"), session(QStringLiteral("r1"), 3600).toJson()}});
    toRelay(*state);
    // Asking for the session leaves it in place for the sends.
    EXPECT_EQ(runTask(state->validSession()).accessToken, QStringLiteral("access-r1"));
    const qsizetype before = m_peer.requests().size();
    m_peer.enqueue(json({{"ok", true}, {"key", "BV-x"}, {"lines", 1}}));
    m_peer.enqueue(json({{"ok", true}, {"key", "BV-x"}, {"lines", 1}, {"duplicate", true}}));
    m_peer.enqueue(json({{"ok", true}, {"key", "BV-y"}, {"lines", 1}}));
    runTask(state->sendPylon(order(QStringLiteral("imap:7")), QString()));
    runTask(state->sendPylon(order(QStringLiteral("imap:7")), QString()));
    runTask(state->sendPylon(order(QStringLiteral("imap:7"), QStringLiteral("46")), QString()));

    ASSERT_EQ(m_peer.requests().size(), before + 3);
    const Json first = bodyOf(m_peer.requests()[before]);
    EXPECT_EQ(first["token"], "access-r1");
    EXPECT_EQ(text(first["d"]), state->installationCode());
    EXPECT_EQ(text(first["order"]["key"]), pylonOrderKey(state->installationCode(), QStringLiteral("imap:7|45")));
    EXPECT_EQ(first["order"]["customer"], "Π001");
    EXPECT_EQ(first["order"]["lines"][0]["qty"], 24);
    EXPECT_EQ(bodyOf(m_peer.requests()[before + 1])["order"]["key"], first["order"]["key"]);
    EXPECT_NE(bodyOf(m_peer.requests()[before + 2])["order"]["key"], first["order"]["key"]);
    EXPECT_EQ(stats(*state).size(), 1);

    m_peer.enqueue(json({{"ok", true}, {"host", "db"}}));
    EXPECT_EQ(runTask(state->setupPylonBridge(QStringLiteral("203.0.113.9"), false))["host"], "db");
    EXPECT_EQ(bodyOf(m_peer.requests().last())["ip"], "203.0.113.9");
}

TEST_F(PylonStateTest, TheTestUsesTheTypedPasswordElseTheStoredOne)
{
    const auto state = ready();
    EXPECT_FALSE(runTask(state->hasPylonPassword()));
    runTask(state->setPylonPassword(QStringLiteral("stored")));
    EXPECT_TRUE(runTask(state->hasPylonPassword()));
    pylonLogin();
    pylonLogin();
    runTask(state->testPylon(state->settings().pylon, QStringLiteral("typed")));
    runTask(state->testPylon(state->settings().pylon, QString()));
    EXPECT_EQ(bodyOf(m_pylon.requests()[0])["password"], "typed");
    EXPECT_EQ(bodyOf(m_pylon.requests()[1])["password"], "stored");
    runTask(state->setPylonPassword(QString()));
    EXPECT_FALSE(m_secrets->secrets.contains(QStringLiteral("pylon_password")));
}

class PylonImportTest : public PylonStateTest {
protected:
    void itemsPage()
    {
        m_pylon.enqueue(json(
            {{"error", false},
             {"data",
              {{{"heCode", "P1"}, {"HENAME", "ΤΣΙΠΟΥΡΟ 200ML"}, {"HEITEMMSNTRELATION", 12.0}, {"HEACTIVE", "1"}},
               {{"heCode", "P2"}, {"HENAME", "ΚΡΑΣΙ 750ML"}, {"HEITEMMSNTRELATION", 6.5}, {"HEACTIVE", nullptr}}}}}));
    }

    // What openpyxl reads of the stored file, one line per row.
    QStringList stored(ErpFile kind) const
    {
        return testsupport::runPython(QStringLiteral(R"(
import sys, openpyxl
book = openpyxl.load_workbook(sys.stdin.readline().strip())
sheet = book.worksheets[0]
print(sheet.title)
for row in sheet.iter_rows(values_only=True):
    print('|'.join('' if v is None else str(v) for v in row))
)"),
                                      {path(erpFileName(kind))});
    }
};

TEST_F(PylonImportTest, DownloadsBothScriptsIntoTheCatalog)
{
    const auto state = ready();
    changeSettings(*state, [](Settings &settings) {
        settings.filePaths = {{QStringLiteral("items"), QStringLiteral("/old/items.xlsx")},
                              {QStringLiteral("boxes"), QStringLiteral("/old/boxes.xlsx")},
                              {QStringLiteral("customers"), QStringLiteral("/old/customers.xlsx")}};
        settings.pylon.insert(QStringLiteral("pylon_customers"), QString());
    });
    pylonLogin();
    itemsPage();
    m_pylon.enqueue(json({{"data",
                           {{{"CUSTOMERCODE", "Π9"}, {"Name", "Ταβέρνα Ωμέγα"}, {"HeTin", "099999999"}},
                            {{"CUSTOMERCODE", "Π10"}, {"Name", "Καφενείο"}, {"HeTin", nullptr}}}}}));

    EXPECT_EQ(runTask(state->importFromPylon()), QStringLiteral("2 είδη, 2 με τεμάχια ανά κιβώτιο · 2 πελάτες"));
    ASSERT_EQ(m_pylon.requests().size(), 3);  // one login for both scripts
    EXPECT_EQ(bodyOf(m_pylon.requests()[1])["entitycode"], "Items");
    EXPECT_EQ(bodyOf(m_pylon.requests()[2])["entitycode"], "Customers");

    ASSERT_TRUE(state->catalog());
    ASSERT_TRUE(state->catalog()->byCode(QStringLiteral("P1")));
    EXPECT_EQ(state->catalog()->byCode(QStringLiteral("P1"))->piecesPerBox(), 12);
    EXPECT_FALSE(state->catalog()->byCode(QStringLiteral("A1")));
    EXPECT_EQ(state->customers()->list().size(), 2);
    EXPECT_EQ(stored(ErpFile::items),
              (QStringList{QStringLiteral("Είδη"), QStringLiteral("Κωδικός|Περιγραφή|Ενεργό|Σχέση"),
                           QStringLiteral("P1|ΤΣΙΠΟΥΡΟ 200ML|1|12"), QStringLiteral("P2|ΚΡΑΣΙ 750ML||6.5")}));
    EXPECT_EQ(stored(ErpFile::customers).mid(1),
              (QStringList{QStringLiteral("Κωδικός|Επωνυμία|ΑΦΜ"), QStringLiteral("Π9|Ταβέρνα Ωμέγα|099999999"),
                           QStringLiteral("Π10|Καφενείο|")}));
    const Settings &settings = state->settings();
    EXPECT_EQ(settings.fileNames.value(QStringLiteral("items")), QStringLiteral("Pylon · Items"));
    EXPECT_TRUE(settings.filePaths.isEmpty());
    EXPECT_GT(settings.fileCounts.value(QStringLiteral("pylon_time")), 0);

    // A second start keeps the download rather than the files on disk.
    const auto again = startWith();
    EXPECT_TRUE(again->catalog()->byCode(QStringLiteral("P1")));
}

TEST_F(PylonImportTest, AFailedCustomersStepKeepsTheNewItemsAndTheOldCustomers)
{
    const auto state = ready();
    runTask(state->importFile(ErpFile::customers, QStringLiteral("customers.xlsx"),
                              testsupport::xlsxFromRows({{QStringLiteral("Κωδικός"), QStringLiteral("Επωνυμία")},
                                                         {QStringLiteral("C1"), QStringLiteral("Μπαρ Βήτα")}})));
    pylonLogin();
    itemsPage();
    m_pylon.enqueue(json({{"error", false}, {"data", Json::array()}}));
    EXPECT_EQ(
        runTask(state->importFromPylon()),
        QStringLiteral("2 είδη, 2 με τεμάχια ανά κιβώτιο · πελάτες: Το Script «Customers» δεν έστειλε εγγραφές."));
    EXPECT_TRUE(state->catalog()->byCode(QStringLiteral("P1")));
    ASSERT_EQ(state->customers()->list().size(), 1);
    EXPECT_EQ(state->customers()->list()[0].code, QStringLiteral("C1"));
}

TEST_F(PylonImportTest, AFailedItemsStepChangesNothing)
{
    const auto state = ready();
    const Settings before = state->settings();
    pylonLogin();
    m_pylon.enqueue(json({{"data", {{{"NAME", "χωρίς κωδικό"}, {"PRICE", 3}}}}}));
    EXPECT_EQ(failureOf(state->importFromPylon()),
              QStringLiteral("Το Script «Items» δεν έχει πεδίο κωδικού. Πεδία: NAME, PRICE"));
    pylonLogin();
    m_pylon.enqueue(PeerAnswer::reply(500, "down"));
    EXPECT_EQ(failureOf(state->importFromPylon()), QStringLiteral("Το Pylon απάντησε με σφάλμα 500: down"));
    EXPECT_EQ(state->settings(), before);
    EXPECT_TRUE(state->catalog()->byCode(QStringLiteral("A1")));

    changeSettings(*state, [](Settings &settings) { settings.pylon.clear(); });
    EXPECT_EQ(failureOf(state->importFromPylon()),
              QStringLiteral("Συμπληρώστε πρώτα τη σύνδεση με το Pylon και αποθηκεύστε."));
}

}  // namespace
