// Taking over the older desktop program's data on the first start, from a
// folder named by APPDATA as on Windows, with a fake PowerShell for DPAPI.
#include "app/catalog/desktop_import.h"
#include "app/system/desktop_settings_p.h"

#include "engine/catalog.h"
#include "tests/app/app_state_fixture.h"
#include "tests/support/fake_powershell.h"
#include "tests/support/xlsx_builder.h"

#include <QDir>
#include <QFile>

using platform::Json;
using testsupport::runTask;

namespace {

const QByteArray olderItems =
    testsupport::xlsxFromRows({{QStringLiteral("Κωδικός"), QStringLiteral("Περιγραφή"), QStringLiteral("Τεμ/Κιβώτιο")},
                               {QStringLiteral("A1"), QStringLiteral("ΟΥΖΟ 700ML"), QStringLiteral("12")}});
const QByteArray olderCustomers = testsupport::xlsxFromRows(
    {{QStringLiteral("Κωδικός"), QStringLiteral("Επωνυμία")}, {QStringLiteral("C1"), QStringLiteral("Ταβέρνα Άλφα")}});

// What the fake PowerShell answers, after keeping the file it was handed.
QByteArray unprotecting(const QString &kept, const QByteArray &answer)
{
    // The loop leaves the last argument in last, which is the path of the input file. It is copied
    // so that a test can read it after the call. The answer stands between single quotes and must
    // contain none; as an argument of printf, not its format, it may hold a percent sign.
    return "for a; do last=$a; done\ncp \"$last\" '" + kept.toUtf8() + "'\nprintf '%s' '" + answer + "'\n";
}

// Makes missing folders on the way and replaces a file that is already there. A failed ASSERT
// leaves only this function, which must return void for it, and the calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class DesktopImportTest : public StartedStateTest {
protected:
    void SetUp() override
    {
        StartedStateTest::SetUp();
        // Must be set before start(), because init() looks below this folder for the older data.
        qputenv("APPDATA", m_roaming.path().toUtf8());
    }
    void TearDown() override
    {
        // The environment belongs to the process: left set, it would send later first starts to a
        // folder that has been deleted.
        qunsetenv("APPDATA");
        StartedStateTest::TearDown();
    }

    QString old(const QString &name) const { return m_roaming.filePath(QStringLiteral("Brevanto/") + name); }

    void writeConfig(const Json &config)
    {
        writeFile(old(QStringLiteral("config.json")), platform::encodeJson(config));
    }

    // Empty until a test writes to it, so that a start finds older data only where a test has put
    // some.
    QTemporaryDir m_roaming;
    // Holds what must lie outside the older folder: a workbook named by its absolute path and the
    // copy of PowerShell's input.
    QTemporaryDir m_elsewhere;
};

}  // namespace

