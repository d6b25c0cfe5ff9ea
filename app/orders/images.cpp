/*
 * Decodes photos and writes them again as plain JPEG. shrunkJpeg chains the steps: decode upright,
 * scale down, flatten onto white, encode; shrinkToJpeg runs that chain in the background. A failed
 * decode and a failed encode throw the same error, so callers handle one case.
 */
#include "app/orders/images.h"

#include "platform/background_work.h"
#include "platform/errors.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <utility>

namespace app {

namespace {

platform::AppError unreadable()
{
    return platform::AppError(QStringLiteral("Η εικόνα δεν διαβάζεται."));
}

// Only the pixels: a fresh image carries no text, colour profile or resolution
// of the source, and transparent parts show as white paper rather than black.
QImage pixelsOnly(QImage image)
{
    // The fresh image has no profile, so the pixel values must already be sRGB when they are
    // drawn, or colours would shift.
    if (image.colorSpace().isValid() && image.colorSpace() != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace::SRgb);
    QImage plain(image.size(), QImage::Format_RGB32);
    plain.fill(Qt::white);
    QPainter painter(&plain);
    painter.drawImage(0, 0, image);
    painter.end();
    return plain;
}

}  // namespace

QImage uprightImage(const QByteArray &bytes)
{
    QBuffer input;
    input.setData(bytes);
    QImageReader reader(&input);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        throw unreadable();
    return image;
}

QImage fittedInto(const QImage &image, int bound, Qt::TransformationMode mode)
{
    if (image.width() <= bound && image.height() <= bound)
        return image;
    // Only the longer side is set and the other follows: with bound 2000, 4000 x 3000 becomes 2000
    // x 1500 and 3000 x 4000 becomes 1500 x 2000.
    return image.height() > image.width() ? image.scaledToHeight(bound, mode) : image.scaledToWidth(bound, mode);
}

QByteArray shrunkJpeg(const QByteArray &bytes)
{
    return jpegBytes(pixelsOnly(fittedInto(uprightImage(bytes), photoBound, Qt::FastTransformation)), photoQuality);
}

QByteArray jpegBytes(const QImage &image, int quality)
{
    QBuffer output;
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image))
        throw unreadable();
    return output.data();
}

QCoro::Task<QByteArray> shrinkToJpeg(QByteArray bytes)
{
    // The closure owns the bytes, so the worker does not rely on the coroutine's parameter.
    auto shrinking = platform::inBackground([bytes = std::move(bytes)] { return shrunkJpeg(bytes); });
    co_return co_await std::move(shrinking);
}

}  // namespace app
