/*
 * Tests a company configuration along its whole path: opening a signed and sealed token, reducing
 * the JSON to the entries a company may set, laying it over an application state, and exporting it
 * again. The first two tests call the parsing functions directly. The others derive from an
 * account fixture and drive a state through manual import, files found at start, the account
 * service and a backup restore. There the fixture's scripted peer answers requests in the order
 * queued, so answers must be queued before the call that needs them, and request counts show what
 * was asked.
 */
#include "app/account/company_config.h"
#include "app/system/error_text.h"
#include "engine/catalog.h"
#include "platform/crypto.h"

#include "tests/app/account/company_sealing.h"
#include "tests/app/account_state_fixture.h"
#include "tests/app/test_images.h"
#include "tests/support/coro.h"
#include "tests/support/qt_printers.h"
#include "tests/support/xlsx_builder.h"

#include <QFile>
#include <QTemporaryDir>

using namespace app;
using testsupport::PeerAnswer;
using testsupport::runTask;
using Json = nlohmann::ordered_json;
using companytest::seal;
using companytest::Sealed;

namespace {

// Returns the message a user would see for the exception, or an empty string when the call
// succeeds. Comparing the result with a message therefore also fails when nothing was thrown. Only
// exceptions derived from std::exception are caught.
QString failureOfCall(const std::function<void()> &call)
{
    try {
        call();
    } catch (const std::exception &error) {
        return shownMessage(error);
    }
    return {};
}

// A heading row and two data rows, which the import summary later counts as 2 items. The sheet has
// a code and a description column and nothing about pieces per box.
const QByteArray configItems = testsupport::xlsxFromRows({{QStringLiteral("Κωδικός"), QStringLiteral("Περιγραφή")},
                                                          {QStringLiteral("A1"), QStringLiteral("ΟΥΖΟ 700ML")},
                                                          {QStringLiteral("A2"), QStringLiteral("ΚΡΑΣΙ 750ML")}});
const QByteArray configCustomers = testsupport::xlsxFromRows(
    {{QStringLiteral("Κωδικός"), QStringLiteral("Επωνυμία")}, {QStringLiteral("C1"), QStringLiteral("Ταβέρνα")}});

std::string base64(const QByteArray &bytes)
{
    return bytes.toBase64().toStdString();
}

// Mixes entries that must survive with entries that must be dropped: "demo", "salesName",
// "other_key" and the empty "imap_password" are expected to vanish. Only "items" carries a file
// name, so the other two exercise the missing name. The order items, boxes, customers matters,
// because ordered_json keeps it and a test reads the files by index.
Json fullConfig(const QByteArray &logo)
{
    return {{"schema", "kolv-brevanto-config-1"},
            {"c", "firm-42"},
            {"settings", {{"companyName", "Ποτά Άλφα"}, {"days", 5}, {"demo", false}, {"salesName", "Νίκος"}}},
            {"secrets", {{"imap_password", ""}, {"other_key", "x"}, {"relay_key", "κλειδί"}}},
            {"files",
             {{"items", {{"name", "είδη.xlsx"}, {"data", base64(configItems)}}},
              {"boxes", {{"data", base64(configItems)}}},
              {"customers", {{"data", base64(configCustomers)}}}}},
            {"logo", base64(logo)}};
}

}  // namespace

