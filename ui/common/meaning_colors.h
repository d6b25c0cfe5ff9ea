#pragma once

// The colours that carry a meaning everywhere: green certain, done or sent;
// amber to check; red not found or inactive; blue new; grey not an order.
#include "ui/common/theme.h"

#include <QRgb>
#include <QString>

class QWidget;

namespace ui {

enum class PillKind { ok, warn, blue, grey, red };

struct PillColors {
    QRgb background;
    QRgb text;
};

PillColors pillColors(PillKind kind, Brightness brightness);

// Texts and icons outside pills.
namespace status {
QRgb check(Brightness brightness);
QRgb ok(Brightness brightness);
// The brightness of the theme the widget is drawn with.
QRgb check(const QWidget &context);
QRgb ok(const QWidget &context);
}  // namespace status

// The same name always gets the same colour of the avatar palette.
QRgb avatarColor(const QString &name);

// The first characters of the first two words, in upper case; "?" for none.
QString initials(const QString &name);

}  // namespace ui
