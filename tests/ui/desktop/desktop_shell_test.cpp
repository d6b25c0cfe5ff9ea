// The desktop window's sidebar, top bar, new-order menu and help dialogs over a
// real state, with stand-ins for PowerShell and xdg-open where the system is
// asked; and how they look.
#include "ui/desktop/desktop_home.h"

#include "app/system/program_info.h"
#include "platform/system_kind.h"
#include "tests/support/cut_texts.h"
#include "tests/support/fake_powershell.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/qt_printers.h"
#include "tests/support/screenshot.h"
#include "tests/ui/desktop/desktop_window_fixture.h"
#include "tests/ui/desktop/refresh_doubles.h"
#include "ui/common/elided_label.h"
#include "ui/common/screen_slots.h"
#include "ui/common/tooltips.h"
#include "ui/common/window_dialog.h"
#include "ui/desktop/desktop_sidebar.h"
#include "ui/desktop/desktop_support.h"
#include "ui/desktop/desktop_top_bar.h"
#include "ui/desktop/new_order_commands.h"
#include "ui/order/order_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

using testsupport::ManualTicker;

// Shoots when the test says so.
class HeldShot final : public ui::OneShot {
public:
    // The slot lives in the fixture. Unlike a real timer nothing fires by itself, and the delay
    // asked for is ignored.
    explicit HeldShot(std::function<void()> *shot) : m_shot(shot) {}
    void start(std::chrono::milliseconds, std::function<void()> shot) override { *m_shot = std::move(shot); }
    void cancel() override { *m_shot = nullptr; }

private:
    std::function<void()> *m_shot;
};

// Drives the window with mouse clicks and sent events while the ticker, the sound and the days
// debounce are doubles, so that no test depends on real time passing for them. The helpers look
// widgets up by object name.
class DesktopShellTest : public testsupport::DesktopWindowTest {
protected:
    ui::DesktopHome::Timing timing() override
    {
        // The doubles keep pointers into the fixture; through the last of them the debounce's
        // callback lands in m_daysShot, where a test can call it.
        return {std::make_unique<ManualTicker>(&m_tick), &m_sound, std::make_unique<HeldShot>(&m_daysShot)};
    }
    ui::DesktopSidebar &sidebar() { return *home().sidebar(); }
    // An unknown name gives a null pointer, and the callers use the result without checking it.
    ui::NavRow *row(const char *name) { return sidebar().findChild<ui::NavRow *>(QString::fromLatin1(name)); }
    // The sidebar's slide ends at once as well.
    void settle()
    {
        DesktopWindowTest::settle();
        // Without this a width read right after a change could be one from the middle of the
        // animation.
        sidebar().finishSlide();
    }
    void hover(bool on)
    {
        // The events are sent straight to the sidebar, so the result does not hang on where the
        // real pointer is.
        if (on) {
            QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
            QApplication::sendEvent(&sidebar(), &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(&sidebar(), &leave);
        }
        settle();
    }
    void setSettings(const std::function<void(app::Settings &)> &change)
    {
        // Starts from a copy of the current settings so that a test changes just the field it
        // names. The save is run to its end before the window is settled.
        app::Settings settings = state.settings();
        change(settings);
        testsupport::runTask(state.saveSettings(settings));
        settle();
    }
    // The entries of the side menu opened by the row, as shown.
    QMenu *openMenu(const char *rowName)
    {
        QTest::mouseClick(row(rowName), Qt::LeftButton);
        // An earlier menu may still be a child of the window, so the last one found is taken.
        const QList<QMenu *> menus = home().findChildren<QMenu *>(QStringLiteral("sideMenu"));
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded and null is returned.
        EXPECT_FALSE(menus.isEmpty());
        return menus.isEmpty() ? nullptr : menus.last();
    }
    QAction *entry(QMenu *menu, const QString &text)
    {
        // The entries carry a leading part before their words, so only the end of the text is
        // compared.
        for (QAction *action : menu->actions())
            if (action->text().endsWith(text))
                return action;
        ADD_FAILURE() << "no entry " << text.toStdString();
        return nullptr;
    }
    ui::WindowDialog *dialog(const QString &name)
    {
        ui::WindowDialog *found = nullptr;
        // A dialog may appear only after asynchronous work, so it is polled for up to five
        // seconds. On a timeout the failure is recorded and the result is null, which the callers
        // check.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const auto dialogs = home().findChildren<ui::WindowDialog *>(name);
                found = dialogs.isEmpty() ? nullptr : dialogs.last();
                return found != nullptr;
            },
            5000));
        return found;
    }
    QString dialogText(ui::WindowDialog *shown)
    {
        QStringList texts;
        // Collects the labels whether they are visible or not, so a match proves that the dialog
        // holds the text, not that it is on screen.
        for (QLabel *label : shown->findChildren<QLabel *>())
            if (!label->text().isEmpty())
                texts.append(label->text());
        return texts.join(u'\n');
    }

    // The debounce's pending callback; empty until a choice of days starts it and again after a
    // cancel.
    std::function<void()> m_daysShot;
};

