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

// The tonal-spot scheme of seedColor, worked out once for each brightness.
constexpr ColorScheme lightScheme{
    .primary = 0xFF455D91,
    .onPrimary = 0xFFFFFFFF,
    .primaryContainer = 0xFFD9E2FF,
    .secondaryContainer = 0xFFDBE2F9,
    .error = 0xFFBA1A1A,
    .surface = 0xFFFAF9FF,
    .onSurface = 0xFF1A1B20,
    .onSurfaceVariant = 0xFF44474F,
    .surfaceContainerLow = 0xFFF3F3FA,
    .surfaceContainer = 0xFFEEEDF4,
    .surfaceContainerHigh = 0xFFE8E7EF,
    .outline = 0xFF757780,
    .outlineVariant = 0xFFC5C6D0,
};

constexpr ColorScheme darkScheme{
    .primary = 0xFFAFC6FF,
    .onPrimary = 0xFF132F60,
    .primaryContainer = 0xFF2C4578,
    .secondaryContainer = 0xFF3F4759,
    .error = 0xFFFFB4AB,
    .surface = 0xFF121318,
    .onSurface = 0xFFE2E2E9,
    .onSurfaceVariant = 0xFFC5C6D0,
    .surfaceContainerLow = 0xFF1A1B20,
    .surfaceContainer = 0xFF1E1F25,
    .surfaceContainerHigh = 0xFF282A2F,
    .outline = 0xFF8F9099,
    .outlineVariant = 0xFF44474F,
};

constexpr QRgb lightPage = 0xFFF5F7FB;
constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb tooltipBox = 0xFF1F2A37;
constexpr QRgb snackBox = 0xFF2F3036;
constexpr QRgb snackAction = 0xFFAFC6FF;
constexpr int bodyTextPixels = 14;
constexpr int tooltipDelayMs = 450;

// The roles of the page (window background) and of what sits on it (cards,
// input fields, dialogs, menus).
struct Surfaces {
    QRgb page;
    QRgb card;
    QColor line;      // outlines, borders, dividers
    QColor disabled;  // text and icons of disabled controls
};

Surfaces surfacesOf(Brightness brightness)
{
    const ColorScheme &colors = colorScheme(brightness);
    const bool light = brightness == Brightness::light;
    QColor line = QColor::fromRgba(colors.outlineVariant);
    line.setAlphaF(light ? 0.7f : 0.5f);
    QColor disabled = QColor::fromRgba(colors.onSurface);
    disabled.setAlphaF(0.38f);
    return {light ? lightPage : colors.surface, light ? white : colors.surfaceContainer, line, disabled};
}

QPalette paletteOf(Brightness brightness)
{
    const ColorScheme &colors = colorScheme(brightness);
    const Surfaces surfaces = surfacesOf(brightness);
    QPalette palette;
    const auto set = [&palette](QPalette::ColorRole role, const QColor &colour) { palette.setColor(role, colour); };
    set(QPalette::Window, QColor::fromRgba(surfaces.page));
    set(QPalette::WindowText, QColor::fromRgba(colors.onSurface));
    set(QPalette::Base, QColor::fromRgba(surfaces.card));
    set(QPalette::AlternateBase, QColor::fromRgba(colors.surfaceContainerLow));
    set(QPalette::Text, QColor::fromRgba(colors.onSurface));
    set(QPalette::PlaceholderText, QColor::fromRgba(colors.onSurfaceVariant));
    set(QPalette::Button, QColor::fromRgba(surfaces.card));
    set(QPalette::ButtonText, QColor::fromRgba(colors.onSurface));
    set(QPalette::BrightText, QColor::fromRgba(colors.error));
    set(QPalette::Highlight, QColor::fromRgba(colors.primary));
    set(QPalette::HighlightedText, QColor::fromRgba(colors.onPrimary));
    set(QPalette::Link, QColor::fromRgba(colors.primary));
    set(QPalette::LinkVisited, QColor::fromRgba(colors.primary));
    set(QPalette::ToolTipBase, QColor::fromRgba(tooltipBox));
    set(QPalette::ToolTipText, QColor::fromRgba(white));
    // Fusion draws frames and bevels with these.
    set(QPalette::Light, QColor::fromRgba(surfaces.card));
    set(QPalette::Midlight, QColor::fromRgba(colors.surfaceContainerHigh));
    set(QPalette::Mid, QColor::fromRgba(colors.outlineVariant));
    set(QPalette::Dark, QColor::fromRgba(colors.outline));
    set(QPalette::Shadow, Qt::black);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        palette.setColor(QPalette::Disabled, role, surfaces.disabled);
    return palette;
}

