#include "ui/settings/settings_save.h"

#include "app/app_state.h"
#include "mail/no_mail_source.h"
#include "platform/folders.h"
#include "tests/support/coro.h"
#include "tests/support/secret_stores.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using platform::Json;

// Keeps secrets like the memory store and writes down every call in its order.
class RecordingSecretStore final : public platform::SecretStore {
public:
    // The list belongs to the caller and must outlive the store. The test declares it before the
    // AppState that owns the store, so it is destroyed after it.
    explicit RecordingSecretStore(QStringList &calls) : m_calls(calls) {}
    // Reads are passed on without a note, so the expected lists hold only writes and removals.
    QCoro::Task<platform::SecretRead> read(QString name) override { return m_secrets.read(std::move(name)); }
    QCoro::Task<bool> write(QString name, QString value) override
    {
        // The note is taken before the moves below, which may leave name and value empty. A write
        // reads "name=value", so a password overwritten with nothing shows as "imap2_password=".
        m_calls.append(name + u'=' + value);
        return m_secrets.write(std::move(name), std::move(value));
    }
    QCoro::Task<bool> remove(QString name) override
    {
        // The leading minus tells a removal from a write of an empty value; the cases depend on
        // that difference.
        m_calls.append(u'-' + name);
        return m_secrets.remove(std::move(name));
    }

private:
    QStringList &m_calls;
    testsupport::MemorySecretStore m_secrets;
};

// The default export folder, given both to the draft and to planSave. An output folder equal to it
// is saved as empty, so it has to be the same value in both places.
const QString exportDir = QStringLiteral("/home/clerk/Documents/Brevanto");

// One row of the table: what is stored, what the clerk does, and what must follow. A key missing
// from expected is not checked, but secretCalls must match completely, order included.
struct SaveCase {
    const char *name;
    Json stored;  // laid over a new installation's settings
    std::function<void(ui::SettingsDraft &)> edit;
    Json expected;  // the keys of the saved settings that must hold these values
    QStringList secretCalls;
    // True when the save must build at least one mail source; how many is not checked.
    bool reconnect;

    // GoogleTest finds this function by argument lookup and prints the case name. Without it a
    // failed case would be shown as raw bytes.
    friend void PrintTo(const SaveCase &saveCase, std::ostream *out) { *out << saveCase.name; }
};

class SettingsSaveTest : public testing::TestWithParam<SaveCase> {
protected:
    // Points the program's folders at a temporary directory, so the test neither reads nor changes
    // the settings of the person running it. This has to happen before the AppState is created.
    void SetUp() override { platform::overrideFolders(platform::Folders{m_dir.path(), m_dir.path(), m_dir.path()}); }
    // Runs before m_dir is destroyed, so the override never points at a deleted directory.
    void TearDown() override { platform::overrideFolders(std::nullopt); }

    QTemporaryDir m_dir;
};

