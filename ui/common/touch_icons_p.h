#pragma once

// The line icons of the touch layouts' buttons, 20 across, in a colour.
#include <QColor>
#include <QIcon>

namespace ui::touch_icons {

inline constexpr int size = 20;

QIcon plus(const QColor &color);
QIcon check(const QColor &color);
QIcon bin(const QColor &color);
QIcon swap(const QColor &color);
QIcon send(const QColor &color);
QIcon share(const QColor &color);
QIcon upload(const QColor &color);
QIcon mail(const QColor &color);
QIcon assistant(const QColor &color);
QIcon note(const QColor &color);
QIcon chevron(const QColor &color);
QIcon warning(const QColor &color);
// The customer card's mark: a check badge for a known customer, else a question mark.
QIcon known(const QColor &color, bool sure);

}  // namespace ui::touch_icons
