/*
 * Checks the decisions behind the touch settings pages without building a page or asking a server.
 * Tile texts are computed from an app::Settings value, while BasicsForm and MailAccountFlow take
 * edits and give back an optional result, where none means there is nothing to write. BasicsForm
 * lays the edited fields over whatever settings are current, so a restore and unsaved typing can
 * coexist. MailAccountFlow needs an order: choose and edit, pass in the folders a connection
 * listed, then save, and a later edit takes the flow back to untested. The tests supply those
 * listings themselves.
 */
#include "ui/settings/mail_account_flow.h"
#include "ui/settings/relay_save_p.h"
#include "ui/settings/settings_page_rules_p.h"

#include "tests/support/qt_printers.h"
#include "tests/ui/screen_fixture.h"

namespace {

using TouchSettingsRules = testsupport::UiTest;

// A complete main account outside demo mode, with no second account. The port is 143, so a test
// can tell a kept port from one that was set to 993.
app::Settings storedSettings()
{
    app::Settings settings;
    settings.demo = false;
    settings.mailKind = QStringLiteral("imap");
    settings.imapHost = QStringLiteral("mail.firma.gr");
    settings.imapPort = 143;
    settings.imapUser = QStringLiteral("orders@firma.gr");
    settings.imapFolder = QStringLiteral("Orders");
    settings.officeEmail = QStringLiteral("office@firma.gr");
    settings.salesName = QStringLiteral("Νίκος");
    settings.sharedDomains = {QStringLiteral("logistirio.gr")};
    settings.companyName = QStringLiteral("Ποτά Α.Ε.");
    return settings;
}

}  // namespace

TEST_F(TouchSettingsRules, ErpFilesShowTheirNameAndCountElseWhatTheyShouldHold)
{
    // Nothing is recorded yet, so both tiles explain what the file should hold and there is
    // nothing to remove.
    app::Settings settings;
    EXPECT_EQ(ui::erpTileTitle(app::ErpFile::items), QStringLiteral("Είδη *"));
    EXPECT_EQ(ui::erpTileTitle(app::ErpFile::customers), QStringLiteral("Πελάτες"));
    EXPECT_TRUE(ui::erpTileSubtitle(settings, app::ErpFile::items).startsWith(QStringLiteral("Ένα Excel με όλα")));
    EXPECT_TRUE(ui::erpTileSubtitle(settings, app::ErpFile::customers).startsWith(QStringLiteral("Προαιρετικό")));
    EXPECT_FALSE(ui::offersRemoval(settings, app::ErpFile::customers));

    settings.fileNames = {{QStringLiteral("items"), QStringLiteral("eidi.xlsx")},
                          {QStringLiteral("customers"), QStringLiteral("pelates.xlsx")}};
    // The count for the customers is left out on purpose, for the case below.
    settings.fileCounts = {{QStringLiteral("items"), 412}};
    EXPECT_EQ(ui::erpTileSubtitle(settings, app::ErpFile::items), QStringLiteral("eidi.xlsx · 412"));
    // A recorded file without a count shows 0.
    EXPECT_EQ(ui::erpTileSubtitle(settings, app::ErpFile::customers), QStringLiteral("pelates.xlsx · 0"));
    EXPECT_TRUE(ui::offersRemoval(settings, app::ErpFile::customers));
    // The items file is recorded just like the customers file, yet its removal is not offered.
    EXPECT_FALSE(ui::offersRemoval(settings, app::ErpFile::items));
}