TEST_P(SettingsSaveTest, SavesTheSettingsTheSecretsAndRebuildsOnlyWhenNeeded)
{
    const SaveCase &c = GetParam();
    QStringList calls;
    // Declared before the state because the source makers hold a reference to it for as long as
    // the state lives.
    int sourcesBuilt = 0;
    app::StateServices services{.secretStore = std::make_unique<RecordingSecretStore>(calls)};
    for (const QString &kind : {QStringLiteral("outlook"), QStringLiteral("imap"), QStringLiteral("microsoft")})
        services.sourceMakers.insert(kind, [&sourcesBuilt]() -> QCoro::Task<std::unique_ptr<mail::MailSource>> {
            // Counted when the coroutine runs, not when the maker is registered. The source
            // returned reads no mail, so no connection is needed.
            ++sourcesBuilt;
            co_return std::make_unique<mail::NoMailSource>();
        });
    app::AppState state(std::move(services));
    testsupport::runTask(state.init());
    // Out of demo mode, where the mail sources come from the settings.
    Json stored = state.settings().toJson();
    stored["demo"] = false;
    stored["mailKind"] = "outlook";
    // A case with {} holds a JSON null, not an empty object, and update() throws when given
    // anything but an object.
    if (c.stored.is_object())
        stored.update(c.stored);
    testsupport::runTask(state.saveSettings(app::Settings::fromJson(stored)));
    // Preparing the state may itself have written secrets and built sources. Clearing both here
    // leaves only what the save below does.
    calls.clear();
    sourcesBuilt = 0;

    ui::SettingsDraft draft(state.settings(), exportDir);
    c.edit(draft);
    // planSave works out the new settings and secrets from the draft and the settings now stored,
    // and carryOut applies them to the state.
    testsupport::runTask(ui::carryOut(state, ui::planSave(draft, state.settings(), exportDir)));

    const Json saved = state.settings().toJson();
    // An object is compared key by key, so a case can name three Pylon fields and ignore the
    // others. Plain values and arrays are compared whole.
    for (const auto &[key, value] : c.expected.items())
        if (value.is_object())
            for (const auto &[inner, innerValue] : value.items())
                EXPECT_EQ(saved[key][inner], innerValue) << key << '.' << inner;
        else
            EXPECT_EQ(saved[key], value) << key;
    EXPECT_EQ(calls, c.secretCalls);
    EXPECT_EQ(sourcesBuilt > 0, c.reconnect);
}

