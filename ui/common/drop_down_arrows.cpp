#include "ui/common/drop_down_arrows_p.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QTemporaryDir>

namespace ui {

namespace {

constexpr int highestDensity = 3;

QImage arrowImage(const QColor &colour, int density)
{
    QImage image(dropDownArrowSize * density, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const QSizeF size = dropDownArrowSize * density;
    painter.drawPolygon(QPolygonF{{0, 0}, {size.width(), 0}, {size.width() / 2, size.height()}});
    return image;
}

}  // namespace

QString dropDownArrow(const QColor &colour)
{
    // A style sheet names its images by path; the folder goes with the program.
    static const QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("arrow-%1").arg(colour.rgba(), 8, 16, QLatin1Char('0')));
    const QString path = name + QStringLiteral(".png");
    if (!QFile::exists(path)) {
        // The denser images first: a style sheet that finds the plain one looks for them beside it.
        for (int density = highestDensity; density >= 2; --density)
            arrowImage(colour, density).save(QStringLiteral("%1@%2x.png").arg(name).arg(density));
        arrowImage(colour, 1).save(path);
    }
    return path;
}

}  // namespace ui