TEST(CompanyConfigFile, OpensOnlyWhatIsSignedAndSealedForThisCompany)
{
    const Json plain = {{"c", "firm-42"}, {"settings", {{"companyName", "Άλφα"}}}};
    Json otherCompany = plain;
    otherCompany["c"] = "firm-7";
    const Sealed sealed = seal({plain, otherCompany});
    const QString token = sealed.tokens[0];
    // Fixes the matching signing key, so the cases below vary only the text and the company key.
    // The one case with a foreign signing key calls openCompanyConfig itself.
    const auto open = [&sealed](const QString &text, const CompanyKey &key) {
        return openCompanyConfig(text, key, sealed.signingKey);
    };
    EXPECT_EQ(open(token, sealed.key).settings, plain["settings"]);

    // Wrapped over lines with spaces, as a mail would.
    QString wrapped;
    // Cuts the token into pieces of 30 characters; mid returns just the remainder for the last
    // one. Whitespace ends up inside the token's parts, not merely around them.
    for (qsizetype at = 0; at < token.size(); at += 30)
        wrapped += token.mid(at, 30) + QStringLiteral(" \r\n\t");
    EXPECT_EQ(open(wrapped, sealed.key).company, QStringLiteral("firm-42"));

    const QString notValid = QStringLiteral("Το αρχείο ρυθμίσεων δεν είναι έγκυρο ή έχει αλλοιωθεί.");
    const QString otherFirm = QStringLiteral("Το αρχείο ρυθμίσεων είναι για άλλη εταιρεία.");
    const QStringList parts = token.split(QLatin1Char('.'));
    QString changed = parts[1];
    // Picks a replacement that surely differs: an 'A' becomes 'B', anything else becomes 'A'.
    // Writing a fixed letter could leave the token intact and the case would test nothing.
    changed[10] = changed[10] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    // Four malformed variants: another prefix, a missing third part, a surplus fourth part and one
    // altered character in the middle part. The last entry is an intact token made for firm-7,
    // which must be told apart from a damaged one by its message.
    const std::vector<std::pair<QString, QString>> refused{
        {QStringLiteral("BVC2.") + parts[1] + QLatin1Char('.') + parts[2], notValid},
        {parts[0] + QLatin1Char('.') + parts[1], notValid},
        {token + QStringLiteral(".x"), notValid},
        {parts[0] + QLatin1Char('.') + changed + QLatin1Char('.') + parts[2], notValid},
        {sealed.tokens[1], otherFirm},
    };
    for (const auto &[text, message] : refused)
        EXPECT_EQ(failureOfCall([&] { open(text, sealed.key); }), message) << text.toStdString();
    // The company id is right but the key is not. This is reported as a file for another company,
    // not as damage, while an entirely empty key gets a message of its own.
    EXPECT_EQ(failureOfCall([&] { open(token, {sealed.otherKey, QStringLiteral("firm-42")}); }), otherFirm);
    EXPECT_EQ(failureOfCall([&] { open(token, {}); }),
              QStringLiteral("Δεν έχει οριστεί το κλειδί της εταιρείας, οπότε το αρχείο ρυθμίσεων δεν ανοίγει."));
    // Signed with another key: not ours.
    EXPECT_EQ(failureOfCall([&] { openCompanyConfig(token, sealed.key, QByteArray(32, '\x02')); }), notValid);
}

TEST(CompanyConfigFile, TheJsonFormKeepsOnlyWhatACompanyMayManage)
{
    const CompanyConfig config = companyConfigFromJson(fullConfig(QByteArray("png")));
    // Two of the four settings remain. Equality of ordered_json objects also depends on key order,
    // so the expected value lists companyName before days as the input does.
    EXPECT_EQ(config.settings, (Json{{"companyName", "Ποτά Άλφα"}, {"days", 5}}));
    // The size is asserted first, because a failed ASSERT leaves the test before the index below
    // could run past the end.
    ASSERT_EQ(config.secrets.size(), 1);
    EXPECT_EQ(config.secrets[0], std::pair(QStringLiteral("relay_key"), QStringLiteral("κλειδί")));
    ASSERT_EQ(config.files.size(), 3);
    EXPECT_EQ(config.files[0].second.name, QStringLiteral("είδη.xlsx"));
    // The customers entry has no name, so one is formed from its key: "customers" gives
    // "customers.xlsx".
    EXPECT_EQ(config.files[2].second.name, QStringLiteral("customers.xlsx"));
    EXPECT_EQ(config.files[2].second.bytes, configCustomers);
    EXPECT_EQ(config.logo, QByteArray("png"));
    // No "schema" is no refusal; a damaged file is.
    EXPECT_EQ(companyConfigFromJson(Json{{"c", "x"}}).company, QStringLiteral("x"));
    // Undecodable file data fails the whole configuration instead of being skipped as an unknown
    // entry would be.
    EXPECT_THROW(companyConfigFromJson(Json{{"files", {{"items", {{"data", "no base64!"}}}}}}), platform::AppError);
    EXPECT_TRUE(looksSecret(QStringLiteral("pylonPassword")));
    EXPECT_TRUE(looksSecret(QStringLiteral("openai_API_KEY")));
    EXPECT_FALSE(looksSecret(QStringLiteral("companyName")));
}

class CompanyConfigState : public AccountStateTest {
protected:
    // Gives a state that can open the tokens of this sealing. The signing key is put in the
    // fixture before the state is built, and the company key is stored to completion before
    // returning, since without it every import would be refused.
    std::unique_ptr<AppState> startSealed(const Sealed &sealed)
    {
        m_signingKey = sealed.signingKey;
        auto state = startWith();
        runTask(state->setCompanyKey(sealed.key.key, sealed.key.companyId));
        return state;
    }
};

