/*
 * Drives the widgets and dialogs of the settings screens the way a user would, with clicks, keys
 * and typed text, then checks the texts, enabled states, stored settings and requests that follow.
 * A test typically starts an app state, puts a piece into a Host window and finds its controls by
 * object name or by button text. Results arrive through coroutines and the event loop, so checks
 * wait with settled, and several checks that nothing happened let a quietWindow pass first.
 * expectFitting reopens a dialog for each language, theme and two window sizes to look for cut
 * texts. The account and relay tests talk to a scripted peer: an answer is queued before the click
 * that asks for it, and m_peer.requests() tells what was really sent.
 */
#include "ui/common/snack_host.h"
#include "ui/common/window_dialog.h"
#include "ui/settings/account_page.h"
#include "ui/settings/backup_buttons.h"
#include "ui/settings/customer_config_file.h"
#include "ui/settings/excel_format_picker.h"
#include "ui/settings/language_picker.h"
#include "ui/settings/relay_card.h"
#include "ui/settings/update_dialog.h"

#include "app/storage/translation.h"
#include "host_api/services/file_dialogs.h"
#include "platform/system_kind.h"
#include "tests/app/account_state_fixture.h"
#include "tests/support/cut_texts.h"
#include "tests/support/screenshot.h"
#include "tests/ui/screen_fixture.h"
#include "tests/ui/settings/settings_test_support.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {

using testsupport::buttonLabelled;
using testsupport::child;
using testsupport::PeerAnswer;
using testsupport::runTask;
using testsupport::ScriptedFileDialogs;
using testsupport::settled;

// The window a piece is shown in, with room for its dialogs and snack messages.
struct Host {
    explicit Host(QSize size = {900, 640})
    {
        window.resize(size);
        layout->setContentsMargins(24, 24, 24, 24);
        window.show();
    }
    // Hands the widget to the layout, which makes it a child of window. The window then deletes
    // it, so callers pass a fresh new and keep a plain pointer that is valid as long as the Host.
    template <typename T>
    T *add(T *widget)
    {
        // Stretch 0 with top alignment keeps the piece at its own height. A page that should fill
        // the window is added through layout with a stretch of 1 instead.
        layout->addWidget(widget, 0, Qt::AlignTop);
        return widget;
    }
    // Looks among the window's direct children and gives null when no such dialog is there, so the
    // same call serves both to wait for a dialog and to check that it is gone.
    ui::WindowDialog *dialog(const QString &name) const
    {
        return window.findChild<ui::WindowDialog *>(name, Qt::FindDirectChildrenOnly);
    }
    QWidget window;
    // Declared after window because its initializer takes the window's address. The window owns it
    // as its parent.
    QVBoxLayout *layout = new QVBoxLayout(&window);
};

// Deletes the message at once rather than through the event loop, so the next shownSnack cannot
// read an old text. With no message shown, findChild gives null and the delete does nothing.
void clearSnack(const Host &host)
{
    delete host.window.findChild<QWidget *>(QStringLiteral("snackMessage"), Qt::FindDirectChildrenOnly);
}

// The dialog that open shows over a window of the program's first size and of
// the smallest its work area takes without scrolling (a list of 300 and an
// order of 640 beside the folded sidebar), in each language and theme: shot,
// with no text cut and nothing out of its card.
void expectFitting(const char *name, const std::function<ui::WindowDialog *(Host &)> &open)
{
    testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
        for (const QSize size : {QSize(1440, 900), QSize(1016, 640)}) {
            // A new window for each size, so the dialog is built under the current language and
            // theme and not merely retranslated. It goes at the end of the round with the dialog
            // still open, so whatever open starts must cope with its window vanishing.
            Host host(size);
            ui::WindowDialog *dialog = open(host);
            // A failed ASSERT returns from the innermost function, here the lambda: the remaining
            // size of this language and theme is skipped, while the caller carries on.
            ASSERT_TRUE(dialog) << name;
            // Lets pending layout and paint events run, so the dialog is measured at its final
            // geometry.
            testsupport::turnEventLoop();
            // For the name update at the first size this gives settings_dialog_update_1440x900_
            // followed by the suffix, so no two rounds share a file.
            const QString shot = QStringLiteral("settings_dialog_%1_%2x%3_%4")
                                     .arg(QString::fromLatin1(name))
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(suffix);
            testsupport::expectShownWhole(host.window, *dialog, shot);
        }
    });
}

// Adds nothing to its base; it gives these tests a suite name of their own, while state and start
// come from the base.
class SettingsPiecesTest : public testsupport::StateScreenTest {};

TEST_F(SettingsPiecesTest, LanguagePickerShowsGreekForAnyOtherValueAndSwitchesAtOnce)
{
    // A stored value that is neither of the two offered languages. The picker must fall back to
    // showing el.
    start({{"language", "fr"}});
    Host host({520, 120});
    auto *picker = host.add(new ui::LanguagePicker(state));
    auto *choice = child<QComboBox>(picker, QStringLiteral("languageChoice"));
    EXPECT_EQ(choice->currentData().toString(), QStringLiteral("el"));
    testsupport::settle(state);  // no notice of the start is left to count
    QSignalSpy notices(&state, &app::AppState::changed);
    // Emits the signal by hand, since QComboBox sends activated for a user's choice and not for a
    // change made by code. Index 0 is the entry already shown, so picking it must not notify
    // anyone.
    choice->activated(0);
    // An absent notice cannot be waited for, so time is given for a wrong one to arrive before the
    // count is read.
    testsupport::quietWindow();
    EXPECT_EQ(notices.count(), 0);

    // Both steps are needed to imitate a user: setCurrentIndex moves the selection without sending
    // activated, and the emission then reports it.
    choice->setCurrentIndex(1);
    choice->activated(1);
    ASSERT_TRUE(settled([&] { return app::i18n::language() == QStringLiteral("en"); }));
    EXPECT_EQ(state.settings().language, QStringLiteral("en"));
    auto *title = child<QLabel>(picker, QStringLiteral("languageTitle"));
    // The title belongs to the picker built while Greek was in use, so this shows that a living
    // widget is retranslated in place.
    EXPECT_TRUE(settled([&] { return title->text() == QStringLiteral("Program language"); }));
    testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
        testsupport::saveScreenshot(host.window, QStringLiteral("language_picker_") + suffix);
    });
}

