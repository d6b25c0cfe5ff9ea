#pragma once

#include "ui/common/mail_badges.h"

#include <QRectF>

class QColor;
class QPainter;

namespace ui {

// The symbol drawn in a square box with strokes of the colour.
void drawSymbol(QPainter &painter, AvatarSymbol symbol, QRectF box, const QColor &color);

}  // namespace ui