TEST_F(DesktopShellTest, CollapsedHoveredAndPinnedSidebar)
{
    ui::DesktopHome &window = home();
    settle();
    // Text that is not a number converts to 0, so the check below also catches an empty badge.
    const int toSend = row("navOrders")->smallBadge()->text().toInt();
    EXPECT_GT(toSend, 0);
    // Collapsed, the count sits in the small badge and the full one is hidden; hovering later
    // brings out the full one.
    EXPECT_TRUE(row("navOrders")->smallBadge()->isVisibleTo(&window));
    EXPECT_FALSE(row("navOrders")->badge()->isVisibleTo(&window));
    EXPECT_EQ(sidebar().slide(), ui::sidebarCollapsedWidth);
    EXPECT_EQ(row("navOrders")->toolTip(),
              ui::plainToolTipText(QStringLiteral("Παραγγελίες: Τα email και οι σαρώσεις με παραγγελίες.")));
    // The collapsed position is the baseline: hovering must leave the top bar exactly here, and
    // pinning must move it by the difference of the two widths.
    const int insetLeft = window.topBar()->geometry().left();
    testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
        // Changing the language or theme can start new layout work, so the window is settled
        // before each picture.
        settle();
        testsupport::saveScreenshot(window, QStringLiteral("desktop_shell_collapsed_") + suffix);
    });

    hover(true);
    EXPECT_EQ(sidebar().slide(), ui::sidebarOpenWidth);
    EXPECT_TRUE(row("navOrders")->badge()->isVisibleTo(&window));
    EXPECT_EQ(row("navOrders")->toolTip(),
              ui::plainToolTipText(QStringLiteral("Τα email και οι σαρώσεις με παραγγελίες.")));
    EXPECT_EQ(window.topBar()->geometry().left(), insetLeft) << "hovering lies over the content";
    testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
        settle();
        testsupport::saveScreenshot(window, QStringLiteral("desktop_shell_hovered_") + suffix);
    });

    QTest::mouseClick(sidebar().pin(), Qt::LeftButton);
    // The click starts a save, so the pin is awaited in the settings before going on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.settings().sidePinned; }, 5000));
    // With the pointer gone, only the pin can keep the sidebar open.
    hover(false);
    EXPECT_EQ(sidebar().slide(), ui::sidebarOpenWidth);
    EXPECT_EQ(window.topBar()->geometry().left(), insetLeft + ui::sidebarOpenWidth - ui::sidebarCollapsedWidth);
    testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
        settle();
        testsupport::saveScreenshot(window, QStringLiteral("desktop_shell_pinned_") + suffix);
    });

    // The theme item says where it goes and goes there.
    setSettings([](app::Settings &settings) { settings.theme = QStringLiteral("light"); });
    // The theme was set to light just before, so the starting point is known. The item names the
    // theme it leads to, not the one in use.
    EXPECT_EQ(row("navTheme")->text()->text(), QStringLiteral("Σκούρο θέμα"));
    QTest::mouseClick(row("navTheme"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.settings().theme == QStringLiteral("dark"); }, 5000));
    settle();
    EXPECT_EQ(row("navTheme")->text()->text(), QStringLiteral("Ανοιχτό θέμα"));
    // The statistics are reached; the update only once one is found.
    EXPECT_TRUE(row("navStatistics")->isVisibleTo(&window));
    EXPECT_FALSE(row("navUpdate")->isVisibleTo(&window));
}