// Makes a backup, changes a setting, and restores. The company name is the witness: it must stay
// changed after a wrong password and return to its first value after the right one.
TEST_F(SettingsPiecesTest, BackupIsMadeWithACheckedPasswordAndRestoredWithItsDate)
{
    start({{"companyName", "Ποτά Άλφα"}});
    QTemporaryDir usb;
    ScriptedFileDialogs dialogs;
    // The folder the scripted dialog answers with. The dialogs object also counts how often it was
    // asked, which the checks below use.
    dialogs.folder = usb.path();
    Host host;
    auto *buttons = host.add(new ui::BackupButtons(state, dialogs, {}));
    auto *create = child<QPushButton>(buttons, QStringLiteral("createBackup"));
    auto *restore = child<QPushButton>(buttons, QStringLiteral("restoreBackup"));

    create->click();
    ASSERT_TRUE(settled([&] { return host.dialog(QStringLiteral("backupPassword")); }));
    ui::WindowDialog *dialog = host.dialog(QStringLiteral("backupPassword"));
    EXPECT_FALSE(restore->isEnabled()) << "a restore must wait while a copy is made";
    auto *first = child<QLineEdit>(dialog, QStringLiteral("backupPasswordField"));
    auto *again = child<QLineEdit>(dialog, QStringLiteral("backupPasswordAgain"));
    auto *error = child<QLabel>(dialog, QStringLiteral("backupPasswordError"));
    EXPECT_EQ(first->echoMode(), QLineEdit::Password);
    testsupport::saveScreenshot(host.window, QStringLiteral("backup_password_el_light"));
    struct Attempt {
        const char *first;
        const char *again;
        const char *error;
    };
    // Each attempt breaks one rule alone. 12345 is repeated correctly but has 5 characters where 6
    // are needed; 1234567 and 1234568 are both long enough but differ in the last digit. The
    // dialog must stay open after each refusal.
    for (const Attempt &attempt : {Attempt{"12345", "12345", "Τουλάχιστον 6 χαρακτήρες."},
                                   Attempt{"1234567", "1234568", "Οι δύο κωδικοί δεν είναι ίδιοι."}}) {
        first->setText(QString::fromUtf8(attempt.first));
        again->setText(QString::fromUtf8(attempt.again));
        buttonLabelled(dialog, QStringLiteral("OK"))->click();
        EXPECT_TRUE(settled([&] { return error->text() == QString::fromUtf8(attempt.error); })) << attempt.error;
        EXPECT_TRUE(host.dialog(QStringLiteral("backupPassword")));
    }
    // Four digits and two spaces make exactly 6 characters, so this passes the length check only
    // if the spaces count. The restore below relies on the same spaces being part of the password.
    first->setText(QStringLiteral(" 2345 "));
    again->setText(QStringLiteral(" 2345 "));
    buttonLabelled(dialog, QStringLiteral("OK"))->click();
    ASSERT_TRUE(settled([&] { return ui::shownSnack(&host.window).startsWith(QStringLiteral("Αποθηκεύτηκε: ")); }));
    const QStringList made = QDir(usb.path()).entryList(QDir::Files);
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(made.first().endsWith(QStringLiteral(".bvdata")));
    // One question for a folder in all: the two refused attempts must not have reached the folder
    // dialog.
    EXPECT_EQ(dialogs.folders, 1);
    EXPECT_TRUE(create->isEnabled() && restore->isEnabled());

    // Cancelled in the confirmation: no file is asked for.
    restore->click();
    ASSERT_TRUE(settled([&] { return host.dialog(QStringLiteral("restoreConfirm")); }));
    EXPECT_FALSE(create->isEnabled());
    buttonLabelled(host.dialog(QStringLiteral("restoreConfirm")), QStringLiteral("Άκυρο"))->click();
    ASSERT_TRUE(settled([&] { return restore->isEnabled(); }));
    EXPECT_EQ(dialogs.opened, 0);

    // Changes the name after the copy was made, so that a restore has something visible to undo.
    // The lambda starts from the current settings, which leaves the other fields as they were.
    runTask(state.saveSettings([&] {
        app::Settings changed = state.settings();
        changed.companyName = QStringLiteral("Άλλη");
        return changed;
    }()));
    // Must be set before restoreWith runs, because the file dialog answers with it.
    dialogs.file = QDir(usb.path()).filePath(made.first());
    // Goes through one whole restore, confirmation and password included, and returns the message
    // shown at its end. Success and failure both end in a message, so the caller tells them apart
    // by its text and by the settings.
    const auto restoreWith = [&](const QString &password) {
        restore->click();
        EXPECT_TRUE(settled([&] { return host.dialog(QStringLiteral("restoreConfirm")); }));
        buttonLabelled(host.dialog(QStringLiteral("restoreConfirm")), QStringLiteral("Συνέχεια"))->click();
        EXPECT_TRUE(settled([&] { return host.dialog(QStringLiteral("backupPassword")); }));
        ui::WindowDialog *opening = host.dialog(QStringLiteral("backupPassword"));
        // Opening a copy asks for the password once; the repeat field belongs to making one.
        EXPECT_FALSE(opening->findChild<QLineEdit *>(QStringLiteral("backupPasswordAgain")));
        child<QLineEdit>(opening, QStringLiteral("backupPasswordField"))->setText(password);
        buttonLabelled(opening, QStringLiteral("OK"))->click();
        // Waits for the button as well as the message, since the button stays disabled while a
        // restore is under way.
        EXPECT_TRUE(settled([&] { return restore->isEnabled() && !ui::shownSnack(&host.window).isEmpty(); }));
        const QString shown = ui::shownSnack(&host.window);
        // Without this the next call would find this message and could take it for its own.
        clearSnack(host);
        return shown;
    };
    // The right digits without their spaces. If the password were trimmed anywhere on its way,
    // this restore would succeed and the name would change back.
    const QString wrong = restoreWith(QStringLiteral("2345"));
    EXPECT_FALSE(wrong.isEmpty());
    // The message must be worded for the user and not pass on a raw error text.
    EXPECT_FALSE(wrong.contains(QStringLiteral("Error")));
    EXPECT_EQ(state.settings().companyName, QStringLiteral("Άλλη"));
    // The copy was made moments ago in this same test, so the date it carries is today's, written
    // as day, month and year.
    EXPECT_EQ(restoreWith(QStringLiteral(" 2345 ")),
              QStringLiteral("Έγινε επαναφορά του αντιγράφου της %1.")
                  .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
    EXPECT_EQ(state.settings().companyName, QStringLiteral("Ποτά Άλφα"));
}

TEST_F(SettingsPiecesTest, TheBackupAndUpdateDialogsFitTheirTexts)
{
    start({});
    ScriptedFileDialogs files;
    // The tasks are stored because each is still waiting for an answer when its opener returns the
    // dialog. Both vectors are declared before the openers that fill them and live until the test
    // ends, longer than the windows in expectFitting.
    std::vector<QCoro::Task<std::optional<QString>>> passwords;
    std::vector<QCoro::Task<>> updates;
    // The notes run over several lines on purpose, as a long text is what puts the dialog's layout
    // to the test.
    const app::AppUpdate update{QStringLiteral("1.5.0"), QString(64, u'a'), QStringLiteral("https://example.gr/p.zip"),
                                QStringLiteral("Γρηγορότερη ανάγνωση φωτογραφιών και σαρωμένων παραγγελιών, νέα "
                                               "στατιστικά ανά προμηθευτή και διορθώσεις στην εξαγωγή."),
                                10};
    // Makes an opener for expectFitting, for a new password or for an existing one.
    const auto password = [&](bool creating) {
        // creating is captured by value because the returned lambda runs after the outer call has
        // ended, when a reference to its parameter would dangle. The vectors and state belong to
        // the test and may be held by reference.
        return [&, creating](Host &host) {
            // A QCoro task runs at once up to its first real wait, so the dialog already exists on
            // the next line and needs no settled.
            passwords.push_back(ui::askBackupPassword(&host.window, creating));
            return host.dialog(QStringLiteral("backupPassword"));
        };
    };
    expectFitting("backup_password_new", password(true));
    expectFitting("backup_password", password(false));
    // A refused password shows why under its field.
    expectFitting("backup_password_refused", [&](Host &host) {
        // The first call makes the opener, the second runs it on this host.
        ui::WindowDialog *dialog = password(true)(host);
        // Five characters, one fewer than the least allowed, and the repeat field stays empty.
        child<QLineEdit>(dialog, QStringLiteral("backupPasswordField"))->setText(QStringLiteral("12345"));
        buttonLabelled(dialog, QStringLiteral("OK"))->click();
        EXPECT_TRUE(child<QLabel>(dialog, QStringLiteral("backupPasswordError"))->isVisibleTo(dialog));
        return dialog;
    });
    expectFitting("restore_confirm", [&](Host &host) {
        host.add(new ui::BackupButtons(state, files, {}))
            ->findChild<QPushButton *>(QStringLiteral("restoreBackup"))
            ->click();
        EXPECT_TRUE(settled([&] { return host.dialog(QStringLiteral("restoreConfirm")); }));
        return host.dialog(QStringLiteral("restoreConfirm"));
    });
    expectFitting("update", [&](Host &host) {
        updates.push_back(ui::showUpdateDialog(&host.window, state, update));
        return host.dialog(QStringLiteral("updateDialog"));
    });
    // Off Windows the installation fails with its message.
    expectFitting("update_failed", [&](Host &host) {
        updates.push_back(ui::showUpdateDialog(&host.window, state, update));
        ui::WindowDialog *dialog = host.dialog(QStringLiteral("updateDialog"));
        // The opener runs under each language, so the label is looked up in its translated form. A
        // fixed Greek text would find no button in English.
        buttonLabelled(dialog, app::i18n::tr(QStringLiteral("Ενημέρωση")))->click();
        EXPECT_TRUE(settled([&] { return child<QLabel>(dialog, QStringLiteral("updateError"))->isVisibleTo(dialog); }));
        return dialog;
    });
}

// Covers the file name and the contents. The spaces around the customer's name are dropped, and
// the colon and slash each become an underscore, so the result is a single file name and not a
// path into a subfolder.
TEST_F(SettingsPiecesTest, CustomerConfigurationIsWrittenWholeUnderASafeName)
{
    start({{"companyName", "Ποτά Άλφα"}, {"relayUrl", "https://relay.example.gr"}});
    // Stored first so that the later search for it in the file means something: the key is there
    // to be written, and must be left out.
    runTask(state.setRelayKey(QStringLiteral("relay-secret")));
    QTemporaryDir folder;
    const QString path =
        runTask(ui::writeCustomerConfig(state, folder.path(), QStringLiteral("  Ταβέρνα: Ο Μύλος/Κέντρο ")));
    EXPECT_EQ(path, QDir(folder.path()).filePath(QStringLiteral("Ταβέρνα_ Ο Μύλος_Κέντρο-ρυθμίσεις.json")));
    // The same name without its outer spaces maps to the same file. The second write must replace
    // the first, leaving one file and no temporary one beside it.
    runTask(ui::writeCustomerConfig(state, folder.path(), QStringLiteral("Ταβέρνα: Ο Μύλος/Κέντρο")));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // accept parses the whole text, so a file cut short or with something left over at its end
    // fails here.
    EXPECT_TRUE(nlohmann::ordered_json::accept(text.toStdString()));
    EXPECT_FALSE(text.contains("relay-secret"));
    // con is a device name that Windows reserves whatever the ending, hence the underscore in
    // front.
    EXPECT_EQ(ui::customerConfigFileName(QStringLiteral("con")), QStringLiteral("_con-ρυθμίσεις.json"));
}

TEST_F(SettingsPiecesTest, UpdateCheckOffThisSystemSaysSoInASnack)
{
    start({});
    Host host;
    // The check must come to its end by itself. Here it answers with a message and opens no dialog
    // that would wait for the user.
    runTask(ui::checkAndShowUpdate(&host.window, state));
    EXPECT_EQ(ui::shownSnack(&host.window),
              QStringLiteral("Σε αυτό το σύστημα δεν προσφέρονται ενημερώσεις της εφαρμογής· προσφέρονται μόνο στα "
                             "Windows."));
    EXPECT_FALSE(host.dialog(QStringLiteral("updateDialog")));
}

TEST_F(SettingsPiecesTest, UpdateDialogShowsAFailedInstallAndIsOpenedOnce)
{
    start({});
    Host host;
    const app::AppUpdate update{QStringLiteral("1.5.0"), QString(64, u'a'), QStringLiteral("https://example.gr/p.zip"),
                                QStringLiteral("Γρηγορότερη ανάγνωση φωτογραφιών."), 10};
    // Held and not awaited, since the task ends when the dialog closes. It is finished at the end
    // of the test.
    auto showing = ui::showUpdateDialog(&host.window, state, update);
    ASSERT_TRUE(settled([&] { return host.dialog(QStringLiteral("updateDialog")); }));
    ui::WindowDialog *dialog = host.dialog(QStringLiteral("updateDialog"));
    // A second request while the dialog is open must return at once; were it to wait for the
    // dialog too, runTask could not finish here.
    runTask(ui::showUpdateDialog(&host.window, state, update));
    EXPECT_EQ(host.window.findChildren<ui::WindowDialog *>(QStringLiteral("updateDialog")).size(), 1);
    testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
        testsupport::saveScreenshot(host.window, QStringLiteral("update_dialog_") + suffix);
    });
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(host.dialog(QStringLiteral("updateDialog"))) << "only its buttons close it";

    // The labels from here on are Greek, so the language must be Greek again after the screenshots
    // above.
    buttonLabelled(dialog, QStringLiteral("Ενημέρωση"))->click();
    auto *error = child<QLabel>(dialog, QStringLiteral("updateError"));
    ASSERT_TRUE(settled([&] { return error->isVisibleTo(dialog); }));
    EXPECT_TRUE(error->text().startsWith(QStringLiteral("Σε αυτό το σύστημα")));
    // After a failure the user needs a way out, so the later button must work again.
    EXPECT_TRUE(buttonLabelled(dialog, QStringLiteral("Αργότερα"))->isEnabled());
    testsupport::saveScreenshot(host.window, QStringLiteral("update_dialog_failed_el_light"));
    buttonLabelled(dialog, QStringLiteral("Αργότερα"))->click();
    // Closing the dialog must also complete the first task; this waits for it before looking
    // whether the dialog is gone.
    runTask(std::move(showing));
    EXPECT_FALSE(host.dialog(QStringLiteral("updateDialog")));
}

