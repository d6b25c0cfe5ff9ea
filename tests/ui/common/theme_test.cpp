#include "ui/common/theme_p.h"

#include <QApplication>
#include <QColor>
#include <QFontMetrics>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using ui::Brightness;

namespace {

// WCAG 2 contrast ratio of two opaque colours.
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &colour) {
        const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

}  // namespace

TEST(Theme, BrightnessFollowsTheSettingThenTheDesktopThenTheSystem)
{
    struct Case {
        const char *setting;
        bool isDesktop;
        Brightness system;
        Brightness expected;
    };
    const Case cases[] = {
        {"dark", true, Brightness::light, Brightness::dark},
        {"dark", false, Brightness::light, Brightness::dark},
        {"light", false, Brightness::dark, Brightness::light},
        {"light", true, Brightness::dark, Brightness::light},
        // The desktop stays light unless asked for dark, whatever the system.
        {"", true, Brightness::dark, Brightness::light},
        // Phones and tablets follow the system.
        {"", false, Brightness::dark, Brightness::dark},
        {"", false, Brightness::light, Brightness::light},
        {"Dark", false, Brightness::light, Brightness::light},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ui::themeBrightness(QString::fromLatin1(c.setting), c.isDesktop, c.system), c.expected)
            << "setting '" << c.setting << "', desktop " << c.isDesktop;
}

TEST(Theme, APaletteIsDarkWhenItsWindowIs)
{
    const std::pair<QRgb, Brightness> cases[] = {
        {0xFFFFFFFF, Brightness::light}, {0xFFEFEFEF, Brightness::light}, {0xFF808080, Brightness::light},
        {0xFF7F7F7F, Brightness::dark},  {0xFF2D2D2D, Brightness::dark},  {0xFF000000, Brightness::dark},
    };
    for (const auto &[window, expected] : cases) {
        QPalette palette;
        palette.setColor(QPalette::Window, QColor::fromRgba(window));
        EXPECT_EQ(ui::brightnessOf(palette), expected) << QColor::fromRgba(window).name().toStdString();
    }
}

TEST(Theme, BothPalettesHaveTheirBrightnessAndReadableText)
{
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        SCOPED_TRACE(brightness == Brightness::light ? "light" : "dark");
        const QPalette palette = ui::appTheme(brightness, false).palette;
        EXPECT_EQ(ui::brightnessOf(palette), brightness);
        EXPECT_GE(contrast(palette.color(QPalette::WindowText), palette.color(QPalette::Window)), 4.5);
        EXPECT_GE(contrast(palette.color(QPalette::Text), palette.color(QPalette::Base)), 4.5);
        EXPECT_GE(contrast(palette.color(QPalette::HighlightedText), palette.color(QPalette::Highlight)), 4.5);
        EXPECT_GE(contrast(palette.color(QPalette::ToolTipText), palette.color(QPalette::ToolTipBase)), 4.5);
        const ui::ColorScheme &colors = ui::colorScheme(brightness);
        // Secondary lines in the outline colour stay legible on the surface.
        EXPECT_GE(contrast(QColor::fromRgba(colors.outline), QColor::fromRgba(colors.surface)), 3.0);
    }
}

TEST(Theme, DenseInputFieldsAreLower)
{
    const auto fieldHeight = [](bool dense) {
        ui::applyTheme(ui::appTheme(Brightness::light, dense));
        QLineEdit field;
        field.ensurePolished();
        return field.sizeHint().height();
    };
    const int dense = fieldHeight(true);
    const int regular = fieldHeight(false);
    EXPECT_LT(dense, regular);
    // 14 pixels of space above and below the text of a regular field.
    EXPECT_GE(regular, 2 * 14 + QFontMetrics(QApplication::font()).height());
}
