#pragma once

// Small line icons drawn in a colour, for chips and fields.
#include <QIcon>

#include <functional>

class QPainter;

namespace ui {

// An icon size across, sharp on high-density screens; draw paints it with a
// round-capped pen of the colour already set.
QIcon paintedIcon(int size, const QColor &color, const std::function<void(QPainter &)> &draw);

}  // namespace ui
