/*
 * Checks the splash screen's wording, image scaling, title format and background colour. The text
 * cases call the free function behind the wording, while the others fill a real splash through
 * setContent and then look up its labels by object name, so renaming those labels breaks the
 * tests. Language and theme are set through free functions rather than on the splash, so they come
 * before the texts are asked for or the screen is built.
 */
#include "ui/splash_screen.h"
#include "ui/splash_screen_p.h"

#include "tests/support/qt_printers.h"
#include "tests/support/screenshot.h"
#include "tests/ui/screen_fixture.h"
#include "ui/common/theme.h"

#include <QImage>
#include <QLabel>

namespace {

class SplashScreenTest : public testsupport::UiTest {};

using testsupport::pngOf;

// Gives the image size in logical pixels, so a high-density display does not change the expected
// numbers. A missing or hidden label gives an invalid QSize, which equals none of the expected
// sizes. isVisibleTo works although the splash itself is never shown here.
QSize shownImageSize(const ui::SplashScreen &splash)
{
    const auto *image = splash.findChild<QLabel *>(QStringLiteral("splashImage"));
    return image && image->isVisibleTo(&splash) ? image->pixmap().deviceIndependentSize().toSize() : QSize();
}

}  // namespace

TEST_F(SplashScreenTest, TextsNameTheCompanyOrTheProduct)
{
    const QString company = QStringLiteral("Κάβα Παράδειγμα Α.Ε.");
    struct Case {
        const char16_t *language;
        QString companyName;
        QString title;
        QString subtitle;
    };
    const Case cases[] = {
        {u"el", QString(), QStringLiteral("Brevanto"), QStringLiteral("Φόρτωση παραγγελιών…")},
        {u"el", company, company, QStringLiteral("Brevanto · Φόρτωση παραγγελιών…")},
        {u"en", QString(), QStringLiteral("Brevanto"), QStringLiteral("Loading orders…")},
        {u"en", company, company, QStringLiteral("Brevanto · Loading orders…")},
    };
    for (const Case &c : cases) {
        app::i18n::use(c.language);
        const ui::SplashTexts texts = ui::splashTexts(c.companyName);
        EXPECT_EQ(texts.title, c.title);
        EXPECT_EQ(texts.subtitle, c.subtitle);
    }
}

TEST_F(SplashScreenTest, TheLogoFitsItsBoxElseTheProductImageIs110High)
{
    struct Case {
        std::optional<QByteArray> logo;
        QSize shown;
    };
    // The logo keeps its proportions inside 260 by 160: 520x80 is halved to 260x40, 100x400
    // shrinks by 0.4 to 40x160, and 26x16 grows tenfold.
    const Case cases[] = {
        {pngOf({520, 80}), {260, 40}},
        {pngOf({100, 400}), {40, 160}},
        {pngOf({26, 16}), {260, 160}},
        // The product image is square.
        {std::nullopt, {110, 110}},
        {QByteArray("not an image"), {110, 110}},
    };
    // One splash serves all cases, so the last two also show that an earlier logo is replaced.
    ui::SplashScreen splash;
    for (const Case &c : cases) {
        splash.setContent(c.logo, QString());
        EXPECT_EQ(shownImageSize(splash), c.shown) << (c.logo ? c.logo->size() : -1);
    }
}

TEST_F(SplashScreenTest, ACompanyNameIsShownAsWritten)
{
    ui::SplashScreen splash;
    splash.setContent(std::nullopt, QStringLiteral("<b>Κάβα</b> & Σία"));
    const auto *title = splash.findChild<QLabel *>(QStringLiteral("splashTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->text(), QStringLiteral("<b>Κάβα</b> & Σία"));
}

TEST_F(SplashScreenTest, Screenshots)
{
    const std::pair<ui::Brightness, QString> themes[] = {
        {ui::Brightness::light, QStringLiteral("splash")},
        {ui::Brightness::dark, QStringLiteral("splash_dark")},
    };
    for (const auto &[brightness, name] : themes) {
        ui::applyTheme(ui::appTheme(brightness, true));
        ui::SplashScreen splash;
        splash.setContent(std::nullopt, QStringLiteral("Κάβα Παράδειγμα Α.Ε."));
        const QString path = testsupport::saveScreenshot(splash, name, QSize(1000, 640));
        ASSERT_FALSE(path.isEmpty());
        const QImage shot(path);
        ASSERT_FALSE(shot.isNull());
        // The splash lies on the surface colour, edge to edge.
        const QRgb surface = ui::colorScheme(brightness).surface;
        EXPECT_EQ(shot.pixel(4, 4), surface) << name.toStdString();
        EXPECT_EQ(shot.pixel(shot.width() - 4, shot.height() - 4), surface) << name.toStdString();
    }
    ui::applyTheme(ui::appTheme(ui::Brightness::light, true));
}