TEST_F(TouchSettingsRules, SubtitlesFollowTheSettings)
{
    // Default settings are in demo mode, which the first expectation relies on. The same object is
    // changed step by step, so the order of the checks matters.
    app::Settings settings;
    // Demo mode names the demo inbox whatever account is set.
    settings.mailKind = QStringLiteral("imap");
    EXPECT_EQ(ui::mailTileTitle(settings, QStringLiteral("orders@firma.gr")), QStringLiteral("Παρουσίαση: demo email"));
    settings.demo = false;
    EXPECT_EQ(ui::mailTileTitle(settings, QStringLiteral("orders@firma.gr")), QStringLiteral("orders@firma.gr"));
    // With no account kind the text passed in is ignored, even though demo mode is off.
    settings.mailKind = QStringLiteral("none");
    EXPECT_EQ(ui::mailTileTitle(settings, QStringLiteral("Demo email")), QStringLiteral("Δεν έχει οριστεί"));

    EXPECT_TRUE(ui::secondMailSubtitle(settings).startsWith(QStringLiteral("Π.χ.")));
    // An address alone is not enough: the hint stays until the mail2 flag is set too. The folder
    // shown then is the default one, as none was set.
    settings.mail2User = QStringLiteral("me@gmail.com");
    EXPECT_TRUE(ui::secondMailSubtitle(settings).startsWith(QStringLiteral("Π.χ."))) << "the second account is off";
    settings.mail2 = true;
    EXPECT_EQ(ui::secondMailSubtitle(settings), QStringLiteral("me@gmail.com · INBOX"));

    EXPECT_TRUE(ui::relayTileSubtitle(settings).startsWith(QStringLiteral("Από το Viber")));
    settings.relayUrl = QStringLiteral("https://relay.example.gr");
    EXPECT_EQ(ui::relayTileSubtitle(settings), QStringLiteral("Συνδεδεμένο"));

    // The hint stands while both flags are false. With both true the tile names the database
    // scripts, and with only the first true it shows the stored address.
    EXPECT_TRUE(ui::pylonTileSubtitle(settings, false, false).endsWith(QStringLiteral("(Connectivity API).")));
    EXPECT_EQ(ui::pylonTileSubtitle(settings, true, true), QStringLiteral("Σενάρια βάσης (μέσω Kolvex)"));
    settings.pylon = {{QStringLiteral("pylon_url"), QStringLiteral("https://erp.firma.gr")}};
    EXPECT_EQ(ui::pylonTileSubtitle(settings, true, false), QStringLiteral("Συνδεδεμένο: https://erp.firma.gr"));

    // Each pair holds photo reading and assistant, in that order. The provider is named only when
    // at least one use is on; otherwise the tile explains what the feature is for.
    const std::pair<std::pair<bool, bool>, QString> ai[] = {
        {{false, false}, QStringLiteral("Ανάγνωση φωτογραφιών παραγγελιών και βοηθός, με κλειδί API")},
        {{true, false}, QStringLiteral("Claude (Anthropic) · φωτογραφίες")},
        {{false, true}, QStringLiteral("Claude (Anthropic) · βοηθός")},
        {{true, true}, QStringLiteral("Claude (Anthropic) · φωτογραφίες, βοηθός")},
    };
    // Both flags are written in every round, so no case depends on the one before it.
    for (const auto &[uses, expected] : ai) {
        settings.aiOcr = uses.first;
        settings.aiAssistant = uses.second;
        EXPECT_EQ(ui::aiTileSubtitle(settings), expected);
    }

    EXPECT_EQ(ui::notItemsSubtitle(2), QStringLiteral("2 γραμμές email που σημαδέψατε «Δεν είναι είδος»"));
    // The account is a line of its own ahead of the rest. Without an account that line is dropped,
    // not left empty, so the text has no line break.
    EXPECT_EQ(ui::aboutSubtitle(QStringLiteral("me@firma.gr")).split(u'\n').first(),
              QStringLiteral("Λογαριασμός Kolvex: me@firma.gr"));
    EXPECT_EQ(ui::aboutSubtitle(std::nullopt).count(u'\n'), 0);
}

TEST_F(TouchSettingsRules, BasicsWriteOnlyTheEditedFieldsAndFollowTheStoredOnes)
{
    const app::Settings stored = storedSettings();
    ui::BasicsForm form(stored);
    EXPECT_EQ(form.text(ui::BasicsForm::sharedDomains), QStringLiteral("logistirio.gr"));
    EXPECT_FALSE(form.applied(stored)) << "nothing edited, nothing written";

    // The text splits at the commas into four parts. Trimming, dropping the leading @ and
    // lower-casing leave logistirio.gr and b.gr, and the two blank parts disappear.
    form.edit(ui::BasicsForm::sharedDomains, QStringLiteral(" @Logistirio.GR ,, , b.gr"));
    form.edit(ui::BasicsForm::salesName, QStringLiteral("  Μαρία "));
    // A restore replaces the settings while the page is open: the untouched
    // fields show it, the edited ones keep what was typed.
    app::Settings restored = stored;
    // One field the user left alone and one they edited change together, so the refill has to
    // treat them differently.
    restored.officeEmail = QStringLiteral("new@firma.gr");
    restored.companyName = QStringLiteral("Νέα εταιρεία");
    restored.salesName = QStringLiteral("Γιώργος");
    form.refill(restored);
    EXPECT_EQ(form.text(ui::BasicsForm::officeEmail), QStringLiteral("new@firma.gr"));
    // The field keeps the raw text with its spaces. Trimming happens only in applied(), so the
    // text does not change under the user's cursor.
    EXPECT_EQ(form.text(ui::BasicsForm::salesName), QStringLiteral("  Μαρία "));

    // The edits are laid over the restored settings, not over those the form was built from;
    // otherwise the save would undo the restore.
    const std::optional<app::Settings> written = form.applied(restored);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->officeEmail, QStringLiteral("new@firma.gr"));
    EXPECT_EQ(written->companyName, QStringLiteral("Νέα εταιρεία"));
    EXPECT_EQ(written->salesName, QStringLiteral("Μαρία"));
    EXPECT_EQ(written->sharedDomains, (QStringList{QStringLiteral("logistirio.gr"), QStringLiteral("b.gr")}));

    // A field typed into again while its save ran stays edited.
    const ui::BasicsForm sent = form;
    form.edit(ui::BasicsForm::salesName, QStringLiteral("Μαρία Κ."));
    // The form is compared with the copy that was sent. The domains are the same in both and count
    // as saved, while the name has changed since and stays edited, so the refill below replaces
    // only the domains.
    form.saved(sent);
    app::Settings later = *written;
    later.sharedDomains = {QStringLiteral("c.gr")};
    form.refill(later);
    EXPECT_EQ(form.text(ui::BasicsForm::sharedDomains), QStringLiteral("c.gr"));
    EXPECT_EQ(form.text(ui::BasicsForm::salesName), QStringLiteral("Μαρία Κ."));
    EXPECT_TRUE(form.edited());
}

