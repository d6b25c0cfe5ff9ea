#include "ui/root_screen.h"

#include "app/app_state.h"
#include "tests/support/qt_printers.h"
#include "tests/support/secret_stores.h"
#include "tests/ui/screen_fixture.h"
#include "ui/home_page.h"
#include "ui/theme_p.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QSignalSpy>

#include <memory>

namespace {

class RootScreenTest : public testsupport::UiTest {
protected:
    void TearDown() override
    {
        QLocale::setDefault(QLocale::system());
        UiTest::TearDown();
    }

    app::AppState state{std::make_unique<testsupport::MemorySecretStore>()};
};

}  // namespace

TEST_F(RootScreenTest, EveryNotificationAppliesTheLanguageThemeAndLocaleOfTheSettings)
{
    state.isDesktop = true;
    ui::Brevanto root(state);
    EXPECT_NE(root.findChild<ui::HomePage *>(), nullptr);
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Brevanto"));
    EXPECT_EQ(app::i18n::language(), QStringLiteral("el"));
    EXPECT_EQ(ui::brightnessOf(QApplication::palette()), ui::Brightness::light);
    EXPECT_EQ(QLocale().language(), QLocale::Greek);

    state.settings.language = QStringLiteral("en");
    state.settings.theme = QStringLiteral("dark");
    QSignalSpy heard(&state, &app::AppState::changed);
    state.notify();
    ASSERT_TRUE(heard.wait(1000));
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
