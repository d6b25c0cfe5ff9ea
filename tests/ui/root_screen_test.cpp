/*
 * Checks that the root screen carries the settings' language, theme and locale to the whole
 * application, and that the texts Qt draws itself follow that language. The first test builds the
 * screen over a state not yet started, then starts the state and reads the process-wide values
 * back after its notice. The second gathers Qt's own texts from a window into one comparable
 * record and switches the language back and forth through saved settings.
 */
#include "ui/root_screen.h"

#include "app/app_state.h"
#include "tests/support/qt_printers.h"
#include "tests/ui/screen_fixture.h"
#include "ui/common/theme_p.h"
#include "ui/home_page.h"
#include "ui/order/order_dialogs.h"
#include "ui/order/order_page_rules.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>

#include <memory>

namespace {

using RootScreenTest = testsupport::StateScreenTest;

// What Qt draws of its own in a window: the calendar's month and its first
// weekday, a field's context menu, the file dialog's labels and buttons.
struct ToolkitTexts {
    QString month;
    QString firstWeekday;
    QString undo;
    QString lookIn;
    QString cancel;
    bool operator==(const ToolkitTexts &) const = default;
    // GoogleTest finds this by the argument's type and prints a failed comparison as the five
    // texts instead of raw bytes.
    friend void PrintTo(const ToolkitTexts &texts, std::ostream *out)
    {
        *out << QStringList{texts.month, texts.firstWeekday, texts.undo, texts.lookIn, texts.cancel}
                    .join(u" | ")
                    .toStdString();
    }
};

// The window must already hold a calendar and a line edit, because the pointers found are used
// directly.
ToolkitTexts toolkitTexts(QWidget &window)
{
    ToolkitTexts texts;
    const auto *calendar = window.findChild<QCalendarWidget *>();
    texts.month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"))->text();
    const QAbstractItemModel *days = calendar->findChild<QTableView *>()->model();
    // The first cell of the calendar's grid is its first weekday heading, so this covers the
    // locale's week start as well as its language: "Δευ" is a Monday, "Sun" a Sunday.
    texts.firstWeekday = days->data(days->index(0, 0)).toString();
    const std::unique_ptr<QMenu> menu(window.findChild<QLineEdit *>()->createStandardContextMenu());
    // The menu text carries the shortcut after a tab, so only the part before it is compared.
    texts.undo = menu->actions().value(0)->text().section(u'\t', 0, 0);
    // The file dialogs' plug-in makes its dialogs so.
    const std::unique_ptr<QFileDialog> files(new QFileDialog(&window, QStringLiteral("Brevanto")));
    files->setAttribute(Qt::WA_DontShowOnScreen);
    // open() returns at once, where exec() would block until somebody answered.
    files->open();
    texts.lookIn = files->labelText(QFileDialog::LookIn);
    texts.cancel = files->labelText(QFileDialog::Reject);
    return texts;
}

}  // namespace

TEST_F(RootScreenTest, EveryNotificationAppliesTheLanguageThemeAndLocaleOfTheSettings)
{
    ui::Brevanto root(state);
    EXPECT_NE(root.findChild<ui::HomePage *>(), nullptr);
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Brevanto"));
    EXPECT_EQ(app::i18n::language(), QStringLiteral("el"));
    EXPECT_EQ(ui::brightnessOf(QApplication::palette()), ui::Brightness::light);
    EXPECT_EQ(QLocale().language(), QLocale::Greek);

    // Listening begins before the start, so a notice sent while start() is still running is
    // counted too.
    QSignalSpy heard(&state, &app::AppState::changed);
    start({{"language", "en"}, {"theme", "dark"}});
    // The notice may have come already; waiting without looking first would then wait for a second
    // one.
    ASSERT_TRUE(!heard.isEmpty() || heard.wait(1000));
    EXPECT_EQ(app::i18n::language(), QStringLiteral("en"));
    EXPECT_EQ(ui::brightnessOf(QApplication::palette()), ui::Brightness::dark);
    EXPECT_EQ(QLocale().language(), QLocale::English);
    const auto *subtitle = root.findChild<QLabel *>(QStringLiteral("splashSubtitle"));
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->text(), QStringLiteral("Loading orders…"));

    // A language set elsewhere gives way to the settings' at once.
    app::i18n::use(u"el");
    // No turn of the event loop lies between the two calls, so English must be back by the time
    // language() answers.
    EXPECT_EQ(app::i18n::language(), QStringLiteral("en"));
}

// The program's window is made before the application starts, in the system's
// locale; Qt's own texts in it follow the display language all the same, and
// follow a switch while they are shown.
TEST_F(RootScreenTest, QtsOwnTextsSpeakTheDisplayLanguageWhateverTheSystemLocale)
{
    const ToolkitTexts greek{QStringLiteral("Μάρτιος"), QStringLiteral("Δευ"), QStringLiteral("&Αναίρεση"),
                             QStringLiteral("Αναζήτηση σε:"), QStringLiteral("Άκυρο")};
    const ToolkitTexts english{QStringLiteral("March"), QStringLiteral("Sun"), QStringLiteral("&Undo"),
                               QStringLiteral("Look in:"), QStringLiteral("Cancel")};
    start({{"language", "el"}});
    // The switch goes through saved settings, and settle() waits for the state's notice, so the
    // screen has heard of it before the texts are read.
    const auto useLanguage = [this](const char *language) {
        app::Settings settings = state.settings();
        settings.language = QString::fromLatin1(language);
        testsupport::runTask(state.saveSettings(settings));
        testsupport::settle(state);
    };
    // Under the C locale the Greek texts cannot come from the system, and under the Greek one the
    // English texts cannot.
    for (const QLocale &system : {QLocale::c(), QLocale(QLocale::Greek, QLocale::Greece)}) {
        SCOPED_TRACE(system.name().toStdString());
        QLocale::setDefault(system);
        QWidget window;
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.resize(1000, 700);
        window.show();
        auto *root = new ui::Brevanto(state, &window);
        QDate picked;
        QString taxNumber;
        // Both dialogs are opened once for each system locale and not reopened after a switch, so
        // their texts have to change while they are up.
        ui::deliveryDialog(root, ui::deliveryPicker(QDate(2026, 3, 10), QDate(2026, 3, 12)), &picked)->open();
        ui::taxNumberDialog(root, QStringLiteral("Kava Example S.A."), &taxNumber)->open();
        EXPECT_EQ(toolkitTexts(window), greek);
        useLanguage("en");
        EXPECT_EQ(toolkitTexts(window), english);
        useLanguage("el");
        EXPECT_EQ(toolkitTexts(window), greek);
    }
}