TEST_F(TouchSettingsRules, TheMailAccountStartsFromTheStoredAccount)
{
    app::Settings settings;
    // "none" opens on the Outlook choice; the second account is always IMAP.
    EXPECT_EQ(ui::MailAccountFlow(settings, false).kind(), QStringLiteral("outlook"));
    // The second argument selects the second account, which starts on IMAP even when nothing is
    // stored for it.
    EXPECT_EQ(ui::MailAccountFlow(settings, true).kind(), QStringLiteral("imap"));
    const ui::MailAccountFlow main(storedSettings(), false);
    EXPECT_EQ(main.kind(), QStringLiteral("imap"));
    EXPECT_EQ(main.host(), QStringLiteral("mail.firma.gr"));
    EXPECT_EQ(main.port(), QStringLiteral("143"));
    // The stored password is not put into the form, and a loaded account counts as untested until
    // a connection succeeds.
    EXPECT_TRUE(main.password().isEmpty());
    EXPECT_FALSE(main.canSave());
}

TEST_F(TouchSettingsRules, TheMailAccountSavesWhatItsTestSucceededWith)
{
    const app::Settings stored = storedSettings();
    ui::MailAccountFlow flow(stored, false);
    // The typed-server provider keeps the host; a port that is no number is 993.
    flow.chooseProvider(QStringLiteral("Άλλος (εταιρικό email)"));
    // Choosing the provider replaces the stored port 143 by 993 but leaves the host as it was.
    EXPECT_EQ(flow.host(), QStringLiteral("mail.firma.gr"));
    EXPECT_EQ(flow.port(), QStringLiteral("993"));
    // The address is trimmed for the connection, but the password keeps its spaces, since they may
    // be part of it.
    flow.edit(ui::MailAccountFlow::Field::port, QStringLiteral("99x"));
    flow.edit(ui::MailAccountFlow::Field::user, QStringLiteral(" orders@firma.gr "));
    flow.edit(ui::MailAccountFlow::Field::password, QStringLiteral(" πάσο "));
    const ui::ImapTry tried = flow.imapTry();
    EXPECT_EQ(tried, (ui::ImapTry{QStringLiteral("mail.firma.gr"), 993, QStringLiteral("orders@firma.gr"),
                                  QStringLiteral(" πάσο ")}));
    EXPECT_FALSE(flow.save(stored)) << "untested";

    // The listing is handed back together with the try it answers, which still matches what the
    // fields say.
    flow.imapListed(tried, {{QStringLiteral("INBOX"), QStringLiteral("INBOX")},
                            {QStringLiteral("Orders"), QStringLiteral("Orders")}});
    EXPECT_EQ(flow.folder(), QStringLiteral("Orders")) << "the stored folder stays chosen";
    EXPECT_EQ(flow.task().text(),
              QStringLiteral("✔ Η σύνδεση πέτυχε: 2 φάκελοι. Διαλέξτε τον φάκελο των παραγγελιών."));

    // The result holds complete settings built on the stored ones, with the password beside them
    // and not inside.
    const std::optional<ui::MailSave> save = flow.save(stored);
    ASSERT_TRUE(save);
    EXPECT_EQ(save->settings.mailKind, QStringLiteral("imap"));
    EXPECT_EQ(save->settings.imapProvider, QStringLiteral("Άλλος (εταιρικό email)"));
    EXPECT_EQ(save->settings.imapPort, 993);
    EXPECT_EQ(save->settings.imapUser, QStringLiteral("orders@firma.gr"));
    EXPECT_EQ(save->settings.imapFolder, QStringLiteral("Orders"));
    EXPECT_EQ(save->password, QStringLiteral(" πάσο "));

    // An edit after the test makes it untested: nothing to save until tested again.
    flow.edit(ui::MailAccountFlow::Field::password, QStringLiteral("άλλος"));
    // The folders go with the status text, as they were read with the former password.
    EXPECT_TRUE(flow.folders().isEmpty());
    EXPECT_TRUE(flow.task().text().isEmpty());
    EXPECT_FALSE(flow.save(stored));

    // A stored folder that is gone gives the first one.
    flow.imapListed(flow.imapTry(), {{QStringLiteral("INBOX"), QStringLiteral("INBOX")}});
    EXPECT_EQ(flow.folder(), QStringLiteral("INBOX"));
    // The connection succeeded but listed nothing, and a successful test without a folder to read
    // still gives no save.
    flow.imapListed(flow.imapTry(), {});
    EXPECT_FALSE(flow.save(stored)) << "no folder";
}

