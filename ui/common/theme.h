#pragma once

// The look of the whole application: Fusion with a light and a dark palette
// derived from one seed colour, and one style sheet for shapes and spacing.
#include <QPalette>
#include <QRgb>
#include <QString>

namespace ui {

enum class Brightness { light, dark };

inline constexpr QRgb seedColor = 0xFF2563C9;

// The colour roles of one brightness, derived from the seed (tonal-spot scheme).
struct ColorScheme {
    QRgb primary;
    QRgb onPrimary;
    QRgb primaryContainer;
    QRgb secondaryContainer;
    QRgb error;
    QRgb surface;
    QRgb onSurface;
    QRgb onSurfaceVariant;
    QRgb surfaceContainerLow;
    QRgb surfaceContainer;
    QRgb surfaceContainerHigh;
    QRgb outline;
    QRgb outlineVariant;
};

const ColorScheme &colorScheme(Brightness brightness);

// A scheme colour as a widget's style sheet writes it, its alpha kept.
QString cssColor(QRgb colour);

struct AppTheme {
    Brightness brightness;
    bool dense;  // compact input fields, for the desktop
    QPalette palette;
    QString styleSheet;
};

AppTheme appTheme(Brightness brightness, bool dense);

// Makes the theme the application's: style, palette, font and style sheet.
void applyTheme(const AppTheme &theme);

// Dark when the setting says so; light when it says so or on the desktop;
// otherwise the system's.
Brightness themeBrightness(const QString &themeSetting, bool isDesktop, Brightness system);

// The system's brightness, read from the palette the system gave the
// application before the first theme replaced it.
Brightness systemBrightness();

}  // namespace ui
