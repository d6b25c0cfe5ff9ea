#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>

namespace app {

// The longer side of a stored or cloud-read photo at most, and its JPEG quality.
inline constexpr int photoBound = 2000;
inline constexpr int photoQuality = 88;

// The image upright by its EXIF orientation. Throws AppError "Η εικόνα δεν
// διαβάζεται." when the bytes are no image the codecs read.
QImage uprightImage(const QByteArray &bytes);

// Scaled down so that its longer side is bound (a square by its width), the
// aspect ratio kept; as it is when it already fits.
QImage fittedInto(const QImage &image, int bound, Qt::TransformationMode mode);

// A photo as it is stored and sent: upright, its longer side at most photoBound
// (nearest-neighbour), without any metadata (location, camera, device), as JPEG.
// Throws like uprightImage. Pure, so it runs in a background worker.
QByteArray shrunkJpeg(const QByteArray &bytes);

// The image as JPEG of that quality, without metadata. Throws AppError when it cannot be encoded.
QByteArray jpegBytes(const QImage &image, int quality);

// shrunkJpeg in a short-lived background worker.
QCoro::Task<QByteArray> shrinkToJpeg(QByteArray bytes);

}  // namespace app
