/*
 * Checks how an uploaded picture becomes the stored logo, first through prepareLogo alone and then
 * through a started state. The pictures are drawn in memory, encoded to bytes, passed in, and
 * decoded again to look at size and colour. The last test starts further states to see what was
 * really kept.
 */
#include "app/logo.h"
#include "platform/errors.h"

#include "tests/app/app_state_fixture.h"
#include "tests/support/qt_printers.h"

#include <QBuffer>
#include <QImage>

using namespace app;
using testsupport::runTask;

namespace {

QByteArray encoded(const QImage &image, const char *format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return buffer.data();
}

// The signature is checked first, so a result in another image format is reported as such.
QImage decoded(const QByteArray &png)
{
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    return QImage::fromData(png, "PNG");
}

// A JPEG whose EXIF block says how to turn it upright, as a phone writes it.
QByteArray jpegWithOrientation(const QImage &image, quint16 orientation)
{
    QByteArray tiff = QByteArray("MM\0\x2a\0\0\0\x08", 8);  // big-endian, first directory at 8
    tiff += QByteArray("\0\x01", 2);                        // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);      // orientation, SHORT, one value
    // A SHORT fills only the first two bytes of the four-byte value field, so orientation 6 is
    // written as 00 06 00 00.
    tiff += char(orientation >> 8) + QByteArray(1, char(orientation & 0xff)) + QByteArray(2, '\0');
    tiff += QByteArray(4, '\0');  // no next directory
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    // A JPEG segment's length counts its own two bytes but not the marker: 32 bytes of EXIF give
    // 34.
    const int length = exif.size() + 2;
    const QByteArray segment = QByteArray("\xff\xe1", 2) + char(length >> 8) + char(length & 0xff) + exif;
    const QByteArray jpeg = encoded(image, "JPG");
    // The segment goes directly behind the two-byte start marker, ahead of what the encoder wrote.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

}  // namespace

TEST(PrepareLogo, LargeImagesShrinkToFitSmallOnesKeepTheirSize)
{
    // The longer side is brought down to 800 and the other follows in proportion: 600 by 1200
    // becomes 400 by 800. A side of exactly 800 is left alone.
    const struct {
        QSize in;
        QSize out;
    } cases[] = {
        {{1600, 1200}, {800, 600}}, {{600, 1200}, {400, 800}}, {{500, 300}, {500, 300}},
        {{800, 800}, {800, 800}},   {{900, 900}, {800, 800}},
    };
    for (const auto &size : cases) {
        QImage image(size.in, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_EQ(decoded(prepareLogo(encoded(image, "BMP"))).size(), size.out) << size.in.width();
    }
}

TEST(PrepareLogo, TheExifOrientationTurnsThePhotoUpright)
{
    QImage image(40, 20, QImage::Format_RGB32);  // left half red, right half blue
    image.fill(Qt::blue);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    const QImage upright = decoded(prepareLogo(jpegWithOrientation(image, 6)));  // rotate 90° clockwise
    ASSERT_EQ(upright.size(), QSize(20, 40));
    // JPEG does not keep colours exactly, hence a threshold and a point well inside the half.
    EXPECT_GT(qRed(upright.pixel(10, 5)), 200);  // the left half is now on top
    EXPECT_GT(qBlue(upright.pixel(10, 35)), 200);
}

TEST(PrepareLogo, WhatIsNoImageIsRefused)
{
    // The third input has a valid PNG signature and nothing after it, so recognising the format is
    // not enough to accept it.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("not an image"), QByteArray("\x89PNG\r\n\x1a\n", 8)}) {
        try {
            prepareLogo(bytes);
            ADD_FAILURE() << "decoded";
        } catch (const platform::AppError &error) {
            EXPECT_EQ(error.message(), QStringLiteral("Η εικόνα δεν διαβάζεται."));
        }
    }
}

using LogoTest = StartedStateTest;

TEST_F(LogoTest, TheLogoIsStoredAsPngKeptOnFailureAndRemovedForNone)
{
    const auto state = start();
    QImage image(1000, 500, QImage::Format_RGB32);
    image.fill(Qt::red);
    runTask(state->setLogo(encoded(image, "JPG")));
    ASSERT_TRUE(state->logo());
    EXPECT_EQ(decoded(*state->logo()).size(), QSize(800, 400));
    EXPECT_EQ(start()->logo(), state->logo());

    // A refused picture must leave the earlier logo in place, also for a state started afterwards.
    EXPECT_THROW(runTask(state->setLogo(QByteArray("broken"))), platform::AppError);
    EXPECT_EQ(start()->logo(), state->logo());

    runTask(state->setLogo(std::nullopt));
    EXPECT_FALSE(state->logo());
    EXPECT_FALSE(start()->logo());
}