TEST_F(SettingsPiecesTest, UpdateDialogCannotBeClosedWhileInstalling)
{
    start({});
    testsupport::HttpPeer peer;
    // Promises 10 bytes, sends 5 and then stalls. The download can neither finish nor fail, which
    // holds the dialog in its installing state for as long as the checks need.
    peer.enqueue(PeerAnswer().head(200, {{"Content-Length", "10"}}).send("12345").stall());
    app::UpdateService service = app::builtInUpdateService();
    // Scheme, host and port are pointed at the local peer together, to match the package address
    // given below. This has to happen before the dialog starts the download.
    service.packageScheme = QStringLiteral("http");
    service.packageHost = QStringLiteral("127.0.0.1");
    service.packagePort = peer.port();
    state.services().updateService = service;
    // Lets the installation go on to the download; without it the dialog stops at once with the
    // message about this system, as in the test before.
    platform::overrideOnWindows(true);
    {
        // The inner scope ends the window while the download is still stalled. Locals go in
        // reverse order, so showing is dropped before host.
        Host host;
        // The size of 10 agrees with the length the peer announces, and the notes are empty.
        const app::AppUpdate update{QStringLiteral("1.5.0"), QString(64, u'a'),
                                    peer.url(QStringLiteral("/p.zip")).toString(), QString(), 10};
        auto showing = ui::showUpdateDialog(&host.window, state, update);
        ASSERT_TRUE(settled([&] { return host.dialog(QStringLiteral("updateDialog")); }));
        ui::WindowDialog *dialog = host.dialog(QStringLiteral("updateDialog"));
        buttonLabelled(dialog, QStringLiteral("Ενημέρωση"))->click();
        auto *progress = child<QWidget>(dialog, QStringLiteral("updateProgress"));
        // Waits for the request as well as the progress bar, so the checks below run while the
        // download is truly under way.
        ASSERT_TRUE(settled([&] { return progress->isVisibleTo(dialog) && !peer.requests().isEmpty(); }));
        EXPECT_FALSE(buttonLabelled(dialog, QStringLiteral("Αργότερα"))->isEnabled());
        EXPECT_FALSE(buttonLabelled(dialog, QStringLiteral("Ενημέρωση"))->isEnabled());
        // A click close to the dialog's top left corner, away from its buttons, must not dismiss
        // it.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_TRUE(host.dialog(QStringLiteral("updateDialog")));
        testsupport::saveScreenshot(host.window, QStringLiteral("update_dialog_installing_el_light"));
    }
    // The window went while the download ran: its end changes nothing on screen.
    testsupport::quietWindow();
    // Takes the override back, so that the tests after this one see the real system again.
    platform::overrideOnWindows(std::nullopt);
}

