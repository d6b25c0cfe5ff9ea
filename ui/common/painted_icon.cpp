/*
 * Draws on a transparent pixmap of twice the logical size with a device pixel ratio of 2, so draw
 * works in logical coordinates: size 16 gives 32 device pixels a side.
 */
#include "ui/common/painted_icon_p.h"

#include <QPainter>
#include <QPixmap>

namespace ui {

QIcon paintedIcon(int size, const QColor &color, const std::function<void(QPainter &)> &draw)
{
    QPixmap icon(QSize(size, size) * 2);
    icon.setDevicePixelRatio(2);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    draw(painter);
    return QIcon(icon);
}

}  // namespace ui