TEST_F(TouchSettingsRules, TheOtherMailKindsAndTheSecondAccount)
{
    const app::Settings stored = storedSettings();
    ui::MailAccountFlow flow(stored, false);
    flow.chooseKind(QStringLiteral("microsoft"));
    flow.microsoftListed(
        {{QStringLiteral("a"), QStringLiteral("Archive")}, {QStringLiteral("b"), QStringLiteral("Inbox")}},
        QStringLiteral("me@firma.gr"));
    // Inbox is chosen although Archive comes first in the list. What is stored is the folder's id,
    // with its name kept beside it for display.
    EXPECT_EQ(flow.folder(), QStringLiteral("b"));
    std::optional<ui::MailSave> save = flow.save(stored);
    ASSERT_TRUE(save);
    EXPECT_EQ(save->settings.mailKind, QStringLiteral("microsoft"));
    EXPECT_EQ(save->settings.msFolderId, QStringLiteral("b"));
    EXPECT_EQ(save->settings.msFolderName, QStringLiteral("Inbox"));
    // This kind has no password to store, which is told apart from storing an empty one.
    EXPECT_FALSE(save->password);

    // Another kind returns to idle; a closed Outlook dialog keeps the list.
    flow.chooseKind(QStringLiteral("outlook"));
    EXPECT_TRUE(flow.folders().isEmpty());
    flow.outlookPicked(QStringLiteral("\\\\Γραφείο\\Εισερχόμενα"));
    // Closing the chooser without a pick leaves the earlier pick in place, so it can still be
    // saved.
    flow.outlookPicked(std::nullopt);
    EXPECT_TRUE(flow.task().text().isEmpty());
    ASSERT_EQ(flow.folders().size(), 1);
    save = flow.save(stored);
    ASSERT_TRUE(save);
    EXPECT_EQ(save->settings.outlookFolder, QStringLiteral("\\\\Γραφείο\\Εισερχόμενα"));

    // The same stored settings are used for the second account. Its save fills the mail2 fields
    // and has to carry the main account through unchanged.
    ui::MailAccountFlow second(stored, true);
    second.edit(ui::MailAccountFlow::Field::user, QStringLiteral("me@gmail.com"));
    second.imapListed(second.imapTry(), {{QStringLiteral("INBOX"), QStringLiteral("INBOX")}});
    save = second.save(stored);
    ASSERT_TRUE(save);
    EXPECT_TRUE(save->settings.mail2);
    EXPECT_EQ(save->settings.mail2User, QStringLiteral("me@gmail.com"));
    EXPECT_EQ(save->settings.mailKind, QStringLiteral("imap")) << "the main account is untouched";
    EXPECT_EQ(save->settings.imapUser, QStringLiteral("orders@firma.gr"));
    EXPECT_FALSE(ui::MailAccountFlow::secondRemoved(save->settings).mail2);
}

TEST(RelaySave, TheAddressAndTheKeyToStore)
{
    // Both texts are trimmed. A blank key gives none, meaning the stored key is kept. A blank
    // address gives an empty key instead, which removes the stored one, even though k1 was typed.
    const std::pair<std::pair<const char *, const char *>, ui::RelaySave> cases[] = {
        {{" https://r.gr/x ", " k1 "}, {QStringLiteral("https://r.gr/x"), QStringLiteral("k1")}},
        {{"https://r.gr/x", "  "}, {QStringLiteral("https://r.gr/x"), std::nullopt}},
        {{"  ", "k1"}, {QString(), QString()}},
    };
    for (const auto &[typed, expected] : cases)
        EXPECT_EQ(ui::relaySaveOf(QString::fromUtf8(typed.first), QString::fromUtf8(typed.second)), expected)
            << typed.first;
}