TEST_F(SettingsPiecesTest, FormatPickerReportsChoicesAndShowsTheSampleLine)
{
    Host host({760, 460});
    QStringList reported;
    // Declared before it is filled because the callback captures the variable itself by reference.
    // It may be used in there only once the assignment is done, so the picker must not report
    // during its construction.
    ui::ExcelFormatPicker *picker = nullptr;
    picker = host.add(new ui::ExcelFormatPicker({}, QStringLiteral("custom"), [&](QString format, QStringList columns) {
        reported = columns;
        // The test plays the part of the owner: what the picker reports is handed back as its new
        // values, and the buttons and sample follow from that.
        picker->setValues(columns, format);
    }));
    EXPECT_FALSE(child<QTableWidget>(picker, QStringLiteral("sampleLine"))->isVisibleTo(picker));
    buttonLabelled(picker, QStringLiteral("Δική μου μορφή"))->click();
    // Choosing the custom format reports a first set of five columns, to which the next click adds
    // a sixth.
    ASSERT_TRUE(settled([&] { return reported.size() == 5; }));
    buttonLabelled(picker, QStringLiteral("Κιβώτια"))->click();
    ASSERT_TRUE(settled([&] { return reported.size() == 6; }));
    EXPECT_EQ(reported.last(), QStringLiteral("boxes"));
    // A chosen column carries its position in its label. The new one went to the end, so it is
    // number 6, and the plain label no longer names it.
    EXPECT_TRUE(buttonLabelled(picker, QStringLiteral("6. Κιβώτια"))->isChecked());
    auto *sample = child<QTableWidget>(picker, QStringLiteral("sampleLine"));
    EXPECT_TRUE(sample->isVisibleTo(picker));
    EXPECT_EQ(sample->columnCount(), 6);
    testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
        testsupport::saveScreenshot(host.window, QStringLiteral("format_picker_custom_") + suffix);
    });
    picker->setValues({}, QStringLiteral("epsilon"));
    // The list just passed is empty, yet the sample keeps six columns: for this format it does not
    // depend on that list.
    EXPECT_EQ(sample->columnCount(), 6);
    EXPECT_FALSE(child<QWidget>(picker, {})->findChild<QPushButton *>(QStringLiteral("columnChip")));
    testsupport::saveScreenshot(host.window, QStringLiteral("format_picker_epsilon_el_light"));
}

