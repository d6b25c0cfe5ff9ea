#include "ui/common/theme_colors.h"

#include "ui/common/theme_p.h"

#include <QWidget>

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

QColor argb(QRgb colour)
{
    return QColor::fromRgba(colour);
}

QColor translucent(QRgb colour, float share)
{
    QColor translucent = QColor::fromRgba(colour);
    translucent.setAlphaF(share);
    return translucent;
}

// A role that differs gives its light value first, then its dark one; a role
// with one value is the same in both themes, as the desktop's strip and the
// tablet's rail are, dark in both.
AppColors appColorsOf(Brightness brightness)
{
    const auto pick = [brightness](auto light, auto dark) { return brightness == Brightness::dark ? dark : light; };
    const ColorScheme &scheme = colorScheme(brightness);
    const QColor white = argb(0xFFFFFFFF);
    const QColor card = pick(white, argb(darkScheme.surfaceContainer));
    // A key figure's colour is its own in both themes; the square behind its icon is stronger in the dark.
    const auto figure = [&](QRgb colour) {
        return FigureColors{argb(colour), translucent(colour, pick(0.12f, 0.25f))};
    };
    return {
        .page = argb(pick(0xFFF5F7FB, darkScheme.surface)),
        .card = card,
        .line = translucent(scheme.outlineVariant, pick(0.7f, 0.5f)),
        .disabled = translucent(scheme.onSurface, 0.38f),
        // Cards are surface-container in the dark, so what lies on one is a step higher there.
        .tintedBar = argb(pick(lightScheme.surfaceContainer, darkScheme.surfaceContainerHigh)),
        .raisedTile = argb(pick(lightScheme.surfaceContainerLow, darkScheme.surfaceContainerHigh)),
        .tooltip = argb(0xFF1F2A37),
        .tooltipText = white,
        .snack = argb(0xFF2F3036),
        .snackText = white,
        .snackAction = argb(0xFFAFC6FF),
        .barrier = QColor(0, 0, 0, 115),
        .onMark = white,
        .attention = argb(0xFFEF6C00),
        .openedMail = argb(pick(0xFFFFF4C4, 0xFF4A3D12)),
        .selectedMail = translucent(scheme.primaryContainer, pick(0.6f, 0.45f)),
        .selectedMailBorder = translucent(scheme.primary, 0.35f),
        .selectedTile = translucent(scheme.primaryContainer, 0.55f),
        .rowCard = {card, translucent(scheme.outlineVariant, 0.7f)},
        .rowToCheckCard = {argb(pick(0xFFFFFAF0, 0xFF3A2E12)), argb(pick(0xFFF5C26B, 0xFF8A6116))},
        .sidebar =
            {
                .background = argb(0xFF14213D),
                .text = argb(0xFFD6DCE8),
                .selected = argb(seedColor),
                .selectedText = white,
                .hover = argb(0x22FFFFFF),
                .badge = argb(0xFFEF6C4A),
                .badgeText = white,
                .title = white,
                .subtitle = argb(0xFF9AA7BF),
                .footnote = argb(0xFF7F8BA3),
                .shadow = QColor(0, 0, 0, 70),
            },
        .rail = argb(0xFF1B2A41),
        .onRail = {argb(0xFFC9D3E3), white, QColor(255, 255, 255, 40)},
        .onBar = {argb(scheme.onSurfaceVariant), argb(scheme.onSurface), translucent(scheme.primaryContainer, 0.8f)},
        .navBadge = argb(0xFFD92D20),
        .navBadgeText = white,
        .figures = {figure(seedColor), figure(0xFF099250), figure(0xFFDC6803), figure(0xFF7A5AF8)},
        .paneWatermark = pick(0.08, 0.1),
        .phoneWatermark = pick(0.05, 0.1),
    };
}

}  // namespace

const ColorScheme &colorScheme(Brightness brightness)
{
    return brightness == Brightness::dark ? darkScheme : lightScheme;
}

const AppColors &appColors(Brightness brightness)
{
    static const AppColors light = appColorsOf(Brightness::light);
    static const AppColors dark = appColorsOf(Brightness::dark);
    return brightness == Brightness::dark ? dark : light;
}

const AppColors &appColors(const QWidget &context)
{
    return appColors(brightnessOf(context.palette()));
}

}  // namespace ui