TEST_F(DesktopShellTest, TheDaysMenuSavesAndRefreshesOnceWithTheLastChoice)
{
    ui::DesktopHome &window = home();
    settle();
    ui::DesktopTopBar &bar = *window.topBar();
    // Emitting the signal stands for two picks from the menu in quick succession.
    emit bar.daysChosen(7);
    emit bar.daysChosen(14);
    settle();
    // The label follows the choice at once while the settings still hold 3, so the two differ
    // until the debounce fires.
    EXPECT_EQ(bar.days()->text(), QStringLiteral("14 ημέρες  ▾"));
    EXPECT_EQ(state.settings().days, 3) << "not saved before the debounce";
    ASSERT_TRUE(m_daysShot);
    // The refresh is recognised by its changed time. The clock stands still unless it is set, so
    // it is moved on a minute; otherwise a refresh could carry the same time as before and the
    // wait would never end well.
    const std::optional<QDateTime> before = state.lastRefresh();
    m_clock.set(m_clock.now().addSecs(60));
    m_daysShot();
    // Waiting for the loading to end as well keeps the checks below from reading a refresh half
    // done.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.lastRefresh() != before && !state.loading(); }, 10000));
    EXPECT_EQ(state.settings().days, 14);
    EXPECT_EQ(m_sound.played, 0) << "the days refresh plays no sound";

    // The search field filters the list.
    bar.search()->setText(QStringLiteral("zzzz-nothing"));
    // Read without a wait: the list must be filtered as soon as the text is set.
    EXPECT_TRUE(window.visible().isEmpty());
}

TEST_F(DesktopShellTest, PasteAndScannerSelectTheNewScan)
{
    ui::DesktopHome &window = home();
    settle();
    // The text starts with an empty line, as copied messages may, and must still be accepted.
    QApplication::clipboard()->setText(QStringLiteral("\nΚάβα Νίκος\n2 κιβ ούζο\n"));
    QTest::mouseClick(row("navNewOrder"), Qt::LeftButton);
    QMenu *menu = home().findChildren<QMenu *>(QStringLiteral("sideMenu")).last();
    QStringList texts;
    // Cuts each text at three spaces and drops the first piece, which leaves the words without
    // what stands before them.
    for (QAction *action : menu->actions())
        texts.append(action->text().section(QStringLiteral("   "), 1));
    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("Από Vistrel…"), QStringLiteral("Ξανά την προηγούμενη…"),
                           QStringLiteral("Από σαρωτή…"), QStringLiteral("Επικόλληση παραγγελίας (Viber, WhatsApp…)"),
                           QStringLiteral("Διαγραφή επιλεγμένης σάρωσης")}));
    entry(menu, QStringLiteral("Επικόλληση παραγγελίας (Viber, WhatsApp…)"))->trigger();
    // The new scan must be selected without a click, and its name ending tells that it came from
    // pasted text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.selected() && window.selected()->id.endsWith(u".msg"); }, 5000));

    // The scanner needs AI reading first.
    menu = openMenu("navNewOrder");
    entry(menu, QStringLiteral("Από σαρωτή…"))->trigger();
    ui::WindowDialog *hint = dialog(QStringLiteral("infoDialog"));
    ASSERT_TRUE(hint);
    // AI reading has not been switched on yet, so the entry must answer with this hint and not
    // start a scan.
    EXPECT_TRUE(dialogText(hint).contains(QStringLiteral("Η ανάγνωση φωτογραφιών και σαρώσεων γίνεται με AI.")));
    ASSERT_TRUE(testsupport::answered(hint, [hint] { hint->answer(ui::dialogYes); }));

    setSettings([](app::Settings &settings) { settings.aiOcr = true; });
    // A blank page is enough: the test looks at which scan gets selected, not at what is read from
    // it.
    QImage page(800, 1100, QImage::Format_RGB32);
    page.fill(Qt::white);
    const QString scanned = m_dir.filePath(QStringLiteral("page.png"));
    ASSERT_TRUE(page.save(scanned, "PNG"));
    // The empty loop leaves the last argument in "out", taken as the target path. The script
    // copies the prepared page there and prints ok, as if a scanner had delivered it.
    FakePowerShell powershell("for out; do :; done\ncp '" + scanned.toUtf8() + "' \"$out\"\necho ok\n");
    // Puts the scan five seconds after the paste, so the two do not share one moment of the
    // standing clock.
    m_clock.set(m_clock.now().addSecs(5));
    menu = openMenu("navNewOrder");
    entry(menu, QStringLiteral("Από σαρωτή…"))->trigger();
    // The selected scan ends in .jpg although the page was written as PNG, so this can be neither
    // the pasted message nor the source file's own name.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.selected() && window.selected()->id.endsWith(u".jpg"); }, 10000));
}