// Pieces that talk to the maker service, here a scriptable peer.
class MakerPiecesTest : public AccountStateTest {
protected:
    void SetUp() override
    {
        // The base must be set up first, as the peer and the state come from it.
        AccountStateTest::SetUp();
        testsupport::prepareLikeTheProgram();
    }
    void TearDown() override
    {
        // The language is shared by the whole process. A test that ends early may leave another
        // one in use, and the next test compares Greek texts.
        app::i18n::use(u"el");
        AccountStateTest::TearDown();
    }
    // Wraps a body as a successful reply with a JSON content type.
    static PeerAnswer json(const nlohmann::ordered_json &body)
    {
        return PeerAnswer::reply(200, QByteArray::fromStdString(body.dump()), {{"Content-Type", "application/json"}});
    }
    // No text of the card is cut, and each value stands level with its label.
    static void expectWholeAndLevel(const QWidget *card)
    {
        const QStringList cut = testsupport::cutTexts(*card);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(u'|').toStdString();
        const auto labels = card->findChildren<QLabel *>(QStringLiteral("relayLineLabel"));
        const auto values = card->findChildren<QLabel *>(QStringLiteral("relayLineValue"));
        // Labels and values are paired by index below, so unequal counts would read past the
        // shorter list. The ASSERT leaves this helper only, and the calling test goes on.
        ASSERT_EQ(labels.size(), values.size());
        // QRectF keeps the half pixels that QRect's centre rounds away. At the same top, heights
        // of 17 and 18 have centres at 8.5 and 9.0 and pass; 17 and 19 give 8.5 and 9.5 and fail.
        for (qsizetype i = 0; i < labels.size(); ++i)
            EXPECT_NEAR(QRectF(labels[i]->geometry()).center().y(), QRectF(values[i]->geometry()).center().y(), 0.5)
                << labels[i]->text().toStdString();
    }
    // Counts the lines a user would see: hidden labels are passed over, so an emptied card gives
    // an empty list.
    QStringList lineLabels(const QWidget *card) const
    {
        QStringList labels;
        for (const QLabel *label : card->findChildren<QLabel *>(QStringLiteral("relayLineLabel")))
            if (label->isVisibleTo(card))
                labels.append(label->text());
        return labels;
    }
};

