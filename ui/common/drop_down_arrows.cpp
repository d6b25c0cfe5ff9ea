#include "ui/common/drop_down_arrows_p.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPolygonF>
#include <QResource>
#include <QtEndian>

#include <algorithm>
#include <utility>

namespace ui {

namespace {

const QString folder = QStringLiteral("/drop-down");
constexpr int highestDensity = 3;

QByteArray arrowPng(const QColor &colour, int density)
{
    QImage image(dropDownArrowSize * density, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const QSizeF size = dropDownArrowSize * density;
    painter.drawPolygon(QPolygonF{{0, 0}, {size.width(), 0}, {size.width() / 2, size.height()}});
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void append16(QByteArray &to, quint16 value)
{
    const quint16 big = qToBigEndian(value);
    to.append(reinterpret_cast<const char *>(&big), sizeof big);
}

void append32(QByteArray &to, quint32 value)
{
    const quint32 big = qToBigEndian(value);
    to.append(reinterpret_cast<const char *>(&big), sizeof big);
}

// One folder of files in Qt's binary resource format, version 1, as rcc
// writes it: a header, the files' bytes, their names, then the tree, whose
// first node is the folder and whose next ones are its files in the order of
// their names' hash, which the lookup searches by.
QByteArray resourceFolder(QList<std::pair<QString, QByteArray>> files)
{
    std::sort(files.begin(), files.end(),
              [](const auto &a, const auto &b) { return qt_hash(a.first) < qt_hash(b.first); });
    constexpr quint16 directory = 0x02;
    QByteArray data;
    QByteArray names;
    QByteArray tree;
    append32(tree, 0);
    append16(tree, directory);
    append32(tree, quint32(files.size()));
    append32(tree, 1);
    for (const auto &[name, bytes] : files) {
        append32(tree, quint32(names.size()));
        append16(tree, 0);
        append16(tree, QLocale::AnyTerritory);
        append16(tree, QLocale::C);
        append32(tree, quint32(data.size()));
        append16(names, quint16(name.size()));
        append32(names, qt_hash(name));
        for (const QChar c : name)
            append16(names, c.unicode());
        append32(data, quint32(bytes.size()));
        data.append(bytes);
    }
    constexpr quint32 header = 20;
    QByteArray resource("qres");
    append32(resource, 1);
    append32(resource, header + quint32(data.size() + names.size()));
    append32(resource, header);
    append32(resource, header + quint32(data.size()));
    return resource + data + names + tree;
}

}  // namespace

QString dropDownArrow(const QColor &colour)
{
    // Qt reads a registered resource where it lies, for as long as the program runs.
    static QHash<QRgb, QByteArray> registered;
    const QString name = QStringLiteral("arrow-%1").arg(colour.rgba(), 8, 16, QLatin1Char('0'));
    if (!registered.contains(colour.rgba())) {
        QList<std::pair<QString, QByteArray>> files{{name + QStringLiteral(".png"), arrowPng(colour, 1)}};
        for (int density = 2; density <= highestDensity; ++density)
            files.append({QStringLiteral("%1@%2x.png").arg(name).arg(density), arrowPng(colour, density)});
        const QByteArray &resource = registered[colour.rgba()] = resourceFolder(std::move(files));
        QResource::registerResource(reinterpret_cast<const uchar *>(resource.constData()), folder);
    }
    return QStringLiteral(":%1/%2.png").arg(folder, name);
}

}  // namespace ui
