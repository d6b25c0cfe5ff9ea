/*
 * Checks which brightness the theme picks and whether the colours and sizes that follow from it
 * can be read and used. The first tests compare plain values: a brightness is worked out, its
 * palette and roles are fetched, and contrast() measures pairs of them. The later ones put a theme
 * on the whole application with ui::applyTheme and then measure or picture widgets built under it.
 * That theme outlives the widgets, so the last test puts the light, dense one back.
 */
#include "ui/common/meaning_colors.h"
#include "ui/common/theme_p.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QStyleOptionComboBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

using ui::Brightness;

namespace {

// WCAG 2 contrast ratio of two opaque colours.
double contrast(const QColor &a, const QColor &b)
{
    // Undoes the gamma curve of each channel before weighing it. The weights add up to 1, so black
    // gives 0 and white gives 1.
    const auto luminance = [](const QColor &colour) {
        const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    const double x = luminance(a), y = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. White and
    // black give 1.05 / 0.05 = 21, equal colours give 1.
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
    // The last row has a capital letter: "Dark" on a light phone must stay light, so the setting
    // is matched by case and an unknown word falls through to the system like an empty one.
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
    // The border lies in the middle of the grey scale: 0x80 (128) still counts as light, 0x7F
    // (127) is already dark.
    const std::pair<QRgb, Brightness> cases[] = {
        {0xFFFFFFFF, Brightness::light}, {0xFFEFEFEF, Brightness::light}, {0xFF808080, Brightness::light},
        {0xFF7F7F7F, Brightness::dark},  {0xFF2D2D2D, Brightness::dark},  {0xFF000000, Brightness::dark},
    };
    for (const auto &[window, expected] : cases) {
        QPalette palette;
        // Set without a colour group, the colour goes to all groups, so it does not matter which
        // one brightnessOf reads.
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
        // 4.5 is the WCAG AA minimum for normal text, and the 3.0 further down is the one for
        // large text.
        EXPECT_GE(contrast(palette.color(QPalette::WindowText), palette.color(QPalette::Window)), 4.5);
        EXPECT_GE(contrast(palette.color(QPalette::Text), palette.color(QPalette::Base)), 4.5);
        EXPECT_GE(contrast(palette.color(QPalette::HighlightedText), palette.color(QPalette::Highlight)), 4.5);
        EXPECT_GE(contrast(palette.color(QPalette::ToolTipText), palette.color(QPalette::ToolTipBase)), 4.5);
        const ui::ColorScheme &colors = ui::colorScheme(brightness);
        // Secondary lines in the outline colour stay legible on the surface.
        EXPECT_GE(contrast(QColor::fromRgba(colors.outline), QColor::fromRgba(colors.surface)), 3.0);
    }
}

// A status told in words or an icon, on a card or on the page, reads in either theme.
TEST(Theme, EveryMeaningsWordsAreLegibleOnCardsAndThePage)
{
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        SCOPED_TRACE(brightness == Brightness::light ? "light" : "dark");
        const ui::AppColors &roles = ui::appColors(brightness);
        // The kinds are listed by hand, so a new one is checked only after it is added here.
        for (const ui::PillKind kind :
             {ui::PillKind::ok, ui::PillKind::warn, ui::PillKind::blue, ui::PillKind::grey, ui::PillKind::red}) {
            SCOPED_TRACE(int(kind));
            const QColor text = ui::statusColors(kind, brightness).text;
            EXPECT_GE(contrast(text, roles.card), 4.5);
            EXPECT_GE(contrast(text, roles.page), 4.5);
        }
    }
}

TEST(Theme, DenseInputFieldsAreLower)
{
    // The theme has to be applied before the field is made and polished, since the size hint
    // depends on the style and font the field then has.
    const auto fieldHeight = [](bool dense) {
        ui::applyTheme(ui::appTheme(Brightness::light, dense));
        QLineEdit field;
        field.ensurePolished();
        return field.sizeHint().height();
    };
    const int dense = fieldHeight(true);
    // Measured last on purpose: the regular theme is still applied when QApplication::font() is
    // read below. With a font 20 pixels high the field must reach 2 * 14 + 20 = 48.
    const int regular = fieldHeight(false);
    EXPECT_LT(dense, regular);
    // 14 pixels of space above and below the text of a regular field.
    EXPECT_GE(regular, 2 * 14 + QFontMetrics(QApplication::font()).height());
}

// The drop-down of a combo box shows the arrow in the theme's colour and
// nothing else of its own: no bevelled button around it, in either theme and
// density, and the list still opens.
TEST(Theme, ADropDownShowsItsArrowOnTheFieldWithNoButtonDrawn)
{
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        for (const bool dense : {true, false}) {
            SCOPED_TRACE((brightness == Brightness::light ? "light, dense " : "dark, dense ") + std::to_string(dense));
            const ui::AppTheme theme = ui::appTheme(brightness, dense);
            ui::applyTheme(theme);
            QComboBox combo;
            combo.addItems({QStringLiteral("Πρώτο"), QStringLiteral("Δεύτερο")});
            combo.ensurePolished();
            combo.resize(220, combo.sizeHint().height());
            const QImage shown = combo.grab().toImage();
            // Filled by hand because the combo box's own initStyleOption is protected. The style
            // needs the widget's rectangle from it to place the arrow.
            QStyleOptionComboBox option;
            option.initFrom(&combo);
            option.subControls = QStyle::SC_All;
            const QRect dropDown =
                combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &combo);
            ASSERT_FALSE(dropDown.isEmpty());

            const QColor field = theme.palette.color(QPalette::Base);
            const QColor arrow = QColor::fromRgba(ui::colorScheme(brightness).onSurfaceVariant);
            // Each colour channel of a blend lies the same share of the way from the field to the arrow.
            const auto blendOfFieldAndArrow = [&](const QColor &pixel) {
                const int toArrow[] = {arrow.red() - field.red(), arrow.green() - field.green(),
                                       arrow.blue() - field.blue()};
                const int toPixel[] = {pixel.red() - field.red(), pixel.green() - field.green(),
                                       pixel.blue() - field.blue()};
                // The three channels together give the share: 0 is the plain field, 1 the plain
                // arrow. With a field of 250 and an arrow of 50 in each channel, a grey of 150
                // gives -300 / -600 = 0.5 and fits. A pixel of 250, 50, 50 gives 0.67, which asks
                // for -133 in red where there is 0, so it is refused.
                const double share =
                    double(toPixel[0] + toPixel[1] + toPixel[2]) / (toArrow[0] + toArrow[1] + toArrow[2]);
                if (share < -0.02 || share > 1.02)
                    return false;
                for (int channel = 0; channel < 3; ++channel)
                    if (std::abs(toPixel[channel] - share * toArrow[channel]) > 4)
                        return false;
                return true;
            };
            // The field's rounded border reaches into the drop-down at its corners.
            const int corner = 10;
            // Two squares at the right end, where the drop-down stands in a left-to-right layout:
            // at a width of 220, x from 210 on, in the first and last 10 rows.
            const auto inBorderCorner = [&](int x, int y) {
                return x >= combo.width() - corner && (y < corner || y >= combo.height() - corner);
            };
            int arrowPixels = 0;
            QStringList stray;
            // QRect's bottom() and right() are the last pixels inside it, hence <= in both loops.
            for (int y = dropDown.top(); y <= dropDown.bottom(); ++y)
                for (int x = dropDown.left(); x <= dropDown.right(); ++x) {
                    const QColor pixel = shown.pixelColor(x, y);
                    if (pixel == arrow)
                        ++arrowPixels;
                    else if (!inBorderCorner(x, y) && !blendOfFieldAndArrow(pixel))
                        stray << QStringLiteral("%1,%2 %3").arg(x).arg(y).arg(pixel.name());
                }
            // Without this an empty drop-down would pass, since plain field pixels are valid
            // blends too.
            EXPECT_GE(arrowPixels, 8);
            EXPECT_TRUE(stray.isEmpty()) << stray.mid(0, 6).join(u"; ").toStdString();

            // Shown only after the picture was taken, so neither focus nor the open list can
            // change the pixels.
            combo.show();
            combo.showPopup();
            EXPECT_TRUE(combo.view()->isVisible());
            combo.hidePopup();
        }
    }
    // The loops end on the dark, regular theme, which would otherwise stay on the application.
    ui::applyTheme(ui::appTheme(Brightness::light, true));
}