TEST_F(MakerPiecesTest, RelayCardShowsThePasswordOnlyAfterTheCallThatIssuedIt)
{
    const auto state = startWith({{QStringLiteral("kolv_session"), session(QStringLiteral("r1"), 3600).toJson()}});
    // The first inbox refresh asks the service too; the card's answers come after it.
    ASSERT_TRUE(settled([&] { return m_peer.requests().size() == 2; }));
    Host host({760, 720});
    auto *card = host.add(new ui::RelayCard(*state));
    EXPECT_TRUE(child<QPushButton>(card, QStringLiteral("relayActivate"))->isVisibleTo(card));
    testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
        testsupport::saveScreenshot(host.window, QStringLiteral("relay_card_inactive_") + suffix);
    });
    // The baseline for the cancelled reset below, which must find just the activation added to it.
    const qsizetype before = m_peer.requests().size();
    // The reply to the activation. It carries the password, which brings the card to six lines
    // along with a warning.
    m_peer.enqueue(json({{"ok", true},
                         {"host", "db.kolvex.example"},
                         {"port", 3306},
                         {"database", "c42"},
                         {"user", "pylon_c42"},
                         {"password", "Xy7-once"},
                         {"ip", nullptr}}));
    child<QPushButton>(card, QStringLiteral("relayActivate"))->click();
    ASSERT_TRUE(settled([&] { return lineLabels(card).size() == 6; }))
        << child<QLabel>(card, QStringLiteral("relayStatus"))->text().toStdString();
    EXPECT_TRUE(child<QLabel>(card, QStringLiteral("relayPasswordWarning"))->isVisibleTo(card));
    // A notice of the state, as after a refresh, keeps what the card shows.
    testsupport::settle(*state);
    EXPECT_EQ(lineLabels(card).size(), 6);
    // As wide as in the desktop's settings and on a phone's page.
    for (const int width : {620, 344}) {
        // A fixed width forces the long values to wrap or shrink as they would in that place.
        card->setFixedWidth(width);
        testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
            const QString name = QStringLiteral("relay_card_%1_").arg(width) + suffix;
            // The checks sit in a shared helper, so a failure there would not tell the width,
            // language or theme without this trace.
            SCOPED_TRACE(name.toStdString());
            testsupport::saveScreenshot(host.window, name);
            expectWholeAndLevel(card);
        });
    }

    // A reset cancelled asks nothing.
    child<QPushButton>(card, QStringLiteral("relayNewPassword"))->click();
    ASSERT_TRUE(settled([&] { return host.dialog(QStringLiteral("relayResetConfirm")); }));
    buttonLabelled(host.dialog(QStringLiteral("relayResetConfirm")), QStringLiteral("Άκυρο"))->click();
    testsupport::quietWindow();
    // One more than the baseline is the activation itself. A reset sent in spite of the
    // cancellation would make it two.
    EXPECT_EQ(m_peer.requests().size(), before + 1);

    m_peer.enqueue(json({{"ok", true}, {"host", "db.kolvex.example"}, {"ip", "203.0.113.9"}}));
    // Typed with spaces around it. The request must carry the address trimmed, and the field is
    // refilled from the reply.
    child<QLineEdit>(card, QStringLiteral("relayIp"))->setText(QStringLiteral(" 203.0.113.9 "));
    child<QPushButton>(card, QStringLiteral("relaySaveIp"))->click();
    auto *status = child<QLabel>(card, QStringLiteral("relayStatus"));
    ASSERT_TRUE(settled([&] { return status->text().startsWith(QStringLiteral("✔")); }));
    // The reply repeats just the host and the IP and has no password. The password's line goes,
    // from 6 to 5, while the other lines learnt from the first reply stay.
    EXPECT_EQ(lineLabels(card).size(), 5);
    EXPECT_FALSE(card->findChild<QLabel *>(QStringLiteral("relayPasswordWarning")));
    EXPECT_EQ(bodyOf(m_peer.requests().last())["ip"], "203.0.113.9");
    EXPECT_EQ(child<QLineEdit>(card, QStringLiteral("relayIp"))->text(), QStringLiteral("203.0.113.9"));

    // Only the newest reply refills the field: one without an IP leaves what was typed.
    child<QLineEdit>(card, QStringLiteral("relayIp"))->setText(QStringLiteral("198.51.100.4"));
    // A new password but no IP, so the address typed above has nothing to be replaced by.
    m_peer.enqueue(json({{"ok", true}, {"host", "db.kolvex.example"}, {"password", "Zq9-twice"}}));
    child<QPushButton>(card, QStringLiteral("relayNewPassword"))->click();
    ASSERT_TRUE(settled([&] { return host.dialog(QStringLiteral("relayResetConfirm")); }));
    buttonLabelled(host.dialog(QStringLiteral("relayResetConfirm")), QStringLiteral("Νέος κωδικός"))->click();
    // The warning was absent after the saved IP, so its return marks the arrival of this reply. It
    // is looked up afresh each time since there was no label to hold on to.
    ASSERT_TRUE(settled([&] { return card->findChild<QLabel *>(QStringLiteral("relayPasswordWarning")); }));
    EXPECT_EQ(child<QLineEdit>(card, QStringLiteral("relayIp"))->text(), QStringLiteral("198.51.100.4"));

    // A managed reply empties the card: no connection lines remain and the IP field is hidden.
    m_peer.enqueue(json({{"ok", true}, {"managed", true}}));
    child<QPushButton>(card, QStringLiteral("relaySaveIp"))->click();
    ASSERT_TRUE(settled([&] { return lineLabels(card).isEmpty(); }));
    EXPECT_FALSE(child<QLineEdit>(card, QStringLiteral("relayIp"))->isVisibleTo(card));
}