// Every button of the help menu's dialogs, with stand-ins for PowerShell, the
// file explorer and xdg-open first on PATH: none of them ends the program,
// and what this system lacks is said in Greek.
TEST_F(DesktopShellTest, EveryButtonOfTheHelpMenusDialogsKeepsTheProgramRunning)
{
    ui::DesktopHome &window = home();
    settle();
    // Declared before the dialogs are opened, so the recorders are in place for every press below.
    testsupport::FakePrograms programs;
    programs.addRecorder(QStringLiteral("xdg-open"));
    programs.addRecorder(QStringLiteral("explorer"));
    const auto open = [&](const QString &entryText, const QString &dialogName) {
        entry(openMenu("navHelp"), entryText)->trigger();
        // A guarded pointer becomes null when the dialog is deleted, which is how the checks below
        // tell a dialog that stayed from one that went.
        return QPointer<ui::WindowDialog>(dialog(dialogName));
    };
    // Finds the button by its label in the current language. A missing button fails the test but
    // leaves only this helper, so the steps after the call still run.
    const auto press = [&](ui::WindowDialog *shown, const QString &greekLabel) {
        QPushButton *button = nullptr;
        for (QPushButton *candidate : shown->findChildren<QPushButton *>())
            if (candidate->text() == app::i18n::tr(greekLabel))
                button = candidate;
        ASSERT_TRUE(button) << greekLabel.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        // Lets work queued by the click run before the window is checked.
        testsupport::turnEventLoop();
        EXPECT_TRUE(window.isVisible());
    };
    // Waits for the dialog that follows a report, up to 20 seconds where dialog() allows 5. The
    // report form has another object name, so it cannot be mistaken for the answer.
    const auto told = [&] {
        ui::WindowDialog *shown = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const auto dialogs = window.findChildren<ui::WindowDialog *>(QStringLiteral("infoDialog"));
                shown = dialogs.isEmpty() ? nullptr : dialogs.last();
                return shown != nullptr;
            },
            20000));
        return QPointer<ui::WindowDialog>(shown);
    };

    QPointer<ui::WindowDialog> about = open(QStringLiteral("Σχετικά με το Brevanto"), QStringLiteral("infoDialog"));
    ASSERT_TRUE(about);
    EXPECT_TRUE(dialogText(about).contains(QStringLiteral("(έκδοση Windows)")));
    EXPECT_TRUE(dialogText(about).contains(QStringLiteral("✉  ") + app::supportEmail()));
    EXPECT_TRUE(testsupport::answered(about, [&] { press(about, QStringLiteral("OK")); }));

    // Off Windows there is no Quick Assist: pressed twice, the dialog says so and stays.
    QPointer<ui::WindowDialog> remote =
        open(QStringLiteral("Ζητήστε βοήθεια (απομακρυσμένα)…"), QStringLiteral("remoteHelpDialog"));
    ASSERT_TRUE(remote);
    // The second press checks that the first failure neither closed the dialog nor left the button
    // dead.
    press(remote, QStringLiteral("Άνοιγμα Γρήγορης Βοήθειας"));
    press(remote, QStringLiteral("Άνοιγμα Γρήγορης Βοήθειας"));
    ASSERT_TRUE(remote);
    const QLabel *status = remote->findChild<QLabel *>(QStringLiteral("quickAssistStatus"));
    ASSERT_TRUE(status);
    // The label can exist while hidden, so finding it is not enough; its text is compared once it
    // shows.
    EXPECT_TRUE(QTest::qWaitFor([status] { return status->isVisible(); }));
    EXPECT_EQ(status->text(), QStringLiteral("✖ Η απομακρυσμένη βοήθεια δεν είναι διαθέσιμη σε αυτό το σύστημα."));
    testsupport::saveScreenshot(window, QStringLiteral("desktop_remote_help_el_light"));
    // On Windows the explorer starts it, and the dialog stays for its steps.
    platform::overrideOnWindows(true);
    press(remote, QStringLiteral("Άνοιγμα Γρήγορης Βοήθειας"));
    // Put back right after the press, so that the remaining steps run as on the real system again.
    platform::overrideOnWindows(std::nullopt);
    // The address is the only argument, and it comes from the press made under the override: the
    // two earlier ones ended in the status text.
    EXPECT_EQ(programs.awaitRecordedArguments(QStringLiteral("explorer")),
              QStringList{QStringLiteral("ms-quick-assist:")});
    ASSERT_TRUE(remote);
    EXPECT_TRUE(testsupport::answered(remote, [&] { press(remote, QStringLiteral("Κλείσιμο")); }));

    QPointer<ui::WindowDialog> asking = open(QStringLiteral("Αναφορά προβλήματος…"), QStringLiteral("reportDialog"));
    ASSERT_TRUE(asking);
    EXPECT_TRUE(testsupport::answered(asking, [&] { press(asking, QStringLiteral("Άκυρο")); }));
    // Cancelling must leave no report marked as under way, since the form is opened again below.
    EXPECT_FALSE(window.support()->reporting());

    // The report goes to Outlook through PowerShell, the description trimmed into the mail's body.
    {
        FakePowerShell powershell("exit 0\n");
        asking = open(QStringLiteral("Αναφορά προβλήματος…"), QStringLiteral("reportDialog"));
        ASSERT_TRUE(asking);
        asking->findChild<QPlainTextEdit *>(QStringLiteral("reportDescription"))
            ->setPlainText(QStringLiteral(" Κόλλησε. "));
        testsupport::saveScreenshot(window, QStringLiteral("desktop_report_el_light"));
        press(asking, QStringLiteral("Δημιουργία αναφοράς"));
        QPointer<ui::WindowDialog> result = told();
        ASSERT_TRUE(result);
        EXPECT_TRUE(dialogText(result).contains(QStringLiteral("Ετοιμάστηκε email προς τον προμηθευτή")));
        // The description was typed as " Κόλλησε. ". Finding the word directly after a line break
        // shows that the leading space is gone; a trailing one would not be noticed here.
        EXPECT_TRUE(powershell.arguments().join(u'\n').contains(QStringLiteral("\nΚόλλησε.")))
            << powershell.arguments().join(u'|').toStdString();
        EXPECT_TRUE(testsupport::answered(result, [&] { press(result, QStringLiteral("OK")); }));
    }
    // Where Outlook cannot prepare the mail, the report is shown in its folder.
    {
        // A nonzero exit code stands for a mail that could not be prepared, which must lead to the
        // text about the saved file.
        FakePowerShell powershell("exit 1\n");
        asking = open(QStringLiteral("Αναφορά προβλήματος…"), QStringLiteral("reportDialog"));
        ASSERT_TRUE(asking);
        press(asking, QStringLiteral("Δημιουργία αναφοράς"));
        QPointer<ui::WindowDialog> result = told();
        ASSERT_TRUE(result);
        EXPECT_TRUE(dialogText(result).contains(QStringLiteral("Η αναφορά αποθηκεύτηκε στην Επιφάνεια εργασίας")))
            << dialogText(result).toStdString();
        // What is opened is the folder and not the report itself; in this test the folder is the
        // fixture's own directory.
        EXPECT_EQ(programs.awaitRecordedArguments(QStringLiteral("xdg-open")), QStringList{m_dir.path()});
        EXPECT_TRUE(testsupport::answered(result, [&] { press(result, QStringLiteral("OK")); }));
    }
    EXPECT_TRUE(window.isVisible());
}

