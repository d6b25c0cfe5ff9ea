/*
 * Drives the desktop settings dialog inside a shown window and checks what then reaches the app
 * state, the disk and the screen. A test starts a state, opens the dialog through its screen slot,
 * finds widgets by object name, acts on them and waits with settled(), because saves, pickers and
 * imports finish on later turns of the event loop. Some tests use the fixture's own `controlled`
 * state, whose secret store obeys a shared KeyringControl, so a save can be stopped midway. Typed
 * edits and ticks are held until Save, whereas file and logo actions take effect at once and
 * outlast a Cancel.
 */
#include "ui/settings/desktop_settings.h"

#include "app/app_state.h"
#include "app/storage/erp_file.h"
#include "app/storage/translation.h"
#include "app/system/export_files.h"
#include "app/system/program_info.h"
#include "tests/support/cut_texts.h"
#include "tests/support/screenshot.h"
#include "tests/support/xlsx_builder.h"
#include "tests/ui/screen_fixture.h"
#include "tests/ui/settings/settings_test_support.h"
#include "ui/common/elided_label.h"
#include "ui/common/focus_ring_p.h"
#include "ui/common/reply.h"
#include "ui/common/screen_slots.h"
#include "ui/common/snack_host.h"
#include "ui/common/window_dialog.h"
#include "ui/settings/on_off_settings_p.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

using testsupport::buttonLabelled;
using testsupport::child;
using testsupport::runTask;
using testsupport::ScriptedFileDialogs;
using testsupport::settled;

// What the test does to the secret store: hold its writes until released,
// fail them as a locked keyring would, or refuse them as one without room.
struct KeyringControl {
    // While set, write() waits for this reply. The test resolves this object and write() awaits a
    // copy of it, so the copies have to share one state.
    std::optional<ui::Reply<bool>> hold;
    // Makes write() throw an AppError, whose text then appears in the dialog's failure line.
    bool locked = false;
    // Makes write() return false without an exception, so the dialog has to supply the message
    // itself.
    bool refuses = false;
};

// Wraps an in-memory store and interferes with writes alone; reads and removals pass straight
// through. write() looks at hold, then locked, then refuses, so a flag set while a write is held
// still decides how it ends, and locked wins when both flags are set.
class ControlledSecretStore final : public platform::SecretStore {
public:
    explicit ControlledSecretStore(std::shared_ptr<KeyringControl> control) : m_control(std::move(control)) {}
    QCoro::Task<platform::SecretRead> read(QString name) override { return m_secrets.read(std::move(name)); }
    QCoro::Task<bool> write(QString name, QString value) override
    {
        // The coroutine frame owns this copy, so the control stays alive across the suspension
        // below.
        const std::shared_ptr<KeyringControl> control = m_control;
        if (control->hold) {
            // Awaiting a copy means that replacing or clearing the optional during the wait leaves
            // the awaited object alone.
            const ui::Reply<bool> gate = *control->hold;
            co_await gate;
        }
        if (control->locked)
            throw platform::AppError(QStringLiteral("Η κλειδοθήκη είναι κλειδωμένη."));
        // Returns before the inner write, so a refused value never reaches the memory store.
        if (control->refuses)
            co_return false;
        auto writing = m_secrets.write(std::move(name), std::move(value));
        co_return co_await std::move(writing);
    }
    QCoro::Task<bool> remove(QString name) override { return m_secrets.remove(std::move(name)); }

private:
    std::shared_ptr<KeyringControl> m_control;
    testsupport::MemorySecretStore m_secrets;
};