// Started without a session, so activating ends in a request to sign in first. No answer is queued
// for the peer.
TEST_F(MakerPiecesTest, RelayCardShowsAFailureInItsStatus)
{
    const auto state = startWith();
    Host host({760, 300});
    auto *card = host.add(new ui::RelayCard(*state));
    child<QPushButton>(card, QStringLiteral("relayActivate"))->click();
    auto *status = child<QLabel>(card, QStringLiteral("relayStatus"));
    ASSERT_TRUE(settled([&] { return !status->text().isEmpty(); }));
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("✖ Για το Pylon μέσω Kolvex συνδεθείτε πρώτα")));
    // The button must be usable again, so the user can retry after signing in.
    EXPECT_TRUE(child<QPushButton>(card, QStringLiteral("relayActivate"))->isEnabled());
}

TEST_F(MakerPiecesTest, AccountPageSignsInKeepingTheAddressAndRecoversAPassword)
{
    const auto state = startWith();
    Host host({760, 560});
    auto *page = new ui::AccountPage(*state);
    // Added with a stretch of 1 and no alignment, so the page fills the window as a page does,
    // unlike the cards placed by add.
    host.layout->addWidget(page, 1);
    auto *email = child<QLineEdit>(page, QStringLiteral("accountEmail"));
    auto *password = child<QLineEdit>(page, QStringLiteral("accountPassword"));
    email->setText(QStringLiteral("eleni@example.gr"));
    password->setText(QStringLiteral("wrong"));
    // One answer for two presses of Return: a second request would find none waiting.
    m_peer.enqueue(PeerAnswer::reply(401, "{\"msg\":\"Invalid login credentials\"}"));
    QTest::keyClick(password, Qt::Key_Return);
    QTest::keyClick(password, Qt::Key_Return);  // while busy: nothing more is sent
    auto *error = child<QLabel>(page, QStringLiteral("accountError"));
    ASSERT_TRUE(settled([&] { return error->text() == QStringLiteral("Λάθος email ή κωδικός."); }));
    // A refused password stays in the field to be corrected; after a successful sign-in it is
    // cleared.
    EXPECT_EQ(password->text(), QStringLiteral("wrong"));
    // The buttons stand inside the card, none left out.
    for (const QString &name : {QStringLiteral("accountSignIn"), QStringLiteral("accountForgot")}) {
        auto *button = child<QPushButton>(page, name);
        EXPECT_TRUE(button->isVisibleTo(page));
        // The button's geometry is in its parent's coordinates, so it is compared with the
        // parent's own rect.
        EXPECT_TRUE(button->parentWidget()->rect().contains(button->geometry())) << name.toStdString();
    }
    testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
        testsupport::saveScreenshot(host.window, QStringLiteral("account_page_") + suffix);
    });

    // The forgotten password: no code without an address.
    email->setText(QStringLiteral("  eleni "));
    const qsizetype before = m_peer.requests().size();
    child<QPushButton>(page, QStringLiteral("accountForgot"))->click();
    ASSERT_TRUE(settled([&] { return host.dialog(QStringLiteral("recoveryDialog")); }));
    ui::WindowDialog *recovery = host.dialog(QStringLiteral("recoveryDialog"));
    // The dialog takes over what was typed on the page, without the spaces. The text has no @, so
    // it is refused below as no address.
    EXPECT_EQ(child<QLineEdit>(recovery, QStringLiteral("recoveryEmail"))->text(), QStringLiteral("eleni"));
    buttonLabelled(recovery, QStringLiteral("Αποστολή κωδικού"))->click();
    auto *recoveryError = child<QLabel>(recovery, QStringLiteral("recoveryError"));
    ASSERT_TRUE(settled([&] { return !recoveryError->text().isEmpty(); }));
    EXPECT_EQ(recoveryError->text(), QStringLiteral("Γράψτε πρώτα το email σας."));
    // The refusal came from the dialog itself; the peer has heard nothing.
    EXPECT_EQ(m_peer.requests().size(), before);
    child<QLineEdit>(recovery, QStringLiteral("recoveryEmail"))->setText(QStringLiteral("eleni@example.gr"));
    m_peer.enqueue(PeerAnswer::reply(200, "{}"));
    buttonLabelled(recovery, QStringLiteral("Αποστολή κωδικού"))->click();
    auto *code = child<QLineEdit>(recovery, QStringLiteral("recoveryCode"));
    ASSERT_TRUE(settled([&] { return code->isVisibleTo(recovery); }));
    // The code belongs to the address it was sent to, so that field is locked from here on.
    EXPECT_FALSE(child<QLineEdit>(recovery, QStringLiteral("recoveryEmail"))->isEnabled());
    EXPECT_EQ(child<QLabel>(recovery, QStringLiteral("recoveryInfo"))->text(),
              QStringLiteral("Στάλθηκε κωδικός στο email σας. Ελέγξτε και τα ανεπιθύμητα."));
    testsupport::saveScreenshot(host.window, QStringLiteral("account_recovery_el_light"));
    // Too short a password is refused before anything is sent.
    code->setText(QStringLiteral("123456"));
    // Five characters against the 12 that the refusal names. The code is filled in, so the
    // password is what gets refused.
    child<QLineEdit>(recovery, QStringLiteral("recoveryNewPassword"))->setText(QStringLiteral("short"));
    const qsizetype sent = m_peer.requests().size();
    buttonLabelled(recovery, QStringLiteral("Αποθήκευση και σύνδεση"))->click();
    ASSERT_TRUE(settled([&] { return recoveryError->text().contains(QStringLiteral("12")); }));
    EXPECT_EQ(m_peer.requests().size(), sent);
    buttonLabelled(recovery, QStringLiteral("Ακύρωση"))->click();
    ASSERT_TRUE(settled([&] { return !host.dialog(QStringLiteral("recoveryDialog")); }));

    // The page's field still holds the incomplete address typed for the recovery, so it is written
    // again before signing in.
    email->setText(QStringLiteral("eleni@example.gr"));
    password->setText(QStringLiteral("right"));
    m_peer.enqueue(PeerAnswer::reply(200, authReply(QStringLiteral("a"), QStringLiteral("r"))));
    child<QPushButton>(page, QStringLiteral("accountSignIn"))->click();
    auto *signedIn = child<QLabel>(page, QStringLiteral("accountSignedIn"));
    ASSERT_TRUE(settled([&] { return signedIn->isVisibleTo(page); }));
    EXPECT_EQ(signedIn->text(), QStringLiteral("Συνδεδεμένος λογαριασμός: eleni@example.gr"));
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_EQ(email->text(), QStringLiteral("eleni@example.gr"));
    EXPECT_FALSE(error->isVisibleTo(page));

    // Cancelling the deletion changes nothing.
    child<QPushButton>(page, QStringLiteral("accountDelete"))->click();
    ASSERT_TRUE(settled([&] { return host.dialog(QStringLiteral("deleteAccountConfirm")); }));
    testsupport::saveScreenshot(host.window, QStringLiteral("account_delete_el_light"));
    buttonLabelled(host.dialog(QStringLiteral("deleteAccountConfirm")), QStringLiteral("Άκυρο"))->click();
    testsupport::quietWindow();
    // The session surviving shows that the cancelled deletion did not sign the user out either.
    EXPECT_TRUE(state->session());
}