// Most rows expect the same two calls. With the second account off, its password is overwritten
// with an empty one, and with no relay address the relay key is removed. Sources are rebuilt only
// if something they use has changed: port "abc" over a stored 143 gives 993 and rebuilds, while
// "70000" over the usual 993 gives 993 again and does not. The server of an account not in use is
// saved without a rebuild.
const SaveCase saveCases[] = {
    {"NothingEditedClearsTheUnusedSecondPasswordOnly",
     {{"mailKind", "imap"}, {"imapUser", "office@poteia.gr"}},
     [](ui::SettingsDraft &) {},
     {{"mailKind", "imap"}, {"imapPort", 993}, {"mail2", false}},
     {QStringLiteral("imap2_password="), QStringLiteral("-relay_key")},
     false},
    {"StoredNoneIsSavedAsOutlookAndRebuilds",
     {{"mailKind", "none"}},
     [](ui::SettingsDraft &) {},
     {{"mailKind", "outlook"}},
     {QStringLiteral("imap2_password="), QStringLiteral("-relay_key")},
     true},
    {"TypedPasswordAloneRebuildsAndIsStoredAsTyped",
     {{"mailKind", "imap"}, {"imapUser", "office@poteia.gr"}},
     [](ui::SettingsDraft &d) { d.imap.password = QStringLiteral(" pass word "); },
     {{"imapUser", "office@poteia.gr"}},
     {QStringLiteral("imap_password= pass word "), QStringLiteral("imap2_password="), QStringLiteral("-relay_key")},
     true},
    {"HostOfTheAccountInUseRebuilds",
     {{"mailKind", "imap"}, {"imapUser", "office@poteia.gr"}},
     [](ui::SettingsDraft &d) { d.settings.imapHost = QStringLiteral("  mail.poteia.gr "); },
     {{"imapHost", "mail.poteia.gr"}},
     {QStringLiteral("imap2_password="), QStringLiteral("-relay_key")},
     true},
    {"PortOfTheAccountInUseRebuildsAndLettersTake993",
     {{"mailKind", "imap"}, {"imapPort", 143}},
     [](ui::SettingsDraft &d) { d.imap.port = QStringLiteral("abc"); },
     {{"imapPort", 993}},
     {QStringLiteral("imap2_password="), QStringLiteral("-relay_key")},
     true},
    {"PortOutsideTheRangeTakes993",
     {{"mailKind", "imap"}},
     [](ui::SettingsDraft &d) { d.imap.port = QStringLiteral("70000"); },
     {{"imapPort", 993}},
     {QStringLiteral("imap2_password="), QStringLiteral("-relay_key")},
     false},
    {"ServerOfAnAccountNotInUseDoesNotRebuild",
     {{"mailKind", "outlook"}},
     [](ui::SettingsDraft &d) { d.imap.chooseProvider(d.settings, QStringLiteral("Yahoo")); },
     {{"imapProvider", "Yahoo"}, {"imapHost", "imap.mail.yahoo.com"}},
     {QStringLiteral("imap2_password="), QStringLiteral("-relay_key")},
     false},
    {"SecondAccountTickedWithoutAddressStaysOffAndLosesItsPassword",
     {{"mailKind", "imap"}},
     [](ui::SettingsDraft &d) {
         // An address of spaces trims to nothing, which switches the account off again. The typed
         // password is then dropped, an empty one is written in its place, and no source needs
         // building.
         d.settings.mail2 = true;
         d.settings.mail2User = QStringLiteral("   ");
         d.imap2.password = QStringLiteral("secret2");
     },
     {{"mail2", false}, {"mail2User", ""}},
     {QStringLiteral("imap2_password="), QStringLiteral("-relay_key")},
     false},
    {"SecondAccountWithAddressIsReadWithItsPassword",
     {{"mailKind", "imap"}},
     [](ui::SettingsDraft &d) {
         // The same edit with a real address: the account stays on, the address is saved trimmed,
         // the password is stored, and the sources are built again to include it.
         d.settings.mail2 = true;
         d.settings.mail2User = QStringLiteral(" sales@poteia.gr ");
         d.imap2.password = QStringLiteral("secret2");
     },
     {{"mail2", true}, {"mail2User", "sales@poteia.gr"}},
     {QStringLiteral("imap2_password=secret2"), QStringLiteral("-relay_key")},
     true},
    {"SecondAccountServerChangeRebuilds",
     {{"mailKind", "imap"}, {"mail2", true}, {"mail2User", "sales@poteia.gr"}},
     [](ui::SettingsDraft &d) { d.imap2.chooseProvider(d.settings, QStringLiteral("GMX")); },
     {{"mail2Host", "imap.gmx.net"}, {"mail2", true}},
     {QStringLiteral("-relay_key")},
     true},
    {"SharedDomainsAreTrimmedLoweredAndLoseTheirAt",
     {},
     [](ui::SettingsDraft &d) { d.domainsText = QStringLiteral(" @Poteia.GR, ,sales.gr ,, "); },
     {{"sharedDomains", {"poteia.gr", "sales.gr"}}},
     {QStringLiteral("imap2_password="), QStringLiteral("-relay_key")},
     false},
    {"EmptiedRelayAddressDeletesTheKey",
     {{"relayUrl", "https://relay.example.gr"}},
     [](ui::SettingsDraft &d) {
         // Spaces count as an empty address, and that decides about the key: the typed one is
         // ignored and the stored one removed. The address differs from the stored one, so the
         // sources are rebuilt.
         d.settings.relayUrl = QStringLiteral("  ");
         d.relayKeyText = QStringLiteral("ignored");
     },
     {{"relayUrl", ""}},
     {QStringLiteral("imap2_password="), QStringLiteral("-relay_key")},
     true},
    {"RelayKeyIsStoredTrimmed",
     {},
     [](ui::SettingsDraft &d) {
         // With an address present the key is written instead of removed. Both are trimmed, unlike
         // the mail passwords, where a space may be part of the password.
         d.settings.relayUrl = QStringLiteral(" https://relay.example.gr ");
         d.relayKeyText = QStringLiteral(" k-1 ");
     },
     {{"relayUrl", "https://relay.example.gr"}},
     {QStringLiteral("imap2_password="), QStringLiteral("relay_key=k-1")},
     true},
    {"CloudKeyGoesUnderTheProviderChosenAtTheSave",
     {},
     [](ui::SettingsDraft &d) {
         // Choosing gemini clears this first key, so it is stored nowhere. The second one is
         // trimmed and goes under a name made from the provider, ai_key_gemini.
         d.aiKeyText = QStringLiteral("typed-for-claude");
         d.chooseCloud(QStringLiteral("gemini"));
         d.aiKeyText = QStringLiteral(" g-key ");
     },
     {{"aiProvider", "gemini"}},
     {QStringLiteral("imap2_password="), QStringLiteral("-relay_key"), QStringLiteral("ai_key_gemini=g-key")},
     false},
    {"LocalAiStoresNoCloudKey",
     {},
     [](ui::SettingsDraft &d) {
         // The key is typed before the change to local AI, and the save must still not write it
         // under any provider.
         d.aiKeyText = QStringLiteral("k");
         d.chooseLocal(true);
     },
     {{"aiProvider", "local"}},
     {QStringLiteral("imap2_password="), QStringLiteral("-relay_key")},
     false},
    {"AiFeatureIsNotSwitchedOnWithoutACheck",
     {},
     [](ui::SettingsDraft &d) {
         // hasAiKey is still false here, so both features are saved as off although the clerk
         // ticked them. The exception is two cases further down: a feature already on stays on
         // while the provider is the same, but is dropped with a new provider that has no key.
         d.settings.aiOcr = true;
         d.settings.aiAssistant = true;
     },
     {{"aiOcr", false}, {"aiAssistant", false}},
     {QStringLiteral("imap2_password="), QStringLiteral("-relay_key")},
     false},
    {"AiFeatureIsSwitchedOnAfterASuccessfulCheck",
     {},
     [](ui::SettingsDraft &d) {
         // With hasAiKey set the ticked feature is saved as on. The assistant was not ticked and
         // stays off, so the key alone enables nothing.
         d.hasAiKey = true;
         d.settings.aiOcr = true;
     },
     {{"aiOcr", true}, {"aiAssistant", false}},
     {QStringLiteral("imap2_password="), QStringLiteral("-relay_key")},
     false},
    {"AiFeatureAlreadyOnStaysOnForTheSameProvider",
     {{"aiOcr", true}, {"aiProvider", "openai"}},
     [](ui::SettingsDraft &) {},
     {{"aiOcr", true}},
     {QStringLiteral("imap2_password="), QStringLiteral("-relay_key")},
     false},
    {"AiFeatureOnIsDroppedWithAnotherProviderLackingAKey",
     {{"aiOcr", true}, {"aiProvider", "openai"}},
     [](ui::SettingsDraft &d) { d.chooseCloud(QStringLiteral("claude")); },
     {{"aiOcr", false}, {"aiProvider", "claude"}},
     {QStringLiteral("imap2_password="), QStringLiteral("-relay_key")},
     false},
    {"DefaultExportFolderStaysEmptyAnotherIsStored",
     {},
     [](ui::SettingsDraft &d) { d.settings.officeEmail = QStringLiteral(" office@poteia.gr "); },
     {{"outDir", ""}, {"officeEmail", "office@poteia.gr"}},
     {QStringLiteral("imap2_password="), QStringLiteral("-relay_key")},
     false},
    {"ChosenExportFolderIsStored",
     {},
     [](ui::SettingsDraft &d) { d.settings.outDir = QStringLiteral(" /mnt/usb/orders "); },
     {{"outDir", "/mnt/usb/orders"}},
     {QStringLiteral("imap2_password="), QStringLiteral("-relay_key")},
     false},
    {"PylonFieldsAreTrimmedAndTheModeAndUnitWritten",
     {},
     [](ui::SettingsDraft &d) {
         // Text fields are trimmed, the two switches write their words "boxes" and "bridge", and
         // the password below keeps its spaces, as " p ".
         d.settings.pylon[QStringLiteral("pylon_db")] = QStringLiteral(" ALIAS ");
         ui::pylonBoxes.set(d.settings.pylon, true);
         ui::pylonBridge.set(d.settings.pylon, true);
         d.pylonPasswordText = QStringLiteral(" p ");
     },
     {{"pylon", {{"pylon_db", "ALIAS"}, {"pylon_qty", "boxes"}, {"pylon_mode", "bridge"}}}},
     {QStringLiteral("imap2_password="), QStringLiteral("-relay_key"), QStringLiteral("pylon_password= p ")},
     false},
    {"MicrosoftFolderIsStoredOnlyAfterASignInHere",
     {{"mailKind", "microsoft"}, {"msAccount", "office@poteia.gr"}},
     [](ui::SettingsDraft &d) {
         // The list stands for a sign-in made in this dialog. The save looks up f2 in it to store
         // the name beside the id. In the next case the list is empty, so the stored name must
         // stay rather than be replaced by the bare id.
         d.msFolders = {{QStringLiteral("f1"), QStringLiteral("Εισερχόμενα")},
                        {QStringLiteral("f2"), QStringLiteral("Παραγγελίες")}};
         d.settings.msFolderId = QStringLiteral("f2");
     },
     {{"msFolderId", "f2"}, {"msFolderName", "Παραγγελίες"}},
     {QStringLiteral("imap2_password="), QStringLiteral("-relay_key")},
     true},
    {"MicrosoftFolderWithoutASignInHereKeepsItsStoredName",
     {{"mailKind", "microsoft"}, {"msFolderId", "f2"}, {"msFolderName", "Παραγγελίες"}},
     [](ui::SettingsDraft &) {},
     {{"msFolderId", "f2"}, {"msFolderName", "Παραγγελίες"}},
     {QStringLiteral("imap2_password="), QStringLiteral("-relay_key")},
     false},
};