// A file on disk as the clerk would pick it; its path.
QString onDisk(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    // The folder must outlive every use of the returned path, since QTemporaryDir deletes its
    // contents when it is destroyed. The QFile closes as the function returns, so the bytes are
    // written out before the caller hands the path to a picker.
    const QString path = folder.filePath(name);
    QFile file(path);
    // An EXPECT, because gtest's ASSERT macros return without a value and do not compile in a
    // function that returns a QString.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Holds the window the dialog opens over, the scripted pickers and the controlled state. The
// helpers look widgets up afresh on each call, so they follow a dialog that was closed and opened
// again.
class DesktopSettingsTest : public testsupport::StateScreenTest {
protected:
    void SetUp() override
    {
        StateScreenTest::SetUp();
        // The slots are shared by the whole program, so they are copied before the override and
        // put back in TearDown. Left in place, the override would hand later tests a pointer into
        // a destroyed fixture.
        m_slots = ui::screenSlots();
        ui::screenSlots().fileDialogs = [this] { return &dialogs; };
        window.resize(1440, 900);
        // isVisible() is false for a child of a hidden window, so the visibility checks in the
        // tests need the window shown.
        window.show();
    }
    void TearDown() override
    {
        ui::screenSlots() = m_slots;
        StateScreenTest::TearDown();
    }

    // The state over a keyring the test controls.
    void startControlled(platform::Json settings)
    {
        // The settings must be seeded before init(), so that the state starts from them.
        seed(std::move(settings));
        runTask(controlled.init());
    }

    // Opens the dialog as the sidebar and the help actions do.
    ui::WindowDialog *open(app::AppState &over, const QString &section = {})
    {
        // The dialog is waited for, not taken to exist once the slot returns. If it never appears,
        // the expectation fails and the caller still gets a null pointer.
        ui::screenSlots().desktopSettings(&window, over, section);
        EXPECT_TRUE(settled([&] { return dialog(); }));
        testsupport::turnEventLoop();  // it goes to the section asked for
        return dialog();
    }
    ui::WindowDialog *dialog() const
    {
        // Null means closed, and `!dialog()` is how the tests wait for that. The search stays
        // among the window's direct children, where the confirmation and password dialogs also sit
        // under names of their own.
        return window.findChild<ui::WindowDialog *>(QStringLiteral("desktopSettingsDialog"),
                                                    Qt::FindDirectChildrenOnly);
    }
    QWidget *settings() const { return child<QWidget>(dialog(), QStringLiteral("desktopSettings")); }
    // The id the dialog is opened with doubles as the widget's name: "ai" finds "aiSection".
    QWidget *section(const QString &id) const { return child<QWidget>(dialog(), id + QStringLiteral("Section")); }
    QLineEdit *field(const QString &name) const { return child<QLineEdit>(dialog(), name); }
    QPushButton *button(const QString &name) const { return child<QPushButton>(dialog(), name); }
    QScrollBar *scroll() const
    {
        return child<QScrollArea>(dialog(), QStringLiteral("settingsList"))->verticalScrollBar();
    }
    void type(const QString &name, const QString &text)
    {
        // insert() replaces the selection, so selecting everything first makes the new text the
        // whole content, and inserting an empty string clears the field.
        QLineEdit *edit = field(name);
        edit->setFocus();
        edit->selectAll();
        // As typed: the field reports an edit, which a programmatic setText would not.
        edit->insert(text);
    }

    // Answers the pickers with `file` or `folder`; left empty, they act as a cancel. It also
    // counts the openings, records the start folders and can hold a picker open through `held`.
    ScriptedFileDialogs dialogs;
    // Shared with the store, because the state owns the store from construction on and tests still
    // need to change its behaviour later. It must be declared before `controlled`, whose
    // initialiser reads it.
    std::shared_ptr<KeyringControl> keyring = std::make_shared<KeyringControl>();
    app::AppState controlled{app::StateServices{.secretStore = std::make_unique<ControlledSecretStore>(keyring)}};
    // Declared after `controlled`, so it is destroyed first and takes its child dialogs with it
    // while the state they show still exists.
    QWidget window;

private:
    ui::ScreenSlots m_slots;
};

// A failed save and a successful one run in the same open dialog, so the second click can store
// the values only if the first failure left the held edits alone.
TEST_F(DesktopSettingsTest, SaveWritesTheHeldEditsAndAFailedSaveKeepsTheDialogOpen)
{
    startControlled({{"companyName", "Ποτά Άλφα"}, {"officeEmail", ""}});
    QTemporaryDir chosen;
    dialogs.folder = chosen.path();
    open(controlled);
    // The padding separates what is shown from what is stored: the field keeps "  Ποτά Βήτα  "
    // after the failure, and the saved name is "Ποτά Βήτα".
    type(QStringLiteral("companyName"), QStringLiteral("  Ποτά Βήτα  "));
    type(QStringLiteral("officeEmail"), QStringLiteral("office@pota.gr"));
    child<QCheckBox>(dialog(), QStringLiteral("autoSend"))->click();
    button(QStringLiteral("chooseOutDir"))->click();
    // The picker answers on a later turn, so the test waits for the path to reach the field before
    // it goes on.
    ASSERT_TRUE(settled([&] { return field(QStringLiteral("outDir"))->text() == chosen.path(); }));
    EXPECT_EQ(controlled.settings().companyName, QStringLiteral("Ποτά Άλφα")) << "edits are held until saved";

    // The save now ends in the exception from write(), and its message is expected unchanged after
    // the "✖ " mark.
    keyring->locked = true;
    button(QStringLiteral("settingsSave"))->click();
    auto *failure = child<QLabel>(dialog(), QStringLiteral("saveStatus"));
    ASSERT_TRUE(settled([&] { return failure->isVisible(); }));
    EXPECT_EQ(failure->text(), QStringLiteral("✖ Η κλειδοθήκη είναι κλειδωμένη."));
    EXPECT_TRUE(button(QStringLiteral("settingsSave"))->isEnabled());
    EXPECT_EQ(field(QStringLiteral("companyName"))->text(), QStringLiteral("  Ποτά Βήτα  ")) << "the edits stay";
    testsupport::saveScreenshot(window, QStringLiteral("desktop_settings_save_failed_el_light"));

    keyring->locked = false;
    button(QStringLiteral("settingsSave"))->click();
    // The dialog closes when the save has succeeded, so the stored settings are read after that
    // and not right after the click.
    ASSERT_TRUE(settled([&] { return !dialog(); }));
    EXPECT_EQ(controlled.settings().companyName, QStringLiteral("Ποτά Βήτα"));
    EXPECT_EQ(controlled.settings().officeEmail, QStringLiteral("office@pota.gr"));
    EXPECT_TRUE(controlled.settings().autoSend);
    EXPECT_EQ(controlled.settings().outDir, chosen.path());
}

// Each plain switch the table gives the dialog says what the table says, and its tick is saved.
TEST_F(DesktopSettingsTest, ThePlainSwitchesSayWhatTheTableSaysAndTheirTicksAreSaved)
{
    // No settings are seeded, so each box starts from the program's default for its switch.
    startControlled({});
    open(controlled);
    int shownSwitches = 0;
    for (const ui::OnOffSetting &setting : ui::onOffSettings()) {
        // A table entry without a desktop part must not get a checkbox here, so its absence is
        // checked before moving on.
        if (!setting.desktop) {
            EXPECT_EQ(dialog()->findChild<QCheckBox *>(setting.name()), nullptr) << setting.name().toStdString();
            continue;
        }
        ++shownSwitches;
        EXPECT_EQ(child<QLabel>(dialog(), setting.name() + QStringLiteral("Label"))->text(), setting.desktop->label);
        auto *check = child<QCheckBox>(dialog(), setting.name());
        // `member` is a pointer to a bool in the settings, so one loop can read whichever field
        // the table row stands for.
        EXPECT_EQ(check->isChecked(), controlled.settings().*setting.member) << setting.name().toStdString();
        check->click();
    }
    // Adding or removing a desktop switch in the table means changing this number. Without it, a
    // table with no desktop rows would pass the loop without checking a single box.
    EXPECT_EQ(shownSwitches, 5);
    // Copied after the clicks and still holding the old values, because ticks stay in the dialog
    // until Save.
    const app::Settings opened = controlled.settings();
    button(QStringLiteral("settingsSave"))->click();
    ASSERT_TRUE(settled([&] { return !dialog(); }));
    for (const ui::OnOffSetting &setting : ui::onOffSettings())
        if (setting.desktop) {
            // One click flips a box whatever its default, so "differs from before" fits switches
            // that start on as well as those that start off.
            EXPECT_NE(controlled.settings().*setting.member, opened.*setting.member) << setting.name().toStdString();
        }
}

// An e-mail password the keyring refuses fails the save with its own message,
// for either account, and the dialog stays open with its edits.
TEST_F(DesktopSettingsTest, AMailPasswordTheKeyringRefusesFailsTheSave)
{
    // Both accounts are set up, so the save has reason to store a password for either of them.
    startControlled({{"mailKind", "imap"},
                     {"imapHost", "imap.kava.test"},
                     {"imapUser", "office@kava.test"},
                     {"mail2", true},
                     {"mail2Host", "imap.gmail.com"},
                     {"mail2User", "kava@gmail.com"}});
    open(controlled, QStringLiteral("email"));
    // Set after the state has started. The store returns false without throwing, so the expected
    // texts are the dialog's own, one per account.
    keyring->refuses = true;
    const std::pair<const char *, QString> passwords[] = {
        {"imapPassword", QStringLiteral("✖ Ο κωδικός του email δεν αποθηκεύτηκε στη συσκευή. Δοκιμάστε ξανά.")},
        {"imap2Password",
         QStringLiteral("✖ Ο κωδικός του δεύτερου email δεν αποθηκεύτηκε στη συσκευή. Δοκιμάστε ξανά.")},
    };
    auto *failure = child<QLabel>(dialog(), QStringLiteral("saveStatus"));
    for (const auto &[name, message] : passwords) {
        SCOPED_TRACE(name);
        // In the second round the first account's password is still in its field from the first.
        // Left there, it would be refused too and its message could stand in place of the second
        // account's.
        type(QStringLiteral("imapPassword"), QString());
        type(QString::fromLatin1(name), QStringLiteral("app-password"));
        button(QStringLiteral("settingsSave"))->click();
        // The text is compared along with the visibility, because in the second round the label
        // may still be showing the first round's message.
        ASSERT_TRUE(settled([&] { return failure->isVisible() && failure->text() == message; }))
            << failure->text().toStdString();
        EXPECT_TRUE(dialog());
        EXPECT_TRUE(button(QStringLiteral("settingsSave"))->isEnabled());
        EXPECT_EQ(field(QString::fromLatin1(name))->text(), QStringLiteral("app-password")) << "the edits stay";
    }
}

TEST_F(DesktopSettingsTest, NoProgressShowsWhileAFilePickerWaitsForTheClerk)
{
    startControlled({});
    open(controlled);
    // Keeps the picker open until it is resolved. `dialogs.file` is empty, so the release then
    // counts as a cancel.
    dialogs.held = ui::Reply<bool>();
    button(QStringLiteral("itemsChoose"))->click();
    // The counter proves the picker was reached; without this wait the missing progress bar could
    // just mean that nothing had started yet.
    ASSERT_TRUE(settled([&] { return dialogs.opened == 1; }));
    auto *progress = child<QProgressBar>(dialog(), QStringLiteral("settingsProgress"));
    EXPECT_FALSE(progress->isVisible());
    EXPECT_FALSE(button(QStringLiteral("settingsSave"))->isEnabled()) << "the import that opened it holds the dialog";
    // Cancelled: nothing imported, the dialog free again.
    dialogs.held->resolve(true);
    ASSERT_TRUE(settled([&] { return button(QStringLiteral("settingsSave"))->isEnabled(); }));
    EXPECT_FALSE(progress->isVisible());
}

TEST_F(DesktopSettingsTest, WhileASaveRunsTheDialogWaitsAndTheActionsThatWouldOverlapItAreDisabled)
{
    // With a customers file on record there is something for removeCustomers to remove, so finding
    // that button disabled means something.
    startControlled({{"fileNames", {{"customers", "pelates.xlsx"}}}});
    open(controlled);
    // Nothing has been edited, yet the save still writes to the secret store, and the test depends
    // on that write to stop the save halfway.
    keyring->hold = ui::Reply<bool>();
    button(QStringLiteral("settingsSave"))->click();
    auto *progress = child<QProgressBar>(dialog(), QStringLiteral("settingsProgress"));
    // The bar showing is the sign that the save is under way, so the button states are read after
    // it.
    ASSERT_TRUE(settled([&] { return progress->isVisible(); }));
    EXPECT_EQ(progress->height(), 2);
    for (const char *name : {"settingsSave", "settingsCancel", "settingsClose", "itemsChoose", "customersChoose",
                             "removeCustomers", "exportCustomerConfig"})
        EXPECT_FALSE(button(QString::fromUtf8(name))->isEnabled()) << name;
    // These stay usable during the save, so the dialog does not simply disable everything.
    for (const char *name : {"viewNotItems", "chooseOutDir", "chooseLogo", "makerAccount"})
        EXPECT_TRUE(button(QString::fromUtf8(name))->isEnabled()) << name;

    // click() on a disabled button does nothing in Qt, so these two confirm the disabling, while
    // Escape goes past the buttons and tests the closing rule itself.
    button(QStringLiteral("settingsCancel"))->click();
    button(QStringLiteral("settingsClose"))->click();
    QTest::keyClick(settings(), Qt::Key_Escape);
    // A close may be carried out on a later turn, so time has to pass before the dialog's presence
    // proves anything.
    testsupport::quietWindow();
    ASSERT_TRUE(dialog()) << "closing must wait for the save";

    // Lets the held write finish. No second click follows, so the dialog closes through the save
    // that was already running.
    keyring->hold->resolve(true);
    ASSERT_TRUE(settled([&] { return !dialog(); })) << "the save that ends closes the dialog";
}

TEST_F(DesktopSettingsTest, CancelAndEscapeCloseWithoutSaving)
{
    start({{"companyName", "Ποτά Άλφα"}});
    // Three ways out, each tried on a newly opened dialog. The lambdas look their widget up when
    // called, so they act on the current dialog and not on one from an earlier round.
    for (const auto &close : std::initializer_list<std::function<void()>>{
             [&] { button(QStringLiteral("settingsCancel"))->click(); },
             [&] { button(QStringLiteral("settingsClose"))->click(); },
             [&] { QTest::keyClick(field(QStringLiteral("companyName")), Qt::Key_Escape); }}) {
        open(state);
        type(QStringLiteral("companyName"), QStringLiteral("Άλλη"));
        close();
        ASSERT_TRUE(settled([&] { return !dialog(); }));
        EXPECT_EQ(state.settings().companyName, QStringLiteral("Ποτά Άλφα"));
    }
    // A click beside the card does not close it.
    open(state);
    // In a window of this size the card starts at x 220 and y 24, so (10, 10) falls on the
    // surround.
    QTest::mouseClick(dialog(), Qt::LeftButton, {}, QPoint(10, 10));
    testsupport::quietWindow();
    EXPECT_TRUE(dialog());
}

TEST_F(DesktopSettingsTest, SaveWithMicrosoftChosenButNeverSignedInAsksForTheSignIn)
{
    start({{"mailKind", "microsoft"}, {"companyName", "Ποτά Άλφα"}});
    open(state);
    // An unrelated edit, there to show that the missing sign-in stops the whole save and not just
    // the mail part.
    type(QStringLiteral("companyName"), QStringLiteral("Άλλη"));
    button(QStringLiteral("settingsSave"))->click();
    ASSERT_TRUE(
        settled([&] { return ui::shownSnack(&window) == QStringLiteral("Πατήστε πρώτα «Σύνδεση με Microsoft»."); }));
    EXPECT_TRUE(dialog());
    EXPECT_EQ(state.settings().companyName, QStringLiteral("Ποτά Άλφα"));
}

// A ticked AI feature that no check has made ready is never dropped in
// silence: the save says what it needs, as the touch AI page does, and waits.
TEST_F(DesktopSettingsTest, SaveWithAnAiFeatureTickedButNeverCheckedSaysWhatItNeeds)
{
    start({{"companyName", "Ποτά Άλφα"}});
    open(state, QStringLiteral("ai"));
    // The box starts unticked, so this click turns the feature on although no key has been
    // checked.
    child<QCheckBox>(dialog(), QStringLiteral("aiOcr"))->click();
    type(QStringLiteral("companyName"), QStringLiteral("Άλλη"));
    button(QStringLiteral("settingsSave"))->click();
    ASSERT_TRUE(settled([&] { return ui::shownSnack(&window) == QStringLiteral("Πατήστε πρώτα «Έλεγχος κλειδιού»."); }))
        << ui::shownSnack(&window).toStdString();
    EXPECT_TRUE(dialog());
    EXPECT_FALSE(state.settings().aiOcr);
    EXPECT_EQ(state.settings().companyName, QStringLiteral("Ποτά Άλφα"));
    bool told = false;
    // The labels are searched by their text, so the test does not depend on the name of the one
    // that shows the status.
    for (const QLabel *label : section(QStringLiteral("ai"))->findChildren<QLabel *>())
        told = told || label->text() == QStringLiteral("Πατήστε πρώτα «Έλεγχος κλειδιού».");
    EXPECT_TRUE(told) << "the AI section's status says it too";
    testsupport::saveScreenshot(window, QStringLiteral("desktop_settings_ai_unchecked_el_light"));

    // Unticked again, the save goes through.
    child<QCheckBox>(dialog(), QStringLiteral("aiOcr"))->click();
    // The company name typed before the refusal is still held, so this save stores it without any
    // retyping.
    button(QStringLiteral("settingsSave"))->click();
    ASSERT_TRUE(settled([&] { return !dialog(); }));
    EXPECT_EQ(state.settings().companyName, QStringLiteral("Άλλη"));
}

TEST_F(DesktopSettingsTest, ARestoreReloadsTheHeldSettingsSoSaveKeepsTheRestoredOnes)
{
    start({{"companyName", "Ποτά Άλφα"}, {"salesName", "Νίκος"}});
    QTemporaryDir usb;
    // The backup is taken while the name is "Ποτά Άλφα". The state is changed afterwards, so
    // restored and current data can be told apart.
    const QString copy = runTask(state.exportBackup(QStringLiteral("κωδικός-1"), usb.path(), {}));
    runTask(state.saveSettings([&] {
        app::Settings changed = state.settings();
        changed.companyName = QStringLiteral("Πριν την επαναφορά");
        return changed;
    }()));
    dialogs.file = copy;
    open(state, QStringLiteral("backup"));
    EXPECT_EQ(field(QStringLiteral("companyName"))->text(), QStringLiteral("Πριν την επαναφορά"));

    button(QStringLiteral("restoreBackup"))->click();
    // The confirmation and the password prompt are children of the window, beside the settings
    // dialog and not inside it.
    const auto shown = [&](const char *name) {
        return window.findChild<ui::WindowDialog *>(QString::fromUtf8(name), Qt::FindDirectChildrenOnly);
    };
    ASSERT_TRUE(settled([&] { return shown("restoreConfirm"); }));
    EXPECT_FALSE(button(QStringLiteral("settingsSave"))->isEnabled()) << "no save while the data are replaced";
    buttonLabelled(shown("restoreConfirm"), QStringLiteral("Συνέχεια"))->click();
    ASSERT_TRUE(settled([&] { return shown("backupPassword"); }));
    // Must be the password the backup was written with above, or the copy would not open.
    child<QLineEdit>(shown("backupPassword"), QStringLiteral("backupPasswordField"))
        ->setText(QStringLiteral("κωδικός-1"));
    buttonLabelled(shown("backupPassword"), QStringLiteral("OK"))->click();
    ASSERT_TRUE(settled([&] { return field(QStringLiteral("companyName"))->text() == QStringLiteral("Ποτά Άλφα"); }));
    EXPECT_EQ(state.settings().companyName, QStringLiteral("Ποτά Άλφα"));
    // Waited for separately, since the field may show the restored name before the restore gives
    // the dialog back.
    ASSERT_TRUE(settled([&] { return button(QStringLiteral("settingsSave"))->isEnabled(); }));

    // No field was touched. If the dialog still held the settings it opened with, this save would
    // write "Πριν την επαναφορά" over the restored name.
    button(QStringLiteral("settingsSave"))->click();
    ASSERT_TRUE(settled([&] { return !dialog(); }));
    EXPECT_EQ(state.settings().companyName, QStringLiteral("Ποτά Άλφα"));
    EXPECT_EQ(state.settings().salesName, QStringLiteral("Νίκος"));
}

TEST_F(DesktopSettingsTest, OpensScrolledToTheSectionOfTheIdAndAtTheTopOtherwise)
{
    start({});
    for (const QSize size : {QSize(1440, 900), QSize(900, 700)}) {
        window.resize(size);
        for (const char *id : {"office", "appearance", "backup"}) {
            open(state, QString::fromUtf8(id));
            const int top = section(QString::fromUtf8(id))->y();
            // With nothing to scroll, both sides of the next check would be 0 and it would pass
            // without testing the jump.
            EXPECT_GT(scroll()->maximum(), 0);
            // A section near the end cannot reach the top of the view. If it began at 1900 and the
            // bar ended at 1500, the dialog would stop at 1500.
            EXPECT_EQ(scroll()->value(), std::min(top, scroll()->maximum())) << id << " at " << size.width();
            button(QStringLiteral("settingsCancel"))->click();
            ASSERT_TRUE(settled([&] { return !dialog(); }));
        }
        // An unknown id must behave like no id at all and leave the list at the top.
        for (const QString &id : {QString(), QStringLiteral("nowhere")}) {
            open(state, id);
            EXPECT_EQ(scroll()->value(), 0);
            button(QStringLiteral("settingsCancel"))->click();
            ASSERT_TRUE(settled([&] { return !dialog(); }));
        }
    }
    // 40 from the sides and 24 from top and bottom, at most 1000 wide.
    window.resize(900, 700);
    open(state);
    // 900 − 2 × 40 = 820 wide and 700 − 2 × 24 = 652 high, still under the width limit.
    EXPECT_EQ(dialog()->card()->geometry(), QRect(40, 24, 820, 652));
    window.resize(1440, 900);
    // 1440 − 80 = 1360 passes the limit, so the width is 1000 and the card is centred at (1440 −
    // 1000) / 2 = 220; the height is 900 − 48 = 852.
    const QRect wide(220, 24, 1000, 852);
    EXPECT_TRUE(settled([&] { return dialog()->card()->geometry() == wide; }));
    // Repeats the condition just waited for, because a failure here prints the actual rectangle
    // and not merely "false".
    EXPECT_EQ(dialog()->card()->geometry(), wide);
}

// The body takes the focus as the dialog opens, without a ring round all of
// it, and Tab goes on from it to a control of the dialog.
TEST_F(DesktopSettingsTest, OpensWithTheFocusInItsBodyWithoutARingAndTabGoesToAControl)
{
    start({});
    open(state);
    ASSERT_TRUE(settled([&] { return settings()->hasFocus(); }));
    EXPECT_EQ(ui::focusRingOf(settings()), nullptr);
    QTest::keyClick(settings(), Qt::Key_Tab);
    // Null when no widget of the program has the focus, hence the assertion before the checks that
    // use it.
    const QWidget *reached = QApplication::focusWidget();
    ASSERT_NE(reached, nullptr);
    EXPECT_NE(reached, settings());
    EXPECT_TRUE(dialog()->isAncestorOf(reached));
}

TEST_F(DesktopSettingsTest, ALanguageSwitchKeepsTheHeldEditsInTheSameFields)
{
    start({{"companyName", "Ποτά Άλφα"}});
    open(state);
    type(QStringLiteral("companyName"), QStringLiteral("Ποτά Γάμμα"));
    // The watermark starts on, so this click turns it off; the final check shows that the tick
    // survived the switch as well as the text.
    child<QCheckBox>(dialog(), QStringLiteral("logoWatermark"))->click();
    // Kept to compare addresses later: the same widget must live through the switch, so the texts
    // are changed in place and the fields are not rebuilt.
    QLineEdit *company = field(QStringLiteral("companyName"));
    auto *choice = child<QComboBox>(dialog(), QStringLiteral("languageChoice"));
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the signal is sent by hand. Index 1 is the entry saved as "en" below.
    choice->setCurrentIndex(1);
    choice->activated(1);
    auto *title = child<QLabel>(dialog(), QStringLiteral("settingsTitle"));
    ASSERT_TRUE(settled([&] { return title->text() == QStringLiteral("Settings"); }));
    EXPECT_EQ(field(QStringLiteral("companyName")), company);
    EXPECT_EQ(company->text(), QStringLiteral("Ποτά Γάμμα"));
    EXPECT_EQ(button(QStringLiteral("settingsSave"))->text(), QStringLiteral("Save"));
    // tr() runs after the switch, so it yields the English title for the Greek key.
    EXPECT_EQ(child<QLabel>(section(QStringLiteral("appearance")), QStringLiteral("sectionTitle"))->text(),
              app::i18n::tr(QStringLiteral("Εμφάνιση")));
    button(QStringLiteral("settingsSave"))->click();
    ASSERT_TRUE(settled([&] { return !dialog(); }));
    EXPECT_EQ(state.settings().companyName, QStringLiteral("Ποτά Γάμμα"));
    EXPECT_FALSE(state.settings().logoWatermark);
    EXPECT_EQ(state.settings().language, QStringLiteral("en"));
}

TEST_F(DesktopSettingsTest, TheFileRowsShowTheDemoDataThenTheImportedFileAndItsCount)
{
    start({});
    open(state, QStringLiteral("files"));
    QWidget *files = section(QStringLiteral("files"));
    const auto shownFile = [&](const char *name) {
        return files->findChild<ui::ElidedLabel *>(QString::fromUtf8(name))->text();
    };
    // Row hints share one object name, so they are gathered in a list; the first one belongs to
    // the items row, and its ending turns from the column description into the count after an
    // import.
    const auto hints = [&] {
        QStringList texts;
        for (QLabel *hint : files->findChildren<QLabel *>(QStringLiteral("rowHint")))
            texts.append(hint->text());
        return texts;
    };
    EXPECT_EQ(shownFile("itemsFile"), QStringLiteral("Demo δεδομένα (παρουσίαση)"));
    EXPECT_TRUE(hints().first().endsWith(QStringLiteral("Τεμ/Κιβώτιο.")));
    EXPECT_FALSE(button(QStringLiteral("removeCustomers"))->isVisible());

    // A picked file that is no workbook: the toast says so and nothing changes.
    QTemporaryDir disk;
    // Zero bytes under an .xlsx name: the file exists and can be picked, but it is not a workbook.
    const QString broken = onDisk(disk, QStringLiteral("σπασμένο.xlsx"), {});
    dialogs.file = broken;
    button(QStringLiteral("itemsChoose"))->click();
    // Only the start is compared, since the reader's own reason follows it.
    ASSERT_TRUE(
        settled([&] { return ui::shownSnack(&window).startsWith(QStringLiteral("Το αρχείο δεν διαβάστηκε: ")); }));
    EXPECT_EQ(shownFile("itemsFile"), QStringLiteral("Demo δεδομένα (παρουσίαση)"));

    // A header and two items, the second without a pieces-per-carton value. The count of 2 below
    // shows that such a row still counts.
    const QString items =
        onDisk(disk, QStringLiteral("είδη.xlsx"),
               testsupport::xlsxFromRows(
                   {{QStringLiteral("Κωδικός"), QStringLiteral("Περιγραφή"), QStringLiteral("Τεμ/Κιβώτιο")},
                    {QStringLiteral("A1"), QStringLiteral("ΟΥΖΟ 700ML"), QStringLiteral("12")},
                    {QStringLiteral("A2"), QStringLiteral("ΚΡΑΣΙ ΛΕΥΚΟ 750ML")}}));
    dialogs.file = items;
    button(QStringLiteral("itemsChoose"))->click();
    ASSERT_TRUE(settled([&] { return shownFile("itemsFile") == items; }));
    EXPECT_TRUE(hints().first().endsWith(QStringLiteral("  ·  2 είδη"))) << hints().first().toStdString();
    EXPECT_TRUE(settled([&] {
        return ui::shownSnack(&window).startsWith(app::i18n::tr(app::erpLabel(app::ErpFile::items)) + u':');
    })) << ui::shownSnack(&window).toStdString();

    // Cancelling the picker changes nothing.
    dialogs.file.clear();
    button(QStringLiteral("customersChoose"))->click();
    // A cancelled pick leaves no change to wait for, so the test lets time pass before checking
    // that the row is still empty.
    testsupport::quietWindow();
    EXPECT_EQ(shownFile("customersFile"), QString());
}

TEST_F(DesktopSettingsTest, TheCustomersFileIsRemovedAtOnceAndStaysRemovedOnCancel)
{
    start({});
    QTemporaryDir disk;
    const QString customers =
        onDisk(disk, QStringLiteral("πελάτες.xlsx"),
               testsupport::xlsxFromRows({{QStringLiteral("Κωδικός"), QStringLiteral("Επωνυμία")},
                                          {QStringLiteral("C1"), QStringLiteral("Ταβέρνα Άλφα")}}));
    // Imported directly through the state before the dialog opens, so the dialog starts with a
    // file it can remove.
    runTask(state.importFileAt(app::ErpFile::customers, customers));
    open(state, QStringLiteral("files"));
    ASSERT_TRUE(button(QStringLiteral("removeCustomers"))->isVisible());
    button(QStringLiteral("removeCustomers"))->click();
    ASSERT_TRUE(settled([&] { return !button(QStringLiteral("removeCustomers"))->isVisible(); }));
    // Cancel drops the held edits, and the file is still gone from the settings afterwards, so the
    // removal went straight to the state.
    button(QStringLiteral("settingsCancel"))->click();
    ASSERT_TRUE(settled([&] { return !dialog(); }));
    EXPECT_FALSE(state.settings().fileNames.contains(QStringLiteral("customers")));
}

TEST_F(DesktopSettingsTest, TheLogoIsChosenAndRemovedAtOnce)
{
    start({});
    open(state, QStringLiteral("appearance"));
    auto *logo = child<QLabel>(dialog(), QStringLiteral("logo"));
    EXPECT_EQ(logo->text(), QStringLiteral("(χωρίς λογότυπο)"));
    EXPECT_FALSE(button(QStringLiteral("removeLogo"))->isVisible());

    QTemporaryDir disk;
    // An empty .png cannot be decoded, so the refusal shows in the snack and no logo is stored.
    dialogs.file = onDisk(disk, QStringLiteral("logo.png"), {});
    button(QStringLiteral("chooseLogo"))->click();
    ASSERT_TRUE(settled([&] { return ui::shownSnack(&window) == QStringLiteral("Η εικόνα δεν διαβάζεται."); }));

    // 300 pixels wide, more than the 120 the preview may take, so the width check below means the
    // picture was scaled down.
    dialogs.file = onDisk(disk, QStringLiteral("logo2.png"), testsupport::pngOf({300, 100}));
    button(QStringLiteral("chooseLogo"))->click();
    ASSERT_TRUE(settled([&] { return button(QStringLiteral("removeLogo"))->isVisible(); }));
    EXPECT_FALSE(logo->pixmap().isNull());
    EXPECT_LE(logo->pixmap().width(), 120);
    testsupport::saveScreenshot(window, QStringLiteral("desktop_settings_logo_el_light"));
    button(QStringLiteral("settingsCancel"))->click();
    ASSERT_TRUE(settled([&] { return !dialog(); }));
    EXPECT_TRUE(state.logo()) << "Cancel keeps the new logo";

    open(state, QStringLiteral("appearance"));
    button(QStringLiteral("removeLogo"))->click();
    // The label is looked up again because `logo` pointed into the dialog that Cancel closed.
    EXPECT_TRUE(settled(
        [&] { return child<QLabel>(dialog(), QStringLiteral("logo"))->text() == QStringLiteral("(χωρίς λογότυπο)"); }));
    EXPECT_FALSE(state.logo());
}

TEST_F(DesktopSettingsTest, TheExportFolderChooserOpensAtTheFolderInTheField)
{
    start({});
    open(state, QStringLiteral("export"));
    button(QStringLiteral("chooseOutDir"))->click();
    ASSERT_TRUE(settled([&] { return dialogs.folders == 1; }));
    EXPECT_EQ(dialogs.startFolders, QStringList{app::defaultExportDir()}) << "the default folder the field shows";

    // `dialogs.folder` is empty, so both choosers end as a cancel. The spaces round the typed path
    // are trimmed for the start folder but stay in the field.
    QTemporaryDir typed;
    type(QStringLiteral("outDir"), u' ' + typed.path() + u' ');
    button(QStringLiteral("chooseOutDir"))->click();
    ASSERT_TRUE(settled([&] { return dialogs.folders == 2; }));
    EXPECT_EQ(dialogs.startFolders.last(), typed.path());
    EXPECT_EQ(field(QStringLiteral("outDir"))->text(), u' ' + typed.path() + u' ') << "cancelled, nothing changes";
}

// The build names no number for the version line: it offers the support address alone.
TEST_F(DesktopSettingsTest, TheVersionLineCarriesOnlyTheContactsTheBuildNames)
{
    start({});
    open(state);
    // The whole line is compared, so an extra contact between the version and the address would
    // fail the test too.
    EXPECT_EQ(child<QLabel>(dialog(), QStringLiteral("versionLine"))->text(),
              QStringLiteral("Brevanto ") + app::programVersion() + QStringLiteral("  ·  ") + app::supportEmail());
}

TEST_F(DesktopSettingsTest, TheCustomerConfigurationIsWrittenUnderTheSanitisedName)
{
    start({{"companyName", "Ποτά Άλφα"}});
    QTemporaryDir folder;
    dialogs.folder = folder.path();
    open(state);
    // Takes one export through its name prompt and returns once the prompt has closed. What
    // follows the prompt may still be running, so callers wait for their own result.
    const auto exportAs = [&](const QString &name) {
        button(QStringLiteral("exportCustomerConfig"))->click();
        const auto named = [&] {
            return window.findChild<ui::WindowDialog *>(QStringLiteral("customerConfigName"),
                                                        Qt::FindDirectChildrenOnly);
        };
        EXPECT_TRUE(settled(named));
        child<QLineEdit>(named(), QStringLiteral("customerName"))->setText(name);
        buttonLabelled(named(), QStringLiteral("Εξαγωγή"))->click();
        EXPECT_TRUE(settled([&] { return !named(); }));
    };
    exportAs(QStringLiteral("   "));
    EXPECT_EQ(dialogs.folders, 0) << "a blank name ends the export";

    exportAs(QStringLiteral("Ταβέρνα: Ο Μύλος/Κέντρο"));
    // The colon and the slash each become "_" while spaces stay: "Ταβέρνα: Ο Μύλος/Κέντρο" gives
    // "Ταβέρνα_ Ο Μύλος_Κέντρο", followed by the fixed ending.
    const QString written = folder.filePath(QStringLiteral("Ταβέρνα_ Ο Μύλος_Κέντρο-ρυθμίσεις.json"));
    ASSERT_TRUE(settled([&] { return ui::shownSnack(&window) == QStringLiteral("Αποθηκεύτηκε: ") + written; }));
    EXPECT_TRUE(QFile::exists(written));
    // One file in total, so the export with the blank name left nothing behind.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(DesktopSettingsTest, TheMakerAccountCoversTheDialogAndGivesItBackWithItsEdits)
{
    start({});
    open(state);
    type(QStringLiteral("salesName"), QStringLiteral("Νίκος"));
    button(QStringLiteral("makerAccount"))->click();
    auto *account = child<QWidget>(dialog(), QStringLiteral("accountPage"));
    ASSERT_TRUE(settled([&] { return account->isVisible(); }));
    // The settings body is hidden and not destroyed, which is why its edits are still there after
    // going back.
    EXPECT_FALSE(settings()->isVisible());
    for (const QSize size : {QSize(1440, 900), QSize(1016, 640)}) {
        window.resize(size);
        testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
            // Gives the new texts and theme a turn of the event loop to be laid out before the
            // picture is taken.
            testsupport::turnEventLoop();
            const QString shot = QStringLiteral("desktop_settings_account_%1_%2").arg(size.width()).arg(suffix);
            testsupport::expectShownWhole(window, *dialog(), shot);
        });
    }
    button(QStringLiteral("accountBack"))->click();
    ASSERT_TRUE(settled([&] { return settings()->isVisible(); }));
    EXPECT_EQ(field(QStringLiteral("salesName"))->text(), QStringLiteral("Νίκος"));
}