// The account's dialogs, signed out and in: the forgotten password at its
// first stage and at its code stage with a refusal, and the deletion.
TEST_F(MakerPiecesTest, TheAccountsDialogsFitTheirTexts)
{
    // Not const, because a signed-in state takes its place further down. The openers capture the
    // variable by reference and use whichever state it holds when they run.
    auto state = startWith();
    // Serves as an opener by itself and as the first step of the code stage below.
    const auto recovery = [&](Host &host) {
        auto *page = new ui::AccountPage(*state);
        host.layout->addWidget(page, 1);
        // A long address, to fill the dialog's field as a real one might.
        child<QLineEdit>(page, QStringLiteral("accountEmail"))
            ->setText(QStringLiteral("eleni.papadopoulou@example.gr"));
        child<QPushButton>(page, QStringLiteral("accountForgot"))->click();
        EXPECT_TRUE(settled([&] { return host.dialog(QStringLiteral("recoveryDialog")); }));
        return host.dialog(QStringLiteral("recoveryDialog"));
    };
    expectFitting("account_recovery", recovery);
    expectFitting("account_recovery_code", [&](Host &host) {
        ui::WindowDialog *dialog = recovery(host);
        // Queued inside the opener, because each language, theme and size sends a request of its
        // own and needs its own answer.
        m_peer.enqueue(PeerAnswer::reply(200, "{}"));
        buttonLabelled(dialog, app::i18n::tr(QStringLiteral("Αποστολή κωδικού")))->click();
        EXPECT_TRUE(
            settled([&] { return child<QLineEdit>(dialog, QStringLiteral("recoveryCode"))->isVisibleTo(dialog); }));
        child<QLineEdit>(dialog, QStringLiteral("recoveryCode"))->setText(QStringLiteral("123456"));
        // Refused for its length, so the dialog is measured with the error text and the code
        // stage's fields at once.
        child<QLineEdit>(dialog, QStringLiteral("recoveryNewPassword"))->setText(QStringLiteral("short"));
        buttonLabelled(dialog, app::i18n::tr(QStringLiteral("Αποθήκευση και σύνδεση")))->click();
        auto *error = child<QLabel>(dialog, QStringLiteral("recoveryError"));
        EXPECT_TRUE(settled([&] { return error->isVisibleTo(dialog); }));
        return dialog;
    });
    // The windows of the rounds above are gone by now, so no page still refers to the state
    // replaced here. The delete button needs a signed-in account.
    state = startWith({{QStringLiteral("kolv_session"), session(QStringLiteral("r1"), 3600).toJson()}});
    expectFitting("account_delete", [&](Host &host) {
        auto *page = new ui::AccountPage(*state);
        host.layout->addWidget(page, 1);
        child<QPushButton>(page, QStringLiteral("accountDelete"))->click();
        EXPECT_TRUE(settled([&] { return host.dialog(QStringLiteral("deleteAccountConfirm")); }));
        return host.dialog(QStringLiteral("deleteAccountConfirm"));
    });
}

}  // namespace
