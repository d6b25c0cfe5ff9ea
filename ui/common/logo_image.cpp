/*
 * Loads the stored picture, or the asset image when there are no bytes or they do not decode, and
 * separately fits a picture into a rounded white tile.
 */
#include "ui/common/logo_image_p.h"

#include "ui/common/assets.h"

#include <QPainter>
#include <QPainterPath>

namespace ui {

QPixmap logoOrProduct(const std::optional<QByteArray> &stored)
{
    QPixmap logo;
    if (!stored || !logo.loadFromData(*stored))
        logo.load(assetPath(QStringLiteral("assets/brand/brevanto.png")));
    return logo;
}

QPixmap roundedSquare(const QPixmap &picture, int side, qreal devicePixelRatio)
{
    QPixmap rounded(QSize(side, side) * devicePixelRatio);
    rounded.setDevicePixelRatio(devicePixelRatio);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    // The radius is 9/40 of the side: 9 for a side of 40, 18 for 80.
    const qreal radius = side * 9.0 / 40.0;
    clip.addRoundedRect(QRectF(0, 0, side, side), radius, radius);
    painter.setClipPath(clip);
    // A logo is made for paper: the white it was drawn on is its own, not the
    // theme's, and stays in both.
    painter.fillRect(QRectF(0, 0, side, side), Qt::white);
    if (!picture.isNull()) {
        const QPixmap fitted =
            picture.scaled(QSize(side, side) * devicePixelRatio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // The painter works in logical units, the scaled picture in device pixels. With side 40
        // and ratio 2, a 200x100 picture becomes 80x40 pixels, thus 40x20 logical, drawn at (0,
        // 10).
        const QSizeF size = fitted.size() / devicePixelRatio;
        painter.drawPixmap(QRectF(QPointF((side - size.width()) / 2, (side - size.height()) / 2), size), fitted,
                           fitted.rect());
    }
    return rounded;
}

}  // namespace ui