TEST(DesktopSettings, TheOlderConfigurationMapsOntoTheSettings)
{
    // Lets a case compare with the defaults themselves, so it need not repeat their values.
    const app::Settings defaults;
    struct Case {
        const char *what;
        Json config;
        std::function<void(const app::Settings &)> check;
    };
    // Each case gives the few keys it is about and checks the fields they decide; an absent key
    // counts as not configured.
    const Case cases[] = {
        {"m365 reads Microsoft 365",
         {{"mail_source", "m365"}},
         [](const app::Settings &s) { EXPECT_EQ(s.mailKind, QStringLiteral("microsoft")); }},
        {"no source reads Outlook", Json::object(),
         [](const app::Settings &s) { EXPECT_EQ(s.mailKind, QStringLiteral("outlook")); }},
        {"cloud Gemini keeps the AI switches",
         {{"ai_provider", "cloud"}, {"cloud_provider", "gemini"}, {"ocr_enabled", true}, {"assistant_enabled", true}},
         [](const app::Settings &s) {
             // ai_provider says no more than "cloud"; the name that ends up in the settings comes
             // from cloud_provider.
             EXPECT_EQ(s.aiProvider, QStringLiteral("gemini"));
             EXPECT_TRUE(s.aiOcr);
             EXPECT_TRUE(s.aiAssistant);
         }},
        {"no AI in use clears the AI switches",
         {{"ocr_enabled", true}, {"assistant_enabled", true}},
         [](const app::Settings &s) {
             // Both switches are on in the configuration, but it names no AI provider, so they are
             // cleared and the provider is "claude".
             EXPECT_FALSE(s.aiOcr);
             EXPECT_FALSE(s.aiAssistant);
             EXPECT_EQ(s.aiProvider, QStringLiteral("claude"));
         }},
        {"a second account without a user stays off",
         {{"mail2", {{"enabled", true}, {"imap_user", ""}}}},
         [](const app::Settings &s) { EXPECT_FALSE(s.mail2); }},
        {"a second account's port that is no number takes the default",
         {{"mail2", {{"enabled", true}, {"imap_user", "b@x.gr"}, {"imap_port", "nine"}, {"imap_host", "mail.x.gr"}}}},
         [](const app::Settings &s) {
             // "nine" costs the account its port and nothing else: it stays on with its host, and
             // the port becomes 993. Provider and folder are not given and become Gmail and INBOX.
             EXPECT_TRUE(s.mail2);
             EXPECT_EQ(s.mail2Port, 993);
             EXPECT_EQ(s.mail2Host, QStringLiteral("mail.x.gr"));
             EXPECT_EQ(s.mail2Provider, QStringLiteral("Gmail"));
             EXPECT_EQ(s.mail2Folder, QStringLiteral("INBOX"));
         }},
        {"a second account's port as text",
         {{"mail2", {{"enabled", true}, {"imap_user", "b@x.gr"}, {"imap_port", "143"}}}},
         [](const app::Settings &s) { EXPECT_EQ(s.mail2Port, 143); }},
        {"pylon keys but the password",
         {{"pylon_url", "https://erp"}, {"pylon_password", "x"}, {"pylon_port", 8080}},
         [](const app::Settings &s) {
             // The password is a secret and is kept out of the settings. The port 8080 is a number
             // in the configuration and becomes text, since the map holds text.
             EXPECT_EQ(s.pylon, (app::TextMap{{QStringLiteral("pylon_url"), QStringLiteral("https://erp")},
                                              {QStringLiteral("pylon_port"), QStringLiteral("8080")}}));
         }},
        {"values of the wrong type keep their defaults",
         {{"days", "7"}, {"mark_read", 1}, {"imap_port", 143}},
         [&defaults](const app::Settings &s) {
             // No conversion takes place for these keys: "7" as text and 1 for a switch count as
             // missing. The second account's port is more lenient and takes "143" as text.
             EXPECT_EQ(s.days, defaults.days);
             EXPECT_EQ(s.markRead, defaults.markRead);
             // A value of the right type is taken even when others beside it are not.
             EXPECT_EQ(s.imapPort, 143);
         }},
        {"models only when named",
         {{"ai_model_claude", "sonnet"}, {"ai_model_openai", ""}},
         [](const app::Settings &s) {
             // An empty model name leaves no entry at all, so the map has no key for openai.
             EXPECT_EQ(s.aiModels, (app::TextMap{{QStringLiteral("claude"), QStringLiteral("sonnet")}}));
         }},
    };
    for (const Case &c : cases) {
        // Names the case in a failure message, since the checks run inside the lambdas of the
        // table.
        SCOPED_TRACE(c.what);
        c.check(app::desktopSettings(c.config));
    }
}