// The help menu's dialogs in the program's first window and in the smallest one
// its work area takes without scrolling (a list of 300 and an order of 640
// beside the folded sidebar): no text cut and no field out of its card, in
// either language.
TEST_F(DesktopShellTest, TheHelpMenusDialogsFitTheirTextsInTheFirstAndTheSmallestWindow)
{
    ui::DesktopHome &window = home();
    // Kept as Greek source texts and translated at each use, because the menu's language changes
    // between the rounds.
    const std::pair<const char *, const char *> dialogs[] = {
        {"Σχετικά με το Brevanto", "infoDialog"},
        {"Ζητήστε βοήθεια (απομακρυσμένα)…", "remoteHelpDialog"},
        {"Αναφορά προβλήματος…", "reportDialog"},
    };
    for (const QSize &size : {QSize(1440, 900), QSize(1016, 640)}) {
        window.resize(size);
        testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
            settle();
            for (const auto &[entryText, name] : dialogs) {
                entry(openMenu("navHelp"), app::i18n::tr(QString::fromUtf8(entryText)))->trigger();
                const QPointer<ui::WindowDialog> shown(dialog(QString::fromLatin1(name)));
                // A failure here leaves only the callback for this language and theme; the other
                // rounds still run.
                ASSERT_TRUE(shown);
                // Each combination gets a picture of its own, for example
                // desktop_dialog_infoDialog_1440x900_ followed by the suffix.
                const QString shot = QStringLiteral("desktop_dialog_%1_%2x%3_%4")
                                         .arg(QString::fromLatin1(name))
                                         .arg(size.width())
                                         .arg(size.height())
                                         .arg(suffix);
                testsupport::expectShownWhole(window, *shown, shot);
                shown->answer(std::nullopt);
                // The dialog must be gone before the next round, or the lookup by name could find
                // the old one and measure that.
                EXPECT_TRUE(QTest::qWaitFor([&shown] { return !shown; }));
            }
        });
    }
}

