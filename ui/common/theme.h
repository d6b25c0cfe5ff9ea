#pragma once

// The look of the whole application: Fusion with a light and a dark palette
// derived from one seed colour, and one style sheet for shapes and spacing.
#include "ui/common/theme_colors.h"

#include <QPalette>
#include <QRgb>
#include <QString>

namespace ui {

// A colour as a widget's style sheet writes it, its alpha kept.
QString cssColor(const QColor &colour);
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
