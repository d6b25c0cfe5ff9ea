#pragma once

// Encoded images for the tests of image preparation.
#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace testimages {

inline QByteArray encoded(const QImage &image, const char *format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return buffer.data();
}

// A JPEG whose EXIF block says how to turn it upright, as a phone writes it.
inline QByteArray jpegWithOrientation(const QImage &image, quint16 orientation)
{
    QByteArray tiff = QByteArray("MM\0\x2a\0\0\0\x08", 8);  // big-endian, first directory at 8
    tiff += QByteArray("\0\x01", 2);                        // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);      // orientation, SHORT, one value
    tiff += char(orientation >> 8) + QByteArray(1, char(orientation & 0xff)) + QByteArray(2, '\0');
    tiff += QByteArray(4, '\0');  // no next directory
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    const int length = exif.size() + 2;
    const QByteArray segment = QByteArray("\xff\xe1", 2) + char(length >> 8) + char(length & 0xff) + exif;
    const QByteArray jpeg = encoded(image, "JPG");
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// Left half red, right half blue: which way it was turned shows.
inline QImage halvesRedBlue(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

}  // namespace testimages