TEST_F(DesktopSettingsTest, Screenshots)
{
    // The very long file name puts the customers row under pressure, so a text that does not fit
    // would show up in the narrow window.
    start({{"companyName", "Ποτά Άλφα"},
           {"fileNames", {{"customers", "pelates_2024_telikos_katalogos_me_ola_ta_stoixeia.xlsx"}}},
           {"fileCounts", {{"customers", 412}}}},
          testsupport::pngOf({240, 80}));
    // The program's first window and the smallest one its work area takes
    // without scrolling: no text of any section cut, in either language.
    for (const QSize size : {QSize(1440, 900), QSize(1016, 640)}) {
        window.resize(size);
        for (const char *id : {"files", "email", "office", "appearance"}) {
            open(state, QString::fromUtf8(id));
            // Opening puts the start of a section in view; going to the very end here brings the
            // last rows of the list into the picture as well.
            if (QString::fromUtf8(id) == QStringLiteral("appearance"))
                scroll()->setValue(scroll()->maximum());
            testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
                // As a language switch of the state tells the pieces that follow its notices.
                testsupport::settle(state);
                const QString shot = QStringLiteral("desktop_settings_%1_%2_%3")
                                         .arg(QString::fromUtf8(id), QString::number(size.width()), suffix);
                testsupport::expectShownWhole(window, *dialog(), shot);
            });
            button(QStringLiteral("settingsCancel"))->click();
            ASSERT_TRUE(settled([&] { return !dialog(); }));
        }
    }
}

}  // namespace