TEST_F(CompanyConfigState, AFileIsLaidOverWholeOrNotAtAll)
{
    const QByteArray logo = testimages::encoded(testimages::halvesRedBlue(20, 10), "PNG");
    // Differs from the good file only in its logo bytes. Its settings, secrets and workbooks are
    // valid, so a partial import would leave traces in the checks below. It is imported first,
    // while the state is still empty, so that such traces cannot be mistaken for values of the
    // good file.
    Json broken = fullConfig(QByteArray("no image"));
    const Sealed sealed = seal({fullConfig(logo), broken});
    const auto state = startSealed(sealed);

    // A logo that cannot be read: nothing of the file is applied.
    EXPECT_EQ(failureOfCall([&] { runTask(state->importCompanyConfig(sealed.tokens[1])); }),
              QStringLiteral("Η εικόνα δεν διαβάζεται."));
    EXPECT_TRUE(state->companySettings().empty());
    EXPECT_EQ(state->settings().companyName, QString());
    EXPECT_FALSE(m_secrets->secrets.contains(QStringLiteral("relay_key")));
    EXPECT_FALSE(state->logo());
    EXPECT_EQ(state->companyConfigFrom(), QString());

    // The counts follow from the workbooks: two data rows give 2 items, the boxes sheet, being the
    // same workbook, gives 0 with pieces per box, and one customer row gives 1 customer.
    EXPECT_EQ(runTask(state->importCompanyConfig(sealed.tokens[0])),
              QStringLiteral("Ρυθμίσεις της εταιρείας «firm-42»\nΕίδη: 2 είδη, 0 με τεμάχια ανά κιβώτιο\n"
                             "Πελάτες: 1 πελάτης"));
    EXPECT_EQ(state->settings().companyName, QStringLiteral("Ποτά Άλφα"));
    EXPECT_EQ(state->settings().days, 5);
    // The file does name a salesperson, but that setting is dropped, so the installation's own
    // empty value still shows.
    EXPECT_EQ(state->settings().salesName, QString());
    EXPECT_EQ(state->companySettings(), (Json{{"companyName", "Ποτά Άλφα"}, {"days", 5}}));
    EXPECT_EQ(m_secrets->secrets.value(QStringLiteral("relay_key")), QStringLiteral("κλειδί"));
    EXPECT_FALSE(m_secrets->secrets.contains(QStringLiteral("other_key")));
    EXPECT_FALSE(m_secrets->secrets.contains(QStringLiteral("imap_password")));
    EXPECT_TRUE(state->logo());
    EXPECT_EQ(state->settings().fileNames.value(QStringLiteral("items")), QStringLiteral("είδη.xlsx"));
    EXPECT_FALSE(state->settings().fileNames.contains(QStringLiteral("boxes")));
    ASSERT_TRUE(state->catalog());
    EXPECT_EQ(state->catalog()->items().size(), 2);
    EXPECT_EQ(state->companyConfigFrom(), QStringLiteral("firm-42"));
    // The company's values are kept apart from the user's document.
    EXPECT_FALSE(storageOf(*state).readJson(QStringLiteral("settings")).contains("companyName"));
}