QString cssColour(const QColor &colour)
{
    return colour.alpha() == 255 ? colour.name()
                                 : QStringLiteral("rgba(%1, %2, %3, %4)")
                                       .arg(colour.red())
                                       .arg(colour.green())
                                       .arg(colour.blue())
                                       .arg(colour.alpha());
}

QString cssColour(QRgb colour)
{
    return cssColour(QColor::fromRgba(colour));
}

// A highlighted row: the primary colour at 18 %.
QColor highlightOf(QRgb primary)
{
    QColor colour = QColor::fromRgba(primary);
    colour.setAlphaF(0.18f);
    return colour;
}

// Shapes and spacing that a palette cannot carry. Screens opt into the roles
// with dynamic properties: card="true", filled="true" (a filled button),
// background="surface", tone="outline", tone="muted" or tone="error" (a label in that colour).
QString styleSheetOf(Brightness brightness, bool dense)
{
    const ColorScheme &colors = colorScheme(brightness);
    const Surfaces surfaces = surfacesOf(brightness);
    const QString primary = cssColour(colors.primary);
    const QString card = cssColour(surfaces.card);
    const QString line = cssColour(surfaces.line);
    const QString disabled = cssColour(surfaces.disabled);
    // A focused field's border is one pixel wider; its padding gives the pixel back.
    const int fieldPaddingY = dense ? 8 : 14;
    const int fieldPaddingX = 14;
    const int dropDownWidth = 28;
    const int scrollBarWidth = 10;
    const QString inputs = QStringLiteral("QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QAbstractSpinBox");
    const QString focusedInputs = QStringLiteral(
        "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QAbstractSpinBox:focus");

    const QStringList rules{
        QStringLiteral(
            "QToolTip { color: %1; background-color: %2; border: none; padding: 8px 12px; font-size: 13px; }")
            .arg(cssColour(white), cssColour(tooltipBox)),
        QStringLiteral("QDialog { background-color: %1; }").arg(card),
        QStringLiteral("QFrame[card=\"true\"] { background-color: %1; border: 1px solid %2; border-radius: 16px; }")
            .arg(card, line),
        QStringLiteral("QFrame[outlined=\"true\"] { background-color: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(card, line),
        QStringLiteral("QFrame[divider=\"true\"] { background-color: %1; border: none; }").arg(line),
        QStringLiteral("QPushButton { font-weight: 600; padding: 14px 18px; border-radius: 10px;"
                       " border: 1px solid %1; background-color: %2; color: %3; }")
            .arg(line, cssColour(colors.surface), primary),
        QStringLiteral("QPushButton:hover { background-color: %1; }").arg(cssColour(colors.surfaceContainerLow)),
        QStringLiteral("QPushButton:pressed { background-color: %1; }").arg(cssColour(colors.surfaceContainer)),
        QStringLiteral("QPushButton[filled=\"true\"] { border-color: %1; background-color: %1; color: %2; }")
            .arg(primary, cssColour(colors.onPrimary)),
        QStringLiteral("QPushButton:disabled { color: %1; }").arg(disabled),
        QStringLiteral("QPushButton[filled=\"true\"]:disabled { border-color: %1; background-color: %1; color: %2; }")
            .arg(cssColour(colors.surfaceContainerHigh), disabled),
        QStringLiteral("%1 { background-color: %2; border: 1px solid %3; border-radius: 10px; padding: %4px %5px;"
                       " selection-background-color: %6; selection-color: %7; }")
            .arg(inputs, card, line)
            .arg(fieldPaddingY)
            .arg(fieldPaddingX)
            .arg(primary, cssColour(colors.onPrimary)),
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
        QStringLiteral("QComboBox::down-arrow:disabled { image: url(\"%1\"); }").arg(dropDownArrow(surfaces.disabled)),
        // Under a style sheet a scroll area's bars would be drawn the oldest way,
        // with arrow boxes: a rounded handle on no track instead.
        QStringLiteral("QScrollBar:vertical { background: transparent; width: %1px; margin: 0; }").arg(scrollBarWidth),
        QStringLiteral("QScrollBar:horizontal { background: transparent; height: %1px; margin: 0; }")
            .arg(scrollBarWidth),
        QStringLiteral("QScrollBar::handle { background-color: %1; border-radius: 3px; margin: 2px; }")
            .arg(cssColour(colors.outline)),
        QStringLiteral("QScrollBar::handle:hover, QScrollBar::handle:pressed { background-color: %1; }")
            .arg(cssColour(colors.onSurfaceVariant)),
        QStringLiteral("QScrollBar::handle:vertical { min-height: 32px; }"),
        QStringLiteral("QScrollBar::handle:horizontal { min-width: 32px; }"),
        QStringLiteral("QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }"),
        QStringLiteral("QScrollBar::add-page, QScrollBar::sub-page { background: none; }"),
        QStringLiteral("QMenu { background-color: %1; border: 1px solid %2; padding: 6px; }").arg(card, line),
        QStringLiteral("QMenu::item { padding: 8px 16px; border-radius: 8px; }"),
        QStringLiteral("QMenu::item:selected { background-color: %1; color: %2; }")
            .arg(cssColour(colors.surfaceContainerHigh), cssColour(colors.onSurface)),
        QStringLiteral("QProgressBar { border: none; border-radius: 2px; background-color: %1;"
                       " min-height: 4px; max-height: 4px; }")
            .arg(cssColour(colors.secondaryContainer)),
        QStringLiteral("QProgressBar::chunk { border-radius: 2px; background-color: %1; }").arg(primary),
        QStringLiteral("QProgressBar[thin=\"true\"] { border-radius: 0; min-height: 2px; max-height: 2px; }"),
        QStringLiteral("*[background=\"surface\"] { background-color: %1; }").arg(cssColour(colors.surface)),
        QStringLiteral("QLabel[tone=\"outline\"] { color: %1; }").arg(cssColour(colors.outline)),
        QStringLiteral("QLabel[tone=\"error\"] { color: %1; font-weight: 600; }").arg(cssColour(colors.error)),
        QStringLiteral("QLabel[tone=\"muted\"] { color: %1; }").arg(cssColour(colors.onSurfaceVariant)),
        QStringLiteral("QLabel[role=\"title\"] { color: %1; font-size: 18px; font-weight: 700; }")
            .arg(cssColour(colors.onSurface)),
        QStringLiteral("QLabel[role=\"sectionTitle\"] { color: %1; font-size: 17px; font-weight: 600; }")
            .arg(cssColour(colors.onSurface)),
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
            .arg(cssColour(snackBox)),
        QStringLiteral("QFrame[snack=\"true\"] QLabel { color: %1; }").arg(cssColour(white)),
        QStringLiteral("QPushButton[snackAction=\"true\"] { border: none; background: transparent; color: %1;"
                       " padding: 6px 10px; }")
            .arg(cssColour(snackAction)),
        QStringLiteral("QPushButton[chip=\"true\"] { padding: 6px 12px; font-weight: 500; color: %1; }")
            .arg(cssColour(colors.onSurface)),
        QStringLiteral("QPushButton[choice=\"true\"]:checked { background-color: %1; border-color: %1; }")
            .arg(cssColour(colors.secondaryContainer)),
        QStringLiteral("QPushButton[link=\"true\"] { border: none; background: transparent; padding: 0;"
                       " font-size: 9.4pt; color: %1; }")
            .arg(primary),
        QStringLiteral("QPushButton[flat=\"true\"] { border: none; background: transparent; padding: 6px 10px; }"),
        // Cards are surface-container in the dark, so a tinted bar there is one step higher.
        QStringLiteral("*[bar=\"tinted\"] { background-color: %1; }")
            .arg(cssColour(brightness == Brightness::light ? colors.surfaceContainer : colors.surfaceContainerHigh)),
        QStringLiteral(
            "QTableView[picker=\"true\"] { border: 1px solid %1; border-top: none; border-bottom-left-radius: 10px;"
            " border-bottom-right-radius: 10px; background-color: %2;"
            " selection-background-color: %3; selection-color: %4; }")
            .arg(line, card, cssColour(highlightOf(colors.primary)), cssColour(colors.onSurface)),
        QStringLiteral("QTableView[picker=\"true\"]::item { border-bottom: 1px solid %1; padding: 0 2px; }").arg(line),
        QStringLiteral("QWidget#columnTitles { border: 1px solid %1; border-top-left-radius: 10px;"
                       " border-top-right-radius: 10px; }")
            .arg(line),
        QStringLiteral("QLabel[role=\"columnTitle\"] { font-weight: 600; color: %1; }")
            .arg(cssColour(colors.onSurface)),
        QStringLiteral(
            "QTableView[sample=\"true\"] { border: 1px solid %1; gridline-color: %1; background-color: %2; }")
            .arg(cssColour(colors.outlineVariant), card),
        QStringLiteral(
            "QTableView[sample=\"true\"] QHeaderView::section { font-weight: 700; padding: 4px 8px;"
            " border: none; border-right: 1px solid %1; border-bottom: 1px solid %1; background-color: %2; }")
            .arg(cssColour(colors.outlineVariant), cssColour(highlightOf(colors.primary))),
        QStringLiteral("QScrollArea[plain=\"true\"], QScrollArea[plain=\"true\"] > QWidget > QWidget"
                       " { background: transparent; }"),
        QStringLiteral("QLineEdit[frameless=\"true\"], QLineEdit[frameless=\"true\"]:focus { border: none;"
                       " background: transparent; padding: 6px 4px; font-size: 16px; }"),
    };
    return rules.join(u'\n');
}

// Fusion, with the theme's tooltip timing.
class ThemeStyle final : public QProxyStyle {
public:
    ThemeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return tooltipDelayMs;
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
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        if (button && (element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton)) {
            QStyleOptionButton outlined(*button);
            outlined.palette.setColor(QPalette::Window, button->palette.color(QPalette::Dark).lighter(150));
            QProxyStyle::drawPrimitive(element, &outlined, painter, widget);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

}  // namespace

const ColorScheme &colorScheme(Brightness brightness)
{
    return brightness == Brightness::dark ? darkScheme : lightScheme;
}

AppTheme appTheme(Brightness brightness, bool dense)
{
    return {brightness, dense, paletteOf(brightness), styleSheetOf(brightness, dense)};
}

void applyTheme(const AppTheme &theme)
{
    systemBrightness();  // settled before our palette hides the system's
    static bool styled = false;
    if (!styled) {
        QApplication::setStyle(new ThemeStyle);
        QFont font = QApplication::font();
        font.setPixelSize(bodyTextPixels);
        QApplication::setFont(font);
        styled = true;
    }
    QApplication::setPalette(theme.palette);
    qApp->setStyleSheet(theme.styleSheet);
    if (theme.dense)
        installFocusRing();
}

Brightness themeBrightness(const QString &themeSetting, bool isDesktop, Brightness system)
{
    if (themeSetting == u"dark")
        return Brightness::dark;
    if (themeSetting == u"light" || isDesktop)
        return Brightness::light;
    return system;
}

Brightness brightnessOf(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128 ? Brightness::dark : Brightness::light;
}

Brightness systemBrightness()
{
    static const Brightness system = brightnessOf(QGuiApplication::palette());
    return system;
}

QString cssColor(QRgb colour)
{
    return QColor::fromRgba(colour).name(QColor::HexArgb);
}

}  // namespace ui