TEST_F(DesktopImportTest, ProtectedValuesReachPowerShellOnlyThroughAFileAndWhatFailsIsMissing)
{
    const QString kept = m_elsewhere.filePath(QStringLiteral("input.json"));
    {
        // The fake stays in place until its block ends, so each block has its own PowerShell and
        // the check after the last block has none.
        FakePowerShell powershell(unprotecting(kept, "{\"imap_password\":\"κωδικός\",\"relay_key\":7}"));
        const QMap<QString, QString> plain = runTask(
            app::dpapiUnprotect({{QStringLiteral("imap_password"), QStringLiteral("AQOOMNIEnm5JWhCWrLuJyL/Aw+sNVFGN")},
                                 {QStringLiteral("relay_key"), QStringLiteral("AQAAAB==")},
                                 {QStringLiteral("pylon_password"), QString()}}));
        // Three values were asked for and one comes back: relay_key was answered with a number and
        // not text, and pylon_password was empty. A value that fails is left out, not returned as
        // an empty one.
        EXPECT_EQ(plain, (QMap<QString, QString>{{QStringLiteral("imap_password"), QStringLiteral("κωδικός")}}));
        const QStringList arguments = powershell.arguments();
        ASSERT_GE(arguments.size(), 3);
        EXPECT_EQ(arguments.mid(0, 2), (QStringList{QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive")}));
        // The protected text is not in the script. It is found in the input file, whose copy is
        // read next.
        EXPECT_FALSE(powershell.script().contains("AQAAANCMnd8BFdERjHoAwE"));
        QFile input(kept);
        ASSERT_TRUE(input.open(QIODevice::ReadOnly));
        // pylon_password was empty and so was not handed over at all.
        EXPECT_EQ(platform::parseJson(input.readAll()),
                  (Json{{"imap_password", "AQOOMNIEnm5JWhCWrLuJyL/Aw+sNVFGN"}, {"relay_key", "AQAAAB=="}}));
    }
    {
        // PowerShell ran but reported failure. That gives an empty result, unlike a PowerShell
        // that cannot be run, which throws.
        FakePowerShell powershell("echo 'Unprotect failed' ; exit 1\n");
        EXPECT_TRUE(runTask(app::dpapiUnprotect({{QStringLiteral("relay_key"), QStringLiteral("AQ==")}})).isEmpty());
    }
    {
        FakePowerShell powershell("exit 0\n");
        EXPECT_TRUE(runTask(app::dpapiUnprotect({{QStringLiteral("relay_key"), QString()}})).isEmpty());
        // With nothing but empty values there is nothing to open, so no process is started.
        EXPECT_FALSE(powershell.ran());
    }
    // No PowerShell at all, or one past its time limit: nothing was asked, which is a failure.
    EXPECT_THROW(runTask(app::dpapiUnprotect({{QStringLiteral("relay_key"), QStringLiteral("AQ==")}})),
                 platform::AppError);
}

TEST_F(DesktopImportTest, WithoutAnOlderConfigurationThereIsNothingToTakeOver)
{
    // The older folder does not exist yet, which is the usual case and no error.
    EXPECT_FALSE(runTask(app::desktopImport()));
    // Valid JSON, but an array and not an object: it counts as no configuration.
    writeFile(old(QStringLiteral("config.json")), "[1]");
    EXPECT_FALSE(runTask(app::desktopImport()));
    // Never a folder relative to the working directory.
    qunsetenv("APPDATA");
    EXPECT_FALSE(app::oldDataDir());
    qputenv("APPDATA", "relative");
    // A relative path is refused outright, with the same result as a variable that is not set.
    EXPECT_FALSE(app::oldDataDir());
}

TEST_F(DesktopImportTest, TheFirstStartTakesEverythingOverOnceAndLaterStartsLeaveItAlone)
{
    // Declared first, so it is in place for both starts below. Its answer is fixed and does not
    // depend on what it is handed.
    FakePowerShell powershell(unprotecting(m_elsewhere.filePath(QStringLiteral("input.json")),
                                           "{\"imap_password\":\"κωδικός\",\"ai_key_claude\":\"sk-old\"}"));
    const QString absoluteCustomers = m_elsewhere.filePath(QStringLiteral("πελάτες.xlsx"));
    writeFile(absoluteCustomers, olderCustomers);
    // The configuration names this file relative to the older folder and with a backslash, as
    // Windows does. The customers are named by an absolute path, and the boxes file does not
    // exist.
    writeFile(old(QStringLiteral("exports/items.xlsx")), olderItems);
    // Mail servers on this computer that refuse at once: the start's refresh must not wait.
    writeConfig(
        {{"mail_source", "imap"},
         {"imap_host", "127.0.0.1"},
         {"imap_port", 1},
         {"imap_password", "AQAAprotected"},
         {"ocr_api_key", "AQAAclaude"},
         {"company_name", "Ποτά Αιγαίου"},
         {"items_file", "exports\\items.xlsx"},
         {"customers_file", absoluteCustomers.toStdString()},
         {"boxes_file", "missing.xlsx"},
         {"exported", {"m:1", 2}},
         {"read_ids", {"m:3"}},
         {"mail2", {{"enabled", true}, {"imap_user", "b@x.gr"}, {"imap_host", "127.0.0.1"}, {"imap_port", "εννιά"}}}});
    writeFile(old(QStringLiteral("learned.json")), R"({"*":{"ΟΥΖΟ":"A1"}})");
    writeFile(old(QStringLiteral("customers_by_email.json")), R"({"a@x.gr":{"code":"C1","name":"Ταβέρνα Άλφα"}})");

    // The older files must all be written by now, because the taking over happens during init().
    auto state = start();
    EXPECT_EQ(state->settings().mailKind, QStringLiteral("imap"));
    EXPECT_EQ(state->settings().imapHost, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(state->settings().companyName, QStringLiteral("Ποτά Αιγαίου"));
    EXPECT_TRUE(state->settings().mail2);
    // The port given as "εννιά" is no number, so it becomes 993 and does not stop the rest.
    EXPECT_EQ(state->settings().mail2Port, 993);
    // A first start without older data comes up in demo mode; taking over real data must switch it
    // off.
    EXPECT_FALSE(state->demoMode());
    // A name relative to the older folder is remembered where the file lies.
    EXPECT_EQ(state->settings().filePaths.value(QStringLiteral("items")), old(QStringLiteral("exports/items.xlsx")));
    EXPECT_EQ(state->settings().filePaths.value(QStringLiteral("customers")), absoluteCustomers);
    // A workbook that is missing leaves no path behind, and the other two are still taken over.
    EXPECT_FALSE(state->settings().filePaths.contains(QStringLiteral("boxes")));
    EXPECT_EQ(state->settings().fileNames.value(QStringLiteral("customers")), QStringLiteral("πελάτες.xlsx"));
    EXPECT_GT(state->settings().fileCounts.value(QStringLiteral("items_time")), 0);
    ASSERT_TRUE(state->catalog());
    // The workbook was not just remembered but imported and loaded within the same start.
    EXPECT_TRUE(state->catalog()->byCode(QStringLiteral("A1")));
    EXPECT_EQ(state->customers()->list().size(), 1);
    // The list is carried over as it stands, including the number 2 among the texts.
    EXPECT_EQ(state->storage().readJson(QStringLiteral("sent")), (Json{{"ids", {"m:1", 2}}}));
    EXPECT_EQ(state->storage().readJson(QStringLiteral("learned")), (Json{{"*", {{"ΟΥΖΟ", "A1"}}}}));
    // The mark that the taking over is done, which later starts go by.
    EXPECT_EQ(state->storage().readJson(QStringLiteral("migrated"))["from"], "Brevanto");
    EXPECT_EQ(runTask(storageOf(*state).secret(QStringLiteral("imap_password"))), QStringLiteral("κωδικός"));
    // The configuration calls this key ocr_api_key; it is stored as ai_key_claude, the name used
    // in PowerShell's answer.
    EXPECT_EQ(runTask(storageOf(*state).secret(QStringLiteral("ai_key_claude"))), QStringLiteral("sk-old"));

    // A later start with other data in the older folder changes nothing.
    state.reset();
    // Both values differ from those taken over, so a second run of the import would show in either
    // check below.
    writeConfig({{"mail_source", "m365"}, {"company_name", "Άλλη"}});
    // This start gets an empty secret store, so what holds it back from importing again must lie
    // in the folder.
    auto again = std::make_unique<app::AppState>(
        app::StateServices{.secretStore = std::make_unique<testsupport::MemorySecretStore>()});
    runTask(again->init());
    EXPECT_EQ(again->settings().companyName, QStringLiteral("Ποτά Αιγαίου"));
    EXPECT_EQ(again->settings().mailKind, QStringLiteral("imap"));
}

// The protected secrets cannot be opened without PowerShell: the first start
// takes nothing over and the next one, with PowerShell there, takes it all.
TEST_F(DesktopImportTest, WithoutPowerShellTheMigrationIsTriedAgainAtTheNextStart)
{
    // The protected relay_key is what makes PowerShell necessary here; the company name alone
    // could be read without it.
    writeConfig({{"company_name", "Ποτά Αιγαίου"}, {"relay_key", "AQAAprotected"}});
    auto state = start();
    // No mark and no company name: had the readable part been taken over and marked as done, the
    // next start would not come back for the secret.
    EXPECT_TRUE(state->storage().readJson(QStringLiteral("migrated")).empty());
    EXPECT_EQ(state->settings().companyName, QString());
    state.reset();

    // Put in place between the two starts; the older configuration is the same as before.
    FakePowerShell powershell(
        unprotecting(m_elsewhere.filePath(QStringLiteral("input.json")), "{\"relay_key\":\"κλειδί\"}"));
    auto store = std::make_unique<testsupport::MemorySecretStore>();
    // Taken before the store is moved into the state, to look at the secrets afterwards. It is
    // valid as long as that state lives.
    testsupport::MemorySecretStore *secrets = store.get();
    auto again = std::make_unique<app::AppState>(app::StateServices{.secretStore = std::move(store)});
    runTask(again->init());
    EXPECT_EQ(again->storage().readJson(QStringLiteral("migrated"))["from"], "Brevanto");
    EXPECT_EQ(again->settings().companyName, QStringLiteral("Ποτά Αιγαίου"));
    // The value that held up the first attempt has now arrived, together with the settings and the
    // mark.
    EXPECT_EQ(secrets->secrets.value(QStringLiteral("relay_key")), QStringLiteral("κλειδί"));
}
