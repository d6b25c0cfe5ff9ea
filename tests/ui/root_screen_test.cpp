#include "ui/root_screen.h"

#include "app/app_state.h"
#include "tests/support/qt_printers.h"
#include "tests/ui/screen_fixture.h"
#include "ui/common/theme_p.h"
#include "ui/home_page.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QSignalSpy>

namespace {

class RootScreenTest : public testsupport::StateScreenTest {
protected:
    void TearDown() override
    {
        QLocale::setDefault(QLocale::system());
        StateScreenTest::TearDown();
    }
};

}  // namespace

TEST_F(RootScreenTest, EveryNotificationAppliesTheLanguageThemeAndLocaleOfTheSettings)
{
    ui::Brevanto root(state);
    EXPECT_NE(root.findChild<ui::HomePage *>(), nullptr);
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Brevanto"));
    EXPECT_EQ(app::i18n::language(), QStringLiteral("el"));
    EXPECT_EQ(ui::brightnessOf(QApplication::palette()), ui::Brightness::light);
    EXPECT_EQ(QLocale().language(), QLocale::Greek);

    QSignalSpy heard(&state, &app::AppState::changed);
    start({{"language", "en"}, {"theme", "dark"}});
    ASSERT_TRUE(!heard.isEmpty() || heard.wait(1000));
    EXPECT_EQ(app::i18n::language(), QStringLiteral("en"));
    EXPECT_EQ(ui::brightnessOf(QApplication::palette()), ui::Brightness::dark);
    EXPECT_EQ(QLocale().language(), QLocale::English);
    const auto *subtitle = root.findChild<QLabel *>(QStringLiteral("splashSubtitle"));
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->text(), QStringLiteral("Loading orders…"));

    // A language set elsewhere gives way to the settings' at once.
    app::i18n::use(u"el");
    EXPECT_EQ(app::i18n::language(), QStringLiteral("en"));
}
