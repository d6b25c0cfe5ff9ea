/*
 * Each icon function hands drawn a small painting routine, and drawn wraps it so that paintedIcon
 * receives a callback that sets one common pen before the shape is painted. The shapes are written
 * in units of the 20-wide square that size names, with y growing downwards as usual in Qt. Nothing
 * is kept between calls: an icon depends on its colour and, for known, on the flag.
 */
#include "ui/common/touch_icons_p.h"

#include "ui/common/painted_icon_p.h"

#include <QPainter>
#include <QPainterPath>

namespace ui::touch_icons {

namespace {

// The callback holds colour and routine by reference, so it must run before this function returns
// and must not be kept for later.
QIcon drawn(const QColor &color, const std::function<void(QPainter &)> &draw)
{
    return paintedIcon(size, color, [&color, &draw](QPainter &painter) {
        painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        draw(painter);
    });
}

}  // namespace

QIcon plus(const QColor &color)
{
    return drawn(color, [](QPainter &painter) {
        painter.drawLine(QPointF(10, 4), QPointF(10, 16));
        painter.drawLine(QPointF(4, 10), QPointF(16, 10));
    });
}

QIcon check(const QColor &color)
{
    return drawn(color, [](QPainter &painter) {
        const QPointF tick[] = {{4, 10.5}, {8.2, 14.5}, {16, 5.5}};
        painter.drawPolyline(tick, 3);
    });
}

QIcon bin(const QColor &color)
{
    return drawn(color, [](QPainter &painter) {
        painter.drawLine(QPointF(3.5, 5.5), QPointF(16.5, 5.5));
        painter.drawLine(QPointF(8, 5.5), QPointF(8.5, 3));
        painter.drawLine(QPointF(8.5, 3), QPointF(11.5, 3));
        painter.drawLine(QPointF(11.5, 3), QPointF(12, 5.5));
        // The body stays open at the top: its ends at y 5.5 lie on the lid's line, which closes
        // it.
        const QPointF body[] = {{5, 5.5}, {6, 17}, {14, 17}, {15, 5.5}};
        painter.drawPolyline(body, 4);
        painter.drawLine(QPointF(8.5, 8.5), QPointF(8.8, 14));
        painter.drawLine(QPointF(11.5, 8.5), QPointF(11.2, 14));
    });
}

QIcon swap(const QColor &color)
{
    return drawn(color, [](QPainter &painter) {
        // The lower arrow is the upper one turned half round the centre (10, 10): (3, 7) becomes
        // (17, 13).
        painter.drawLine(QPointF(3, 7), QPointF(16, 7));
        const QPointF upper[] = {{13, 4}, {16, 7}, {13, 10}};
        painter.drawPolyline(upper, 3);
        painter.drawLine(QPointF(4, 13), QPointF(17, 13));
        const QPointF lower[] = {{7, 10}, {4, 13}, {7, 16}};
        painter.drawPolyline(lower, 3);
    });
}

QIcon send(const QColor &color)
{
    return drawn(color, [](QPainter &painter) {
        // drawPolygon joins the last point to the first; (5.5, 10) is the notch at the back, where
        // the inner line starts.
        const QPointF plane[] = {{3, 3.5}, {17.5, 10}, {3, 16.5}, {5.5, 10}};
        painter.drawPolygon(plane, 4);
        painter.drawLine(QPointF(5.5, 10), QPointF(11, 10));
    });
}

QIcon share(const QColor &color)
{
    return drawn(color, [&color](QPainter &painter) {
        painter.drawLine(QPointF(6, 10), QPointF(14, 5));
        painter.drawLine(QPointF(6, 10), QPointF(14, 15));
        // Set after the lines, for the three dots alone. Each line ends inside its dots, so no gap
        // shows.
        painter.setBrush(color);
        painter.drawEllipse(QPointF(5, 10), 2.3, 2.3);
        painter.drawEllipse(QPointF(15, 4.5), 2.3, 2.3);
        painter.drawEllipse(QPointF(15, 15.5), 2.3, 2.3);
    });
}

QIcon upload(const QColor &color)
{
    return drawn(color, [](QPainter &painter) {
        painter.drawLine(QPointF(10, 3.5), QPointF(10, 13));
        const QPointF head[] = {{6, 7.5}, {10, 3.5}, {14, 7.5}};
        painter.drawPolyline(head, 3);
        // A polyline, not a polygon, so that the tray stays open above for the arrow.
        const QPointF tray[] = {{3.5, 12.5}, {3.5, 16.5}, {16.5, 16.5}, {16.5, 12.5}};
        painter.drawPolyline(tray, 4);
    });
}

QIcon mail(const QColor &color)
{
    return drawn(color, [](QPainter &painter) {
        painter.drawRoundedRect(QRectF(2.5, 4.5, 15, 11), 2, 2);
        const QPointF flap[] = {{3, 5.5}, {10, 11}, {17, 5.5}};
        painter.drawPolyline(flap, 3);
    });
}

QIcon assistant(const QColor &color)
{
    return drawn(color, [](QPainter &painter) {
        QPainterPath spark;
        spark.moveTo(9, 2.5);
        // The control points lie only 0.8 from the centre (9, 9) on each axis while the tips lie
        // 6.5 away, which bends the sides inwards into a four-pointed star.
        spark.quadTo(9.8, 8.2, 15.5, 9);
        spark.quadTo(9.8, 9.8, 9, 15.5);
        spark.quadTo(8.2, 9.8, 2.5, 9);
        spark.quadTo(8.2, 8.2, 9, 2.5);
        painter.drawPath(spark);
        painter.drawLine(QPointF(15.5, 13.5), QPointF(15.5, 17.5));
        painter.drawLine(QPointF(13.5, 15.5), QPointF(17.5, 15.5));
    });
}

QIcon note(const QColor &color)
{
    return drawn(color, [](QPainter &painter) {
        const QPointF sheet[] = {{4.5, 2.5}, {12, 2.5}, {15.5, 6}, {15.5, 17.5}, {4.5, 17.5}};
        painter.drawPolygon(sheet, 5);
        painter.drawLine(QPointF(7, 9), QPointF(13, 9));
        painter.drawLine(QPointF(7, 12), QPointF(13, 12));
        painter.drawLine(QPointF(7, 15), QPointF(11, 15));
    });
}

QIcon chevron(const QColor &color)
{
    return drawn(color, [](QPainter &painter) {
        const QPointF arrow[] = {{8, 5}, {13, 10}, {8, 15}};
        painter.drawPolyline(arrow, 3);
    });
}

QIcon warning(const QColor &color)
{
    return drawn(color, [](QPainter &painter) {
        const QPointF triangle[] = {{10, 2.5}, {18, 16.5}, {2, 16.5}};
        painter.drawPolygon(triangle, 3);
        painter.drawLine(QPointF(10, 7.5), QPointF(10, 11.5));
        // With the pen's round cap a point becomes a dot as wide as the line.
        painter.drawPoint(QPointF(10, 14));
    });
}

QIcon known(const QColor &color, bool sure)
{
    return drawn(color, [sure](QPainter &painter) {
        painter.drawEllipse(QPointF(10, 10), 7.5, 7.5);
        // The ring is common to both marks; the tick returns early so that the hook and its dot
        // are not painted over it.
        if (sure) {
            const QPointF tick[] = {{6.5, 10.2}, {9, 12.7}, {13.8, 7.5}};
            painter.drawPolyline(tick, 3);
            return;
        }
        QPainterPath hook;
        hook.moveTo(7.5, 8);
        hook.cubicTo(7.5, 4.8, 12.5, 4.8, 12.5, 8);
        hook.cubicTo(12.5, 10, 10, 10, 10, 12);
        painter.drawPath(hook);
        painter.drawPoint(QPointF(10, 14.6));
    });
}

}  // namespace ui::touch_icons