// The company's assets ship a configuration and the key; the key stays for the
// files the company drops later, also once the assets are gone.
TEST_F(CompanyConfigState, PendingFilesAreAppliedOnceAndARefusedOneIsReportedOnce)
{
    const Json plain = {{"c", "firm-42"}, {"settings", {{"companyName", "Άλφα"}}}};
    Json second = plain;
    second["settings"]["companyName"] = "Βήτα";
    Json third = plain;
    third["settings"]["companyName"] = "Γάμα";
    // The raw text in the second list is sealed after the three documents and so becomes
    // tokens[3], the one expected to be refused as another company's.
    const Sealed sealed =
        seal({plain, second, third}, {QStringLiteral("other:") + QString::fromStdString(plain.dump())});
    // Returns void because ASSERT_TRUE requires it; a failed open leaves only the lambda, not the
    // test. The file is closed on return, so its content is on disk before a state looks for it.
    const auto write = [](const QString &path, const QString &text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    };
    QTemporaryDir assets;
    // The line breaks around the token and the space before the key below must both be tolerated,
    // otherwise nothing shipped would open.
    write(assets.filePath(QStringLiteral("config.bvconf")),
          QStringLiteral("\n") + sealed.tokens[0] + QStringLiteral("\n"));
    write(assets.filePath(QStringLiteral("key.json")),
          QString::fromStdString(Json{{"k", " " + sealed.key.key.toStdString()}, {"c", "firm-42"}}.dump()));
    // The ending in capitals must be recognised too: this file is expected to be applied and then
    // removed.
    write(path(QStringLiteral("second.BVCONF")), sealed.tokens[1]);
    write(path(QStringLiteral("foreign.bvconf")), sealed.tokens[3]);
    // The secrets outlive a start, as the system's store does.
    QHash<QString, QString> kept;
    // Simulates one program start. The state owns the secret store, so m_secrets is taken before
    // the move and is valid only while that state lives. The secrets are copied out after init,
    // when the key from the assets has been stored, and seed the next start's new store.
    const auto startOnce = [&](bool withAssets) {
        m_signingKey = sealed.signingKey;
        auto store = std::make_unique<testsupport::MemorySecretStore>();
        store->secrets = kept;
        m_secrets = store.get();
        auto state =
            std::make_unique<AppState>(app::StateServices{.secretStore = std::move(store),
                                                          .makerService = peerService(),
                                                          .companyAssets = withAssets ? assets.path() : QString()});
        runTask(state->init());
        kept = m_secrets->secrets;
        return state;
    };
    {
        // The enclosing braces destroy this state before the next start works on the same data.
        const auto state = startOnce(true);
        // The shipped file first, then the dropped one.
        EXPECT_EQ(state->settings().companyName, QStringLiteral("Βήτα"));
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("second.BVCONF"))));
        // An applied file is deleted but a refused one stays, so its mere presence cannot decide
        // whether to report it again.
        EXPECT_TRUE(QFile::exists(path(QStringLiteral("foreign.bvconf"))));
        ASSERT_TRUE(state->configNotice());
        EXPECT_EQ(*state->configNotice(), QStringLiteral("Το αρχείο ρυθμίσεων «foreign.bvconf» δεν εφαρμόστηκε: Το "
                                                         "αρχείο ρυθμίσεων είναι για άλλη εταιρεία."));
    }
    {
        // The assets still hold the first configuration. Applying it again would turn the name
        // back from "Βήτα" to "Άλφα".
        const auto state = startOnce(true);
        // Not applied again, and the refusal already told.
        EXPECT_EQ(state->settings().companyName, QStringLiteral("Βήτα"));
        EXPECT_FALSE(state->configNotice());
        EXPECT_TRUE(QFile::exists(path(QStringLiteral("foreign.bvconf"))));
    }
    write(path(QStringLiteral("third.bvconf")), sealed.tokens[2]);
    // Without the assets, the company key can come only from the secrets kept from the earlier
    // starts.
    const auto state = startOnce(false);
    EXPECT_EQ(state->settings().companyName, QStringLiteral("Γάμα"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("third.bvconf"))));
}

// A revision is downloaded and applied once; secrets never come this way.
TEST_F(CompanyConfigState, TheAccountsConfigurationIsSynchronisedByItsRevision)
{
    const auto state = startWith();
    m_peer.enqueue(PeerAnswer::reply(200, authReply(QStringLiteral("a"), QStringLiteral("r"))));
    m_peer.enqueue(PeerAnswer::reply(200, "7"));
    // The payload includes a secret on purpose. A sealed file may set relay_key, but the same
    // entry arriving from the account must be ignored.
    const Json remote = {
        {"revision", 7},
        {"payload",
         {{"c", "Ποτά Άλφα"}, {"settings", {{"companyName", "Ποτά Άλφα"}}}, {"secrets", {{"relay_key", "k"}}}}}};
    m_peer.enqueue(PeerAnswer::reply(200, QByteArray::fromStdString(remote.dump())));
    runTask(state->signInAccount(QStringLiteral("e@example.gr"), QStringLiteral("p")));
    EXPECT_EQ(state->settings().companyName, QStringLiteral("Ποτά Άλφα"));
    EXPECT_FALSE(m_secrets->secrets.contains(QStringLiteral("relay_key")));
    const Json recorded = storageOf(*state).readJson(QStringLiteral("kolv_config"));
    EXPECT_EQ(recorded["revision"], 7);
    EXPECT_EQ(recorded["customer"], "Ποτά Άλφα");
    // The sign-in, the revision, the download, and the revision again from the
    // inbox refresh of the reconnection the new settings ask for.
    ASSERT_EQ(m_peer.requests().size(), 4);

    // The same revision again: nothing downloaded. Two steps at once ask once.
    m_peer.enqueue(delayed("7"));
    auto first = state->refreshAccount();
    auto second = state->refreshAccount();
    runTask(std::move(first));
    runTask(std::move(second));
    EXPECT_EQ(m_peer.requests().size(), 5);

    // A service without a configuration changes nothing.
    m_peer.enqueue(PeerAnswer::reply(200, "null"));
    runTask(state->refreshAccount());
    EXPECT_EQ(m_peer.requests().size(), 6);
    EXPECT_EQ(storageOf(*state).readJson(QStringLiteral("kolv_config"))["revision"], 7);
}