// The case name becomes part of the test name, so it has to be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsSaveTest, testing::ValuesIn(saveCases),
                         [](const testing::TestParamInfo<SaveCase> &info) { return std::string(info.param.name); });

// Another screen, a check or a company configuration may store settings while
// the dialog is open: its save changes only what the clerk changed in it.
TEST(SettingsSavePlan, WhatWasStoredMeanwhileStaysUnlessTheDialogChangedIt)
{
    // Three versions meet in this test: the settings as the dialog opened, the draft with the
    // clerk's edits, and the settings stored by the time of the save.
    const app::Settings opened;
    ui::SettingsDraft draft(opened, exportDir);
    draft.settings.markRead = true;
    draft.settings.officeEmail = QStringLiteral(" office@poteia.gr ");
    app::Settings stored = opened;
    stored.salesName = QStringLiteral("Μαρία");
    // This field was changed on both sides, so it shows who wins. The sales name and the AI model
    // were changed only in the stored settings and must come through untouched.
    stored.officeEmail = QStringLiteral("company@poteia.gr");
    stored.aiModels.insert(QStringLiteral("openai"), QStringLiteral("gpt-5"));

    // Called without an AppState, because the plan is worked out from its arguments alone; nothing
    // is stored or connected here.
    const ui::SavePlan plan = ui::planSave(draft, stored, exportDir);
    EXPECT_TRUE(plan.settings.markRead);
    EXPECT_EQ(plan.settings.officeEmail, QStringLiteral("office@poteia.gr")) << "the clerk's edit wins";
    EXPECT_EQ(plan.settings.salesName, QStringLiteral("Μαρία"));
    EXPECT_EQ(plan.settings.aiModels.value(QStringLiteral("openai")), QStringLiteral("gpt-5"));
    EXPECT_EQ(plan.settings.mailKind, QStringLiteral("outlook")) << "a kind of none is saved as shown";
    EXPECT_TRUE(plan.settings.outDir.isEmpty()) << "the default folder shown is not stored";
}

}  // namespace
