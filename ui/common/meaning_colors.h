#pragma once

// The colours that carry a meaning everywhere: green certain, done or sent;
// amber to check; red not found or inactive; blue new; grey not an order.
#include "ui/common/theme_colors.h"

#include <QColor>
#include <QRgb>
#include <QString>

class QWidget;

namespace ui {

// The five meanings, named as their pills show them.
enum class PillKind { ok, warn, blue, grey, red };

// The tones of one meaning in one brightness.
struct StatusColors {
    QColor mark;  // a line's bar, a row's dot: strong, the same in both themes
    QColor tint;  // behind a line, a row or a banner
    QColor text;  // words and icons on the page
    QColor pill;  // behind a pill's words, which are in pillText
    QColor pillText;
};

const StatusColors &statusColors(PillKind kind, Brightness brightness);
// In the brightness of the theme the widget is drawn with.
const StatusColors &statusColors(PillKind kind, const QWidget &context);

// An inbox entry's avatar, the same in both themes under its white initials or
// sign: the palette's colour of the sender's name, green once sent, grey when it
// is not an order.
QRgb avatarColor(const QString &name);
inline constexpr QRgb sentAvatarColor = 0xFF067647;
inline constexpr QRgb notOrderAvatarColor = 0xFF98A2B3;

// The first characters of the first two words, in upper case; "?" for none.
QString initials(const QString &name);

}  // namespace ui
