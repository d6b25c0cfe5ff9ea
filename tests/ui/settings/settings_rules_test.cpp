/*
 * Checks the rules behind the settings dialog, the update dialog and password recovery as plain
 * values, with no window opened. A draft is built from stored settings and then changed through
 * its own methods, while chips, sample lines, folder choices and messages come from free functions
 * that take a value and return the text or list to show. The update and recovery flows are small
 * state machines, so their tests call the steps in order and read the state between them. The
 * interface language is the one thing a test can leave changed for the next.
 */
#include "ui/settings/backup_rules.h"
#include "ui/settings/excel_format_rules.h"
#include "ui/settings/imap_providers.h"
#include "ui/settings/password_recovery.h"
#include "ui/settings/settings_draft.h"
#include "ui/settings/update_dialog_state.h"

#include "app/storage/settings.h"
#include "app/storage/translation.h"

#include <gtest/gtest.h>

namespace {

class SettingsRulesTest : public testing::Test {
protected:
    // The expected texts are Greek, and the sample line test switches to English, so Greek is set
    // again after each test, even one that stopped at a failed ASSERT.
    void TearDown() override { app::i18n::use(u"el"); }
};

TEST_F(SettingsRulesTest, DraftShowsStoredValuesAsTheDialogOpensWithThem)
{
    app::Settings settings;
    settings.mailKind = QStringLiteral("none");
    settings.sharedDomains = {QStringLiteral("a.gr"), QStringLiteral("b.gr")};
    settings.aiProvider = QStringLiteral("local");
    settings.imapPort = 143;
    // The unit holds a word the switch does not use, and the mode and application keys are left
    // out, so the checks below show both an unknown value and missing ones being filled in.
    settings.pylon = {{QStringLiteral("pylon_qty"), QStringLiteral("BOXES")}, {QStringLiteral("pylon_db"), QString()}};
    const ui::SettingsDraft draft(settings, QStringLiteral("/export"));
    // The draft keeps two copies: opened stays exactly as stored, kind "none" included, while
    // draft.settings holds what the dialog shows, where the same kind has become "outlook".
    EXPECT_EQ(draft.opened, settings);
    EXPECT_EQ(draft.settings.mailKind, QStringLiteral("outlook"));
    EXPECT_EQ(draft.domainsText, QStringLiteral("a.gr, b.gr"));
    EXPECT_TRUE(draft.localAi());
    // With local AI stored there is no cloud provider to read, so the draft starts its separate
    // cloud choice at claude.
    EXPECT_EQ(draft.cloud, QStringLiteral("claude"));
    EXPECT_EQ(draft.imap.port, QStringLiteral("143"));
    EXPECT_EQ(draft.settings.outDir, QStringLiteral("/export"));
    EXPECT_EQ(draft.settings.pylon.value(QStringLiteral("pylon_mode")), QStringLiteral("api"));
    EXPECT_EQ(draft.settings.pylon.value(QStringLiteral("pylon_app")), QStringLiteral("Hercules.MyPylonCommercial"));
    EXPECT_FALSE(ui::pylonBridge.isOn(draft.settings.pylon));
    // Case matters here: switching boxes on writes "boxes", so the stored "BOXES" does not count
    // as on and is turned into the off word, "pieces".
    EXPECT_EQ(draft.settings.pylon.value(QStringLiteral("pylon_qty")), QStringLiteral("pieces"))
        << "a word the switch does not know is off";
}

TEST_F(SettingsRulesTest, ProviderChoiceFillsHostAndPortExceptTheOwnServerKeepsTheHost)
{
    app::Settings held;
    // The account argument decides which fields of the settings the form writes: with
    // secondImapAccount the choice lands in mail2Provider and mail2Host, and imapHost is not
    // touched.
    ui::ImapForm form(ui::secondImapAccount, held);
    // The port is text in the form, not yet a number in the settings. Both it and the status start
    // with old values, so the checks can tell a reset from a field that was empty anyway.
    form.port = QStringLiteral("143");
    form.status = QStringLiteral("✔ old test");
    form.chooseProvider(held, QStringLiteral("Yahoo"));
    EXPECT_EQ(held.mail2Provider, QStringLiteral("Yahoo"));
    EXPECT_EQ(held.mail2Host, QStringLiteral("imap.mail.yahoo.com"));
    EXPECT_EQ(held.imapHost, QStringLiteral("imap.gmail.com")) << "the other account stays";
    EXPECT_EQ(form.port, QStringLiteral("993"));
    EXPECT_TRUE(form.status.isEmpty());
    held.mail2Host = QStringLiteral("mail.poteia.gr");
    // This provider has no host of its own to fill in, so a host already typed must survive the
    // choice. Overwriting it would lose the clerk's company server.
    form.chooseProvider(held, QStringLiteral("Άλλος (εταιρικό email)"));
    EXPECT_EQ(held.mail2Host, QStringLiteral("mail.poteia.gr"));
    EXPECT_TRUE(ui::typesOwnServer(held.mail2Provider));
    EXPECT_FALSE(ui::typesOwnServer(QStringLiteral("Gmail")));
    // ASSERT rather than EXPECT, because first() on an empty list is undefined and the test has to
    // stop before it.
    ASSERT_EQ(ui::imapProviders().size(), 6);
    EXPECT_EQ(ui::imapProviders().first().name, QStringLiteral("Gmail"));
}

TEST_F(SettingsRulesTest, FolderPreselects)
{
    // The first part of a folder is its id, which the settings hold, and the second is the name
    // shown.
    const ui::FolderList found{{QStringLiteral("INBOX"), QStringLiteral("Εισερχόμενα")},
                               {QStringLiteral("Orders"), QStringLiteral("Orders")}};
    struct Case {
        ui::FolderList folders;
        QString held;
        QString chosen;
    };
    // A held folder is kept only if the server listed it. "Gone" is not in the list, so INBOX is
    // taken, and an empty list also gives INBOX rather than an empty folder.
    for (const Case &c : {Case{found, QStringLiteral("Orders"), QStringLiteral("Orders")},
                          Case{found, QStringLiteral("Gone"), QStringLiteral("INBOX")},
                          Case{{}, QStringLiteral("Gone"), QStringLiteral("INBOX")}}) {
        app::Settings held;
        held.imapFolder = c.held;
        ui::ImapForm form(ui::firstImapAccount, held);
        form.takeFolders(held, c.folders);
        EXPECT_EQ(held.imapFolder, c.chosen) << c.held.toStdString();
    }
    // The list has two inboxes by name, a Greek one in capitals at b and an English one at c, to
    // show which is picked and that letter case is ignored.
    const ui::FolderList microsoft{{QStringLiteral("a"), QStringLiteral("Αρχείο")},
                                   {QStringLiteral("b"), QStringLiteral("ΕΙΣΕΡΧΌΜΕΝΑ")},
                                   {QStringLiteral("c"), QStringLiteral("Inbox")}};
    // A held id that is still listed wins, even though b comes earlier. The unknown id "x" goes to
    // the first inbox by name, b, and a list with no inbox gives its first folder, a.
    EXPECT_EQ(ui::msFolderAfterSignIn(microsoft, QStringLiteral("c")), QStringLiteral("c"));
    EXPECT_EQ(ui::msFolderAfterSignIn(microsoft, QStringLiteral("x")), QStringLiteral("b"));
    EXPECT_EQ(ui::msFolderAfterSignIn({{QStringLiteral("a"), QStringLiteral("Αρχείο")}}, QStringLiteral("x")),
              QStringLiteral("a"));
    EXPECT_EQ(ui::folderName(microsoft, QStringLiteral("b")), QStringLiteral("ΕΙΣΕΡΧΌΜΕΝΑ"));
    // An id that is not in the list is shown as it is, so the caller gets some text instead of an
    // empty label.
    EXPECT_EQ(ui::folderName(microsoft, QStringLiteral("zz")), QStringLiteral("zz"));
}

TEST_F(SettingsRulesTest, SharedDomainsAndPorts)
{
    EXPECT_EQ(ui::sharedDomainsFrom(QStringLiteral(" @Sales.GR , , x@y.gr,@@z.gr")),
              (QStringList{QStringLiteral("sales.gr"), QStringLiteral("xy.gr"), QStringLiteral("@z.gr")}));
    EXPECT_TRUE(ui::sharedDomainsFrom(QStringLiteral(" , ")).isEmpty());
    struct Case {
        const char16_t *text;
        int port;
    };
    // Valid ports run from 1 to 65535, with spaces around the number allowed. Both ends are tried
    // with the number just outside them: 65535 stays, while 0 and 65536 give 993, as do a sign, a
    // fraction, letters and empty text.
    for (const Case &c : {Case{u"143", 143}, Case{u" 1 ", 1}, Case{u"65535", 65535}, Case{u"0", 993},
                          Case{u"65536", 993}, Case{u"-5", 993}, Case{u"99.5", 993}, Case{u"abc", 993}, Case{u"", 993}})
        EXPECT_EQ(app::portFromText(QString::fromUtf16(c.text)), c.port) << QString::fromUtf16(c.text).toStdString();
}

TEST_F(SettingsRulesTest, ChoosingAnotherCloudProviderDropsTheTypedKey)
{
    app::Settings stored;
    stored.aiProvider = QStringLiteral("local");
    ui::SettingsDraft draft(stored, QString());
    // Leaving local AI needs some cloud provider to go to, and the draft takes the one it started
    // with, claude.
    draft.chooseLocal(false);
    EXPECT_EQ(draft.settings.aiProvider, QStringLiteral("claude"));
    draft.aiKeyText = QStringLiteral("sk-claude");
    // Choosing the provider that is already chosen changes nothing, so the typed key stays. Only
    // the move to openai clears it, since a key belongs to one provider.
    draft.chooseCloud(QStringLiteral("claude"));
    EXPECT_EQ(draft.aiKeyText, QStringLiteral("sk-claude"));
    draft.chooseCloud(QStringLiteral("openai"));
    EXPECT_TRUE(draft.aiKeyText.isEmpty());
    draft.chooseLocal(true);
    draft.chooseLocal(false);
    EXPECT_EQ(draft.settings.aiProvider, QStringLiteral("openai")) << "the cloud choice stays while local is chosen";
}

TEST_F(SettingsRulesTest, FormatChipsDescriptionsAndPresses)
{
    const QList<ui::FormatChip> chips = ui::formatChips(QStringLiteral("epsilon"));
    QStringList ids;
    // The if has an initialiser: the id is appended for every chip, and only then is the chip's
    // selection tested. The list of ids is therefore complete and in display order.
    for (const ui::FormatChip &chip : chips)
        if (ids.append(chip.id); chip.selected) {
            EXPECT_EQ(chip.id, QStringLiteral("epsilon"));
        }
    EXPECT_EQ(ids, (QStringList{QStringLiteral("general"), QStringLiteral("softone"), QStringLiteral("entersoft"),
                                QStringLiteral("epsilon"), QStringLiteral("custom")}));
    for (const ui::FormatChip &chip : ui::formatChips(QStringLiteral("unknown")))
        EXPECT_FALSE(chip.selected);
    // An unknown format is treated in two ways: its description is that of softone, but its sample
    // line is empty and no chip is selected.
    EXPECT_EQ(ui::formatDescription(QStringLiteral("unknown")), ui::formatDescription(QStringLiteral("softone")));
    EXPECT_TRUE(ui::sampleLine(QStringLiteral("unknown"), {}).isEmpty());

    // Pressing custom with no columns yet starts from five ready ones. Columns already chosen are
    // never replaced by them.
    const ui::FormatChoice fresh = ui::afterFormatPressed(QStringLiteral("custom"), {});
    EXPECT_EQ(fresh.columns,
              (QStringList{QStringLiteral("customerCode"), QStringLiteral("itemCode"), QStringLiteral("pieces"),
                           QStringLiteral("date"), QStringLiteral("orderNo")}));
    // Pressing a preset hands the own columns back unchanged, so they are still there when custom
    // is pressed again.
    const QStringList own{QStringLiteral("boxes")};
    EXPECT_EQ(ui::afterFormatPressed(QStringLiteral("softone"), own),
              (ui::FormatChoice{QStringLiteral("softone"), own}));
    EXPECT_EQ(ui::afterFormatPressed(QStringLiteral("custom"), own), (ui::FormatChoice{QStringLiteral("custom"), own}));
}

TEST_F(SettingsRulesTest, ColumnChipsNumberTheChosenColumnsInTheirOrder)
{
    QStringList columns{QStringLiteral("customerCode")};
    columns = ui::afterColumnPressed(columns, QStringLiteral("boxes"));
    EXPECT_EQ(columns, (QStringList{QStringLiteral("customerCode"), QStringLiteral("boxes")}));
    columns = ui::afterColumnPressed(columns, QStringLiteral("itemCode"));
    QStringList selected;
    // The chips keep a fixed order while the number tells the place in the export. Pressed as
    // customerCode, boxes, itemCode, they read 1, 3, 2, because the itemCode chip stands before
    // the boxes chip.
    for (const ui::FormatChip &chip : ui::columnChips(columns))
        if (chip.selected)
            selected.append(chip.label);
    EXPECT_EQ(selected, (QStringList{QStringLiteral("1. Κωδικός πελάτη"), QStringLiteral("3. Κωδικός είδους"),
                                     QStringLiteral("2. Κιβώτια")}));
    // Pressing a chosen column takes it out, and a repeated one goes completely: a, b, a without a
    // leaves only b.
    EXPECT_EQ(
        ui::afterColumnPressed({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")}, QStringLiteral("a")),
        QStringList{QStringLiteral("b")});
    EXPECT_EQ(ui::columnChips({}).size(), 14);
}

TEST_F(SettingsRulesTest, SampleLineOfAPresetAndOfOwnColumns)
{
    const QList<ui::SampleCell> epsilon = ui::sampleLine(QStringLiteral("epsilon"), {});
    ASSERT_EQ(epsilon.size(), 6);
    // Looking cells up by header keeps these checks independent of the order of the preset's
    // columns.
    QMap<QString, QString> byHeader;
    for (const ui::SampleCell &cell : epsilon)
        byHeader.insert(cell.header, cell.value);
    EXPECT_EQ(byHeader.value(QStringLiteral("ΑΦΜ")).size(), 9);
    EXPECT_EQ(byHeader.value(QStringLiteral("Ημερομηνία")), QStringLiteral("13/10/2026"));

    // Three columns go in and two cells come out: the unknown name is skipped, while delivery
    // keeps its header with an empty value.
    const QList<ui::SampleCell> own = ui::sampleLine(
        QStringLiteral("custom"), {QStringLiteral("nonsense"), QStringLiteral("delivery"), QStringLiteral("unit")});
    ASSERT_EQ(own.size(), 2);
    EXPECT_EQ(own[0].header, QStringLiteral("Ημερομηνία παράδοσης"));
    EXPECT_TRUE(own[0].value.isEmpty());
    // Sample values follow the interface language as well as the headers do, so the unit becomes
    // BOX. TearDown sets Greek again.
    app::i18n::use(u"en");
    EXPECT_EQ(ui::sampleLine(QStringLiteral("custom"), {QStringLiteral("unit")}).first().value, QStringLiteral("BOX"));
    EXPECT_TRUE(ui::sampleLine(QStringLiteral("custom"), {QStringLiteral("nonsense")}).isEmpty());
}

TEST_F(SettingsRulesTest, BackupPasswordChecksAndRestoredMessage)
{
    EXPECT_EQ(ui::newBackupPasswordError(QStringLiteral("12345"), QStringLiteral("12345")),
              QStringLiteral("Τουλάχιστον 6 χαρακτήρες."));
    EXPECT_EQ(ui::newBackupPasswordError(QStringLiteral("123456"), QStringLiteral("123457")),
              QStringLiteral("Οι δύο κωδικοί δεν είναι ίδιοι."));
    // Spaces count as characters and are not trimmed: " 2345 " has six and passes. nullopt means
    // that there is no error.
    EXPECT_EQ(ui::newBackupPasswordError(QStringLiteral(" 2345 "), QStringLiteral(" 2345 ")), std::nullopt);
    EXPECT_EQ(ui::restoredMessage(QStringLiteral("05/03/2026")),
              QStringLiteral("Έγινε επαναφορά του αντιγράφου της 05/03/2026."));
    // Without a date the whole phrase about it is left out, not just the date.
    EXPECT_EQ(ui::restoredMessage({}), QStringLiteral("Έγινε επαναφορά του αντιγράφου."));
}

TEST_F(SettingsRulesTest, UpdateDialogCannotCloseWhileInstallingAndATryClearsTheOldError)
{
    ui::UpdateDialogState state;
    EXPECT_TRUE(state.canClose());
    state.begin();
    EXPECT_FALSE(state.canClose());
    EXPECT_FALSE(state.canInstall());
    // Between begin() and the first progress report there is no number to show, which nullopt
    // keeps apart from a real progress of 0.
    EXPECT_EQ(state.progress(), std::nullopt);
    state.progressed(0.4);
    EXPECT_EQ(state.progress(), 0.4);
    // A failure ends the attempt, so the dialog may close again, and the error stays until the
    // next begin().
    state.failed(QStringLiteral("Το αρχείο της ενημέρωσης δεν κατέβηκε σωστά. Δοκιμάστε ξανά."));
    EXPECT_TRUE(state.canClose());
    EXPECT_FALSE(state.error().isEmpty());
    state.begin();
    EXPECT_TRUE(state.error().isEmpty());
}

TEST_F(SettingsRulesTest, PasswordRecoveryGoesFromTheAddressToTheCode)
{
    using Action = ui::PasswordRecovery::Action;
    ui::PasswordRecovery flow;
    // The lists are compared whole, so the order of the actions counts too.
    EXPECT_EQ(flow.actions(), (QList<Action>{Action::cancel, Action::sendCode}));
    EXPECT_EQ(ui::PasswordRecovery::sendCodeRefusal(QStringLiteral("office")),
              QStringLiteral("Γράψτε πρώτα το email σας."));
    EXPECT_EQ(ui::PasswordRecovery::sendCodeRefusal(QStringLiteral("a@b.gr")), std::nullopt);
    // begin() and end() stand around one request, and its result is reported between them. The
    // address is locked during the request, and after a failure end() opens it again with the
    // stage unchanged.
    flow.begin();
    EXPECT_FALSE(flow.emailEditable());
    flow.failed(QStringLiteral("Δεν βρέθηκε λογαριασμός με αυτό το email."));
    flow.end();
    EXPECT_EQ(flow.stage(), ui::PasswordRecovery::Stage::email);
    EXPECT_TRUE(flow.emailEditable());
    flow.begin();
    EXPECT_TRUE(flow.error().isEmpty());
    // codeSent() is what moves the flow to the code stage. From there the address stays locked
    // even after end(), and only the code can be edited.
    flow.codeSent();
    flow.end();
    EXPECT_EQ(flow.stage(), ui::PasswordRecovery::Stage::code);
    EXPECT_FALSE(flow.emailEditable());
    EXPECT_TRUE(flow.codeEditable());
    EXPECT_EQ(flow.actions(), (QList<Action>{Action::cancel, Action::newCode, Action::saveAndSignIn}));
    flow.begin();
    // A repeated code does not move the stage on; it leaves a message for the clerk.
    flow.newCodeSent();
    flow.end();
    EXPECT_EQ(flow.info(), QStringLiteral("Στάλθηκε νέος κωδικός στο email σας."));
}

}  // namespace
