/*
 * Turns the colour tables of one brightness into a palette and a style sheet, and puts them on the
 * running application. appTheme() builds both as one value, and applyTheme() hands them to Qt,
 * setting the style and font at the first call and the palette and sheet at each call. The
 * system's brightness has to be read before the first palette is set, because afterwards the
 * application's palette describes the theme and no longer the system. The way back from a palette
 * to a brightness rests on the window colour alone.
 */
#include "ui/common/theme_p.h"

#include "ui/common/drop_down_arrows_p.h"
#include "ui/common/focus_ring_p.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QProxyStyle>
#include <QStringList>
#include <QStyleFactory>
#include <QStyleOption>

namespace ui {

namespace {

// A pixel size, in the same unit as most font sizes in the style sheet, so body text and titles
// keep their proportion: 14 beside 18 for a title and 12 for small text.
constexpr int bodyTextPixels = 14;
constexpr int tooltipDelayMs = 450;

// Fills the roles for all states first and then overrides the disabled ones. The Window role
// matters beyond drawing: brightnessOf() reads it to tell a dark palette from a light one, so the
// page colour of each theme must stay on its own side of that test.
QPalette paletteOf(Brightness brightness)
{
    const ColorScheme &colors = colorScheme(brightness);
    const AppColors &roles = appColors(brightness);
    QPalette palette;
    // Without a colour group, setColor() writes the active, inactive and disabled groups alike. A
    // selection therefore keeps its colour when its window loses focus.
    const auto set = [&palette](QPalette::ColorRole role, const QColor &colour) { palette.setColor(role, colour); };
    set(QPalette::Window, roles.page);
    set(QPalette::WindowText, QColor::fromRgba(colors.onSurface));
    set(QPalette::Base, roles.card);
    set(QPalette::AlternateBase, QColor::fromRgba(colors.surfaceContainerLow));
    set(QPalette::Text, QColor::fromRgba(colors.onSurface));
    set(QPalette::PlaceholderText, QColor::fromRgba(colors.onSurfaceVariant));
    set(QPalette::Button, roles.card);
    set(QPalette::ButtonText, QColor::fromRgba(colors.onSurface));
    set(QPalette::BrightText, QColor::fromRgba(colors.error));
    set(QPalette::Highlight, QColor::fromRgba(colors.primary));
    set(QPalette::HighlightedText, QColor::fromRgba(colors.onPrimary));
    set(QPalette::Link, QColor::fromRgba(colors.primary));
    set(QPalette::LinkVisited, QColor::fromRgba(colors.primary));
    set(QPalette::ToolTipBase, roles.tooltip);
    set(QPalette::ToolTipText, roles.tooltipText);
    // Fusion draws frames and bevels with these.
    set(QPalette::Light, roles.card);
    set(QPalette::Midlight, QColor::fromRgba(colors.surfaceContainerHigh));
    set(QPalette::Mid, QColor::fromRgba(colors.outlineVariant));
    set(QPalette::Dark, QColor::fromRgba(colors.outline));
    set(QPalette::Shadow, Qt::black);
    // Has to come after the calls above, as each of those writes the disabled group too and would
    // undo this one. Only text roles change, so a disabled control keeps its normal background.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        palette.setColor(QPalette::Disabled, role, roles.disabled);
    return palette;
}

// A highlighted row: the primary colour at 18 %.
QColor highlightOf(QRgb primary)
{
    // The result is translucent, so whatever lies under the row shows through. For the light
    // primary 0xFF455D91 the style sheet gets rgba(69, 93, 145, 46), since 0.18 × 255 is about 46.
    QColor colour = QColor::fromRgba(primary);
    colour.setAlphaF(0.18f);
    return colour;
}

// Shapes and spacing that a palette cannot carry. Screens opt into the roles
// with dynamic properties: card="true", filled="true" (a filled button),
// background="surface", tone="outline", tone="muted" or tone="error" (a label in that colour).
QString styleSheetOf(Brightness brightness, bool dense)
{
    // The sheet is one text for the whole application. Where two rules weigh the same, the later
    // one wins, so the order of the list below is part of the design. Qt matches property
    // selectors when a widget is polished: a property changed after that takes effect only once
    // the widget is polished again.
    const ColorScheme &colors = colorScheme(brightness);
    const AppColors &roles = appColors(brightness);
    // Colours used by several rules are turned into text once here. Opaque ones come out as
    // #rrggbb and translucent ones as rgba(), which the rules can take in the same places.
    const QString primary = cssColor(colors.primary);
    const QString card = cssColor(roles.card);
    const QString line = cssColor(roles.line);
    const QString disabled = cssColor(roles.disabled);
    // A focused field's border is one pixel wider; its padding gives the pixel back.
    const int fieldPaddingY = dense ? 8 : 14;
    // Border and padding add up to the same on each side: 1 + 14 at rest and 2 + 13 with focus
    // across, and 1 + 8 and 2 + 7 down in a dense theme. The text therefore does not move when a
    // field gains focus. A change to the border widths in the two field rules must keep these
    // sums.
    const int fieldPaddingX = 14;
    const int dropDownWidth = 28;
    // The handle has a margin of 2 on both sides, which leaves 10 - 4 = 6 pixels. Its radius of 3
    // is half of that, so its ends are half circles. A new width needs a new radius to keep that
    // shape.
    const int scrollBarWidth = 10;
    // The kinds of field that share one shape. A kind added here belongs in the focused list below
    // as well, or its border will not change with focus.
    const QString inputs = QStringLiteral("QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QAbstractSpinBox");
    // Written out in full because a state binds to a single selector: adding ":focus" after the
    // list above would reach only its last entry and give the others the focused look at all
    // times.
    const QString focusedInputs = QStringLiteral(
        "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QAbstractSpinBox:focus");

    // A property and a state weigh the same in a selector. QPushButton[filled="true"] stands after
    // QPushButton:hover and QPushButton:pressed, so a filled button keeps its primary background
    // under the pointer, while the longer filled and disabled selector outweighs both. Moving the
    // filled rule above the hover rule would change that. In the rules with chained arg() calls,
    // each call fills the lowest numbers still open: the field rule takes %1 to %3, then the two
    // paddings as %4 and %5, then %6 and %7.
    const QStringList rules{
        QStringLiteral(
            "QToolTip { color: %1; background-color: %2; border: none; padding: 8px 12px; font-size: 13px; }")
            .arg(cssColor(roles.tooltipText), cssColor(roles.tooltip)),
        QStringLiteral("QDialog { background-color: %1; }").arg(card),
        QStringLiteral("QFrame[card=\"true\"] { background-color: %1; border: 1px solid %2; border-radius: 16px; }")
            .arg(card, line),
        QStringLiteral("QFrame[outlined=\"true\"] { background-color: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(card, line),
        QStringLiteral("QFrame[divider=\"true\"] { background-color: %1; border: none; }").arg(line),
        QStringLiteral("QPushButton { font-weight: 600; padding: 14px 18px; border-radius: 10px;"
                       " border: 1px solid %1; background-color: %2; color: %3; }")
            .arg(line, cssColor(colors.surface), primary),
        QStringLiteral("QPushButton:hover { background-color: %1; }").arg(cssColor(colors.surfaceContainerLow)),
        QStringLiteral("QPushButton:pressed { background-color: %1; }").arg(cssColor(colors.surfaceContainer)),
        QStringLiteral("QPushButton[filled=\"true\"] { border-color: %1; background-color: %1; color: %2; }")
            .arg(primary, cssColor(colors.onPrimary)),
        QStringLiteral("QPushButton:disabled { color: %1; }").arg(disabled),
        QStringLiteral("QPushButton[filled=\"true\"]:disabled { border-color: %1; background-color: %1; color: %2; }")
            .arg(cssColor(colors.surfaceContainerHigh), disabled),
        QStringLiteral("%1 { background-color: %2; border: 1px solid %3; border-radius: 10px; padding: %4px %5px;"
                       " selection-background-color: %6; selection-color: %7; }")
            .arg(inputs, card, line)
            .arg(fieldPaddingY)
            .arg(fieldPaddingX)
            .arg(primary, cssColor(colors.onPrimary)),
        QStringLiteral("%1 { border: 2px solid %2; padding: %3px %4px; }")
            .arg(focusedInputs, primary)
            .arg(fieldPaddingY - 1)
            .arg(fieldPaddingX - 1),
        // A styled button draws no bevel, and the arrow on it is an image.
        QStringLiteral("QComboBox::drop-down { border: none; background: transparent; width: %1px; }")
            .arg(dropDownWidth),
        QStringLiteral("QComboBox::down-arrow { image: url(\"%1\"); width: %2px; height: %3px; }")
            .arg(dropDownArrow(QColor::fromRgba(colors.onSurfaceVariant)))
            .arg(dropDownArrowSize.width())
            .arg(dropDownArrowSize.height()),
        QStringLiteral("QComboBox::down-arrow:disabled { image: url(\"%1\"); }").arg(dropDownArrow(roles.disabled)),
        // Under a style sheet a scroll area's bars would be drawn the oldest way,
        // with arrow boxes: a rounded handle on no track instead.
        QStringLiteral("QScrollBar:vertical { background: transparent; width: %1px; margin: 0; }").arg(scrollBarWidth),
        QStringLiteral("QScrollBar:horizontal { background: transparent; height: %1px; margin: 0; }")
            .arg(scrollBarWidth),
        QStringLiteral("QScrollBar::handle { background-color: %1; border-radius: 3px; margin: 2px; }")
            .arg(cssColor(colors.outline)),
        QStringLiteral("QScrollBar::handle:hover, QScrollBar::handle:pressed { background-color: %1; }")
            .arg(cssColor(colors.onSurfaceVariant)),
        QStringLiteral("QScrollBar::handle:vertical { min-height: 32px; }"),
        QStringLiteral("QScrollBar::handle:horizontal { min-width: 32px; }"),
        QStringLiteral(
            "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }"),
        QStringLiteral("QScrollBar::add-page, QScrollBar::sub-page { background: none; }"),
        QStringLiteral("QMenu { background-color: %1; border: 1px solid %2; padding: 6px; }").arg(card, line),
        QStringLiteral("QMenu::item { padding: 8px 16px; border-radius: 8px; }"),
        QStringLiteral("QMenu::item:selected { background-color: %1; color: %2; }")
            .arg(cssColor(colors.surfaceContainerHigh), cssColor(colors.onSurface)),
        QStringLiteral("QProgressBar { border: none; border-radius: 2px; background-color: %1;"
                       " min-height: 4px; max-height: 4px; }")
            .arg(cssColor(colors.secondaryContainer)),
        QStringLiteral("QProgressBar::chunk { border-radius: 2px; background-color: %1; }").arg(primary),
        QStringLiteral("QProgressBar[thin=\"true\"] { border-radius: 0; min-height: 2px; max-height: 2px; }"),
        QStringLiteral("*[background=\"surface\"] { background-color: %1; }").arg(cssColor(colors.surface)),
        QStringLiteral("QLabel[tone=\"outline\"] { color: %1; }").arg(cssColor(colors.outline)),
        QStringLiteral("QLabel[tone=\"error\"] { color: %1; font-weight: 600; }").arg(cssColor(colors.error)),
        QStringLiteral("QLabel[tone=\"muted\"] { color: %1; }").arg(cssColor(colors.onSurfaceVariant)),
        QStringLiteral("QLabel[role=\"title\"] { color: %1; font-size: 18px; font-weight: 700; }")
            .arg(cssColor(colors.onSurface)),
        QStringLiteral("QLabel[role=\"sectionTitle\"] { color: %1; font-size: 17px; font-weight: 600; }")
            .arg(cssColor(colors.onSurface)),
        QStringLiteral("QLabel[size=\"small\"] { font-size: 12px; }"),
        QStringLiteral("QFrame[dialog=\"true\"] { background-color: %1; border: 1px solid %2; border-radius: 20px; }")
            .arg(card, line),
        QStringLiteral("QFrame[sheet=\"true\"] { background-color: %1; border: 1px solid %2; border-bottom: none;"
                       " border-top-left-radius: 24px; border-top-right-radius: 24px; }")
            .arg(card, line),
        QStringLiteral("QFrame[sheetGrip=\"true\"] { background-color: %1; border-radius: 2px; }").arg(line),
        QStringLiteral(
            "QFrame[rule=\"true\"] { background-color: %1; border: none; min-height: 1px; max-height: 1px; }")
            .arg(line),
        QStringLiteral("QFrame[snack=\"true\"] { background-color: %1; border-radius: 12px; }")
            .arg(cssColor(roles.snack)),
        QStringLiteral("QFrame[snack=\"true\"] QLabel { color: %1; }").arg(cssColor(roles.snackText)),
        QStringLiteral("QPushButton[snackAction=\"true\"] { border: none; background: transparent; color: %1;"
                       " padding: 6px 10px; }")
            .arg(cssColor(roles.snackAction)),
        QStringLiteral("QPushButton[chip=\"true\"] { padding: 6px 12px; font-weight: 500; color: %1; }")
            .arg(cssColor(colors.onSurface)),
        QStringLiteral("QPushButton[choice=\"true\"]:checked { background-color: %1; border-color: %1; }")
            .arg(cssColor(colors.secondaryContainer)),
        QStringLiteral("QPushButton[link=\"true\"] { border: none; background: transparent; padding: 0;"
                       " font-size: 9.4pt; color: %1; }")
            .arg(primary),
        QStringLiteral("QPushButton[flat=\"true\"] { border: none; background: transparent; padding: 6px 10px; }"),
        QStringLiteral("*[bar=\"tinted\"] { background-color: %1; }").arg(cssColor(roles.tintedBar)),
        QStringLiteral(
            "QTableView[picker=\"true\"] { border: 1px solid %1; border-top: none; border-bottom-left-radius: 10px;"
            " border-bottom-right-radius: 10px; background-color: %2;"
            " selection-background-color: %3; selection-color: %4; }")
            .arg(line, card, cssColor(highlightOf(colors.primary)), cssColor(colors.onSurface)),
        QStringLiteral("QTableView[picker=\"true\"]::item { border-bottom: 1px solid %1; padding: 0 2px; }").arg(line),
        QStringLiteral("QWidget#columnTitles { border: 1px solid %1; border-top-left-radius: 10px;"
                       " border-top-right-radius: 10px; }")
            .arg(line),
        QStringLiteral("QLabel[role=\"columnTitle\"] { font-weight: 600; color: %1; }").arg(cssColor(colors.onSurface)),
        QStringLiteral(
            "QTableView[sample=\"true\"] { border: 1px solid %1; gridline-color: %1; background-color: %2; }")
            .arg(cssColor(colors.outlineVariant), card),
        QStringLiteral(
            "QTableView[sample=\"true\"] QHeaderView::section { font-weight: 700; padding: 4px 8px;"
            " border: none; border-right: 1px solid %1; border-bottom: 1px solid %1; background-color: %2; }")
            .arg(cssColor(colors.outlineVariant), cssColor(highlightOf(colors.primary))),
        QStringLiteral("QScrollArea[plain=\"true\"], QScrollArea[plain=\"true\"] > QWidget > QWidget"
                       " { background: transparent; }"),
        QStringLiteral("QLineEdit[frameless=\"true\"], QLineEdit[frameless=\"true\"]:focus { border: none;"
                       " background: transparent; padding: 6px 4px; font-size: 16px; }"),
    };
    // Each rule is complete in itself, so the line break only separates them.
    return rules.join(u'\n');
}

// Fusion, with the theme's tooltip timing.
class ThemeStyle final : public QProxyStyle {
public:
    // The proxy takes ownership of the Fusion style and passes on to it whatever is not overridden
    // here.
    ThemeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    // Answers two hints itself and leaves the rest to Fusion.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // The time in milliseconds that the pointer must rest before a tooltip opens.
        if (hint == SH_ToolTip_WakeUpDelay)
            return tooltipDelayMs;
        // The hint is an int holding the character's Unicode value, so the character converts
        // directly: U+2022 goes out as 8226.
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'•';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    // Fusion outlines check boxes and radio buttons a shade darker than the
    // window colour, which vanishes on the dark window. Drawn over a window
    // colour lighter than the theme's outline colour (palette Dark), that shade
    // comes out near the outline colour in either theme.
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        // The cast gives null when the option is missing or of another type. Such calls skip the
        // special case and reach Fusion unchanged.
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        if (button && (element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton)) {
            // The option belongs to the caller and is const, so the colour is changed in a copy.
            // Other drawing that uses the same option is not affected.
            QStyleOptionButton outlined(*button);
            // lighter(150) multiplies the colour's brightness by 1.5. The outline's strongest
            // channel goes from 128 to 192 in the light theme and from 153 to about 229 in the
            // dark one, so both stay below the limit of 255 and keep their hue.
            outlined.palette.setColor(QPalette::Window, button->palette.color(QPalette::Dark).lighter(150));
            // Goes to the base class with the copy; drawing through this override again would
            // lighten the colour without end.
            QProxyStyle::drawPrimitive(element, &outlined, painter, widget);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

}  // namespace

// Palette and sheet come from the same brightness, so that what Fusion draws and what the sheet
// draws match. Widgets change only when the result is given to applyTheme().
AppTheme appTheme(Brightness brightness, bool dense)
{
    // The values follow the order of the fields in AppTheme; a field added there needs its value
    // at the same place here.
    return {brightness, dense, paletteOf(brightness), styleSheetOf(brightness, dense)};
}

// Needs a QApplication, and may be called again whenever the theme changes. A later call replaces
// the palette and the sheet but keeps the style object and the font.
void applyTheme(const AppTheme &theme)
{
    // The value is thrown away here; the call is made for its effect, as the first call fixes the
    // answer for the rest of the run. Called for the first time after setPalette(), it would
    // report this theme as the system's.
    systemBrightness();  // settled before our palette hides the system's
    static bool styled = false;
    if (!styled) {
        // QApplication takes ownership of the style, so it is not deleted here. The style holds no
        // colours of its own and reads them from the palette, which is why one object serves both
        // themes.
        QApplication::setStyle(new ThemeStyle);
        // Starts from the application's present font, so the family stays and only the size
        // changes.
        QFont font = QApplication::font();
        font.setPixelSize(bodyTextPixels);
        QApplication::setFont(font);
        styled = true;
    }
    // Set at each call, since colours differ between themes both in the palette and in the sheet.
    QApplication::setPalette(theme.palette);
    // Replaces the whole former sheet. No rule of the previous theme stays behind.
    qApp->setStyleSheet(theme.styleSheet);
    // Runs at each dense theme, outside the block for the first call.
    if (theme.dense)
        installFocusRing();
}

// The explicit choices are compared exactly, case included; any other text counts as no choice.
// With no choice, a desktop gets light even when the system is dark, and a touch layout follows
// the system.
Brightness themeBrightness(const QString &themeSetting, bool isDesktop, Brightness system)
{
    // Tested before the desktop rule, so that a desktop can still be set to dark.
    if (themeSetting == u"dark")
        return Brightness::dark;
    if (themeSetting == u"light" || isDesktop)
        return Brightness::light;
    return system;
}

// The lightness is the mean of the strongest and weakest channels, from 0 to 255, and exactly 128
// counts as light. The dark page 0x121318 gives (24 + 18) / 2 = 21, and the light page 0xF5F7FB
// gives (251 + 245) / 2 = 248, so both are far from the limit. The colour lookup for a widget
// relies on this too.
Brightness brightnessOf(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128 ? Brightness::dark : Brightness::light;
}

Brightness systemBrightness()
{
    // Worked out at the first call and then kept, so the answer does not follow a system that
    // changes its brightness while the program runs. The application must exist by then, or there
    // is no system palette to read.
    static const Brightness system = brightnessOf(QGuiApplication::palette());
    return system;
}

// QColor::name() leaves the alpha out, so it serves opaque colours only: 0xFF455D91 becomes
// #455d91. A translucent one is written with alpha from 0 to 255: the light theme's disabled text,
// 0x1A1B20 at 38 %, becomes rgba(26, 27, 32, 97).
QString cssColor(const QColor &colour)
{
    return colour.alpha() == 255 ? colour.name()
                                 : QStringLiteral("rgba(%1, %2, %3, %4)")
                                       .arg(colour.red())
                                       .arg(colour.green())
                                       .arg(colour.blue())
                                       .arg(colour.alpha());
}

QString cssColor(QRgb colour)
{
    // fromRgba() keeps the alpha byte. The plain QColor constructor would ignore it and make the
    // colour opaque.
    return cssColor(QColor::fromRgba(colour));
}

}  // namespace ui