TEST_F(DesktopShellTest, TheAssistantLauncherRaisesTheOpenAssistantAndBackClosesIt)
{
    // The assistant is switched on in the settings before its row is clicked.
    setSettings([](app::Settings &settings) { settings.aiAssistant = true; });
    ui::DesktopHome &window = home();
    settle();
    QTest::mouseClick(row("navAssistant"), Qt::LeftButton);
    QPointer<QWidget> panel = window.support()->assistantPanel();
    ASSERT_TRUE(panel);
    // QRect::right() is left plus width minus one, so this asks for a gap of 24 pixels: in a
    // window 1440 wide the panel's last column is 1415.
    EXPECT_EQ(panel->geometry().right(), window.width() - 24 - 1);
    QTest::mouseClick(row("navAssistant"), Qt::LeftButton);
    // The second click must bring back the same panel; the count below rules out another one
    // created beside it.
    EXPECT_EQ(window.support()->assistantPanel(), panel);
    EXPECT_EQ(window.findChildren<QWidget *>(QStringLiteral("assistantPanel")).size(), 1);

    auto *back = panel->findChild<QPushButton *>(QStringLiteral("assistantBack"));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isVisible());
    QTest::mouseClick(back, Qt::LeftButton);
    // The deletion comes later than the click, so the guarded pointer is awaited. Afterwards the
    // support object must not hand out the old panel either.
    EXPECT_TRUE(QTest::qWaitFor([&panel] { return !panel; }, 1000));
    EXPECT_FALSE(window.support()->assistantPanel());
}

// The assistant's panel against the right-hand edge of the program's first
// window and of the smallest one: no text cut, in either language.
TEST_F(DesktopShellTest, TheAssistantPanelFitsItsTextsInTheFirstAndTheSmallestWindow)
{
    setSettings([](app::Settings &settings) { settings.aiAssistant = true; });
    ui::DesktopHome &window = home();
    for (const QSize &size : {QSize(1440, 900), QSize(1016, 640)}) {
        window.resize(size);
        testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
            settle();
            QTest::mouseClick(row("navAssistant"), Qt::LeftButton);
            const QPointer<QWidget> panel = window.support()->assistantPanel();
            ASSERT_TRUE(panel);
            // A turn of the event loop lets the new panel take its layout before its texts are
            // measured.
            testsupport::turnEventLoop();
            const QString shot =
                QStringLiteral("desktop_assistant_%1x%2_%3").arg(size.width()).arg(size.height()).arg(suffix);
            testsupport::expectShownWhole(window, *panel, shot);
            QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("assistantClose")), Qt::LeftButton);
            // The launcher reuses a panel that is still open, so without this wait the next round
            // could measure one built for the previous language, theme or size.
            EXPECT_TRUE(QTest::qWaitFor([&panel] { return !panel; }));
        });
    }
}

}  // namespace
