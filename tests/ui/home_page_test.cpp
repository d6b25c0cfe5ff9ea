/*
 * Drives the home page over a real application state and checks what it shows: the splash first,
 * then the layout for the device and width, with a read-only notice above and shared items taken
 * in as scans. A test changes the state, calls notify() so that the page hears of it, and then
 * reads labels by their object names. Some tests build the page before the state is started,
 * because they check that an existing page updates in place. The language is shared by the whole
 * process and is switched without notify().
 */
#include "ui/home_page.h"

#include "app/app_state.h"
#include "tests/support/qt_printers.h"
#include "tests/support/read_only_folder.h"
#include "tests/support/screenshot.h"
#include "tests/ui/screen_fixture.h"
#include "ui/common/snack_host.h"
#include "ui/common/theme.h"
#include "ui/desktop/desktop_home.h"
#include "ui/splash_screen.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using ui::HomeView;

namespace {

class HomePageTest : public testsupport::StateScreenTest {
protected:
    // Lets the page hear of the changes made to the state.
    void notify()
    {
        // The wait counts only signals that arrive after it begins, so this relies on the state
        // announcing changes from the event loop. A failed assertion leaves only this helper, and
        // the calling test goes on.
        QSignalSpy heard(&state, &app::AppState::changed);
        state.notify();
        ASSERT_TRUE(heard.wait(1000));
    }

    static QString text(const ui::HomePage &page, const char *label)
    {
        const auto *found = page.findChild<QLabel *>(QLatin1String(label));
        // A missing label gives an empty text, so the comparison fails instead of the test
        // crashing.
        return found ? found->text() : QString();
    }
};

}  // namespace

TEST_F(HomePageTest, TheSplashFollowsTheStateAndTheLanguageWithoutBeingMadeAgain)
{
    ui::HomePage page(state);
    EXPECT_EQ(page.view(), HomeView::splash);
    // Kept to compare with the splash found after the state has started: the same pointer means
    // that it was updated and not rebuilt.
    const auto *splash = page.findChild<ui::SplashScreen *>();
    EXPECT_EQ(text(page, "splashTitle"), QStringLiteral("Brevanto"));
    EXPECT_EQ(text(page, "splashSubtitle"), QStringLiteral("Φόρτωση παραγγελιών…"));

    start({{"companyName", "Κάβα Παράδειγμα"}}, testsupport::pngOf({520, 80}));
    notify();
    EXPECT_EQ(page.findChild<ui::SplashScreen *>(), splash);
    EXPECT_EQ(text(page, "splashTitle"), QStringLiteral("Κάβα Παράδειγμα"));
    EXPECT_EQ(text(page, "splashSubtitle"), QStringLiteral("Brevanto · Φόρτωση παραγγελιών…"));
    const auto *image = page.findChild<QLabel *>(QStringLiteral("splashImage"));
    ASSERT_NE(image, nullptr);
    // The image of 520 by 80 is shown at half size with its proportions kept.
    EXPECT_EQ(image->pixmap().deviceIndependentSize().toSize(), QSize(260, 40));

    app::i18n::use(u"en");
    EXPECT_EQ(text(page, "splashSubtitle"), QStringLiteral("Brevanto · Loading orders…"));
}

TEST_F(HomePageTest, AfterTheSplashTheLayoutFollowsTheDeviceAndTheWidth)
{
    // Started before the page is made, so the measured time cannot be shorter than the time the
    // splash was up.
    QElapsedTimer clock;
    clock.start();
    ui::HomePage page(state);
    page.setAttribute(Qt::WA_DontShowOnScreen);
    // One pixel below the width at which a mobile device changes from phone to tablet. The desktop
    // view comes up all the same, so the width does not matter there.
    page.resize(899, 700);
    page.show();
    const auto *splash = page.findChild<ui::SplashScreen *>();
    EXPECT_TRUE(splash->isVisible());

    ASSERT_TRUE(QTest::qWaitFor([&] { return page.view() != HomeView::splash; }, 3000));
    EXPECT_GE(clock.elapsed(), ui::splashDuration.count());
    EXPECT_EQ(page.view(), HomeView::desktop);
    EXPECT_FALSE(splash->isVisible());

    // Start-up finds a phone or tablet.
    qputenv("BREVANTO_MOBILE", "1");
    start({});
    qunsetenv("BREVANTO_MOBILE");
    notify();
    EXPECT_EQ(page.view(), HomeView::phone);
    page.resize(900, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(page.view(), HomeView::tablet);
    page.resize(600, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(page.view(), HomeView::phone);
}

TEST_F(HomePageTest, ReadOnlyDataIsSaidAboveEveryView)
{
    ui::HomePage page(state);
    const auto *notice = page.findChild<QLabel *>(QStringLiteral("readOnlyNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isHidden());

    // The data has to be written before the folder is locked.
    seed({{"companyName", "Κάβα Παράδειγμα"}});
    const testsupport::ReadOnlyFolder locked(m_dir.path());
    // Some users, such as root, can write despite the permissions, and then the read-only state
    // cannot be brought about.
    if (!locked.holds())
        GTEST_SKIP() << "this file system cannot make a folder read-only for this user";
    testsupport::runTask(state.init());
    notify();
    EXPECT_FALSE(notice->isHidden());
    EXPECT_EQ(notice->text(), app::DocumentStore::readOnlyMessage());
    EXPECT_EQ(text(page, "splashTitle"), QStringLiteral("Κάβα Παράδειγμα"));
    ui::applyTheme(ui::appTheme(ui::Brightness::light, true));
    EXPECT_FALSE(testsupport::saveScreenshot(page, QStringLiteral("home_read_only"), QSize(1000, 640)).isEmpty());

    app::i18n::use(u"en");
    EXPECT_EQ(notice->text(), QStringLiteral("The data was opened read-only; changes cannot be saved."));
}

TEST_F(HomePageTest, SharedItemsBecomeScansAndTheFirstOneOpensOnTheDesktop)
{
    start({});
    ui::HomePage page(state);
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.resize(1440, 900);
    page.show();
    // There is no desktop until the splash has ended, and the shared items below need one to open
    // in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.desktop() != nullptr; }, 3000));

    // A video is passed over silently: no scan, no selection and no message.
    testsupport::runTask(
        page.received({{QStringLiteral("video"), QStringLiteral("/nowhere/clip.mp4"), QStringLiteral("video/mp4")}}));
    EXPECT_TRUE(state.scans().isEmpty());
    EXPECT_FALSE(page.desktop()->selected());
    EXPECT_TRUE(ui::shownSnack(&page).isEmpty());

    testsupport::runTask(page.received({{QStringLiteral("text"), QStringLiteral("ουζο 2"), QString()},
                                        {QStringLiteral("text"), QStringLiteral("τσιπουρο 3"), QString()}}));
    EXPECT_EQ(state.scans().size(), 2);
    // Has to hold before the next line reads the id through the selection.
    ASSERT_TRUE(page.desktop()->selected());
    EXPECT_TRUE(app::AppState::isScan(page.desktop()->selected()->id));
}