// The restore's account step meets a new revision while the restore holds the
// data to itself: the mail sources are rebuilt once it is done, not inside it,
// where their refresh would wait for the restore for good.
TEST_F(CompanyConfigState, ARestoreThatMeetsANewRevisionEndsAndSoDoTheRefreshesAfterIt)
{
    using namespace std::chrono_literals;
    const auto state = startWith();
    m_peer.enqueue(PeerAnswer::reply(200, authReply(QStringLiteral("a"), QStringLiteral("r"))));
    runTask(state->signInAccount(QStringLiteral("e@example.gr"), QStringLiteral("p")));
    // The backup is taken before revision 8 is queued, so the restore is the step that meets it.
    const QByteArray backup = runTask(state->makeBackup(QStringLiteral("κωδικός")));
    const Json remote = {{"revision", 8},
                         {"payload", {{"c", "Ποτά Άλφα"}, {"settings", {{"companyName", "Ποτά Άλφα"}}}}}};
    m_peer.enqueue(PeerAnswer::reply(200, "8"));
    m_peer.enqueue(PeerAnswer::reply(200, QByteArray::fromStdString(remote.dump())));
    // Counted after sign-in and backup, so that the sum below covers the restore alone.
    const qsizetype asked = m_peer.requests().size();

    runTask(state->restoreBackup(backup, QStringLiteral("κωδικός")), 10s);
    EXPECT_EQ(state->settings().companyName, QStringLiteral("Ποτά Άλφα"));
    EXPECT_EQ(storageOf(*state).readJson(QStringLiteral("kolv_config"))["revision"], 8);
    // The revision, the download, and the revision again from the refresh of
    // the rebuilt sources.
    EXPECT_EQ(m_peer.requests().size(), asked + 3);
    // A further refresh must also end and leave loading false, which shows that the restore gave
    // up its exclusive hold on the data.
    runTask(state->refresh(), 10s);
    EXPECT_FALSE(state->loading());
}

TEST_F(CompanyConfigState, TheExportCarriesNoSecretAndNoInstallationSetting)
{
    const auto state = startWith();
    // A name of blanks alone counts as missing, while the blanks around a real name are trimmed in
    // the next call.
    EXPECT_EQ(failureOfCall([&] { runTask(state->exportCompanyConfig(QStringLiteral("  "))); }),
              QStringLiteral("Γράψτε το όνομα του πελάτη."));
    const Json empty = Json::parse(runTask(state->exportCompanyConfig(QStringLiteral(" Ταβέρνα "))).toStdString());
    EXPECT_EQ(empty["c"], "Ταβέρνα");
    // With nothing imported, files and logo are still written, as an empty object and an empty
    // string. Secrets are different: the key itself must be absent.
    EXPECT_EQ(empty["files"], Json::object());
    EXPECT_EQ(empty["logo"], "");
    EXPECT_FALSE(empty.contains("secrets"));
    EXPECT_FALSE(empty["settings"].contains("demo"));
    EXPECT_FALSE(empty["settings"].contains("salesName"));

    runTask(state->importFile(ErpFile::items, QStringLiteral("είδη.xlsx"), configItems));
    const QString text = runTask(state->exportCompanyConfig(QStringLiteral("Ταβέρνα")));
    // Pins the layout as well as the content: an indent of one space, the schema first, the
    // customer second, and Greek letters written as they are, not as escapes.
    EXPECT_TRUE(text.startsWith(QStringLiteral("{\n \"schema\": \"kolv-brevanto-config-1\",\n \"c\": \"Ταβέρνα\"")));
    // What it exports reads back as the same files.
    const CompanyConfig back = companyConfigFromJson(Json::parse(text.toStdString()));
    ASSERT_EQ(back.files.size(), 1);
    EXPECT_EQ(back.files[0].second.name, QStringLiteral("είδη.xlsx"));
    // The workbook returns byte for byte, so the export has to carry the imported file itself and
    // not one rebuilt from the catalog.
    EXPECT_EQ(back.files[0].second.bytes, configItems);
}
