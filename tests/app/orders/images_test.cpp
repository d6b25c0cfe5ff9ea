/*
 * Checks shrinkToJpeg(), which turns the bytes of an image into the JPEG that is kept. Each test
 * makes its input in memory, runs the task and decodes the result, since lossy output can't be
 * compared byte by byte.
 */
#include "app/orders/images.h"
#include "platform/errors.h"

#include "tests/app/test_images.h"
#include "tests/support/coro.h"

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

using namespace app;
using testimages::encoded;
using testsupport::runTask;

namespace {

// Uses EXPECT because gtest's ASSERT macros need a function that returns void. Naming the format
// keeps Qt from decoding the bytes as something else.
QImage decodedJpeg(const QByteArray &jpeg)
{
    EXPECT_TRUE(jpeg.startsWith("\xff\xd8\xff"));
    return QImage::fromData(jpeg, "JPG");
}

}  // namespace

// The shorter side follows in proportion and is rounded: 2001 x 10 gives 9.995, so 10. Smaller
// images are not enlarged.
TEST(ShrinkToJpeg, TheLongerSideIsCutTo2000)
{
    const struct {
        QSize in;
        QSize out;
    } cases[] = {
        {{3000, 1500}, {2000, 1000}}, {{1500, 3000}, {1000, 2000}}, {{2500, 2500}, {2000, 2000}},
        {{2001, 10}, {2000, 10}},     {{2000, 1200}, {2000, 1200}}, {{640, 480}, {640, 480}},
    };
    for (const auto &size : cases) {
        QImage image(size.in, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_EQ(decodedJpeg(runTask(shrinkToJpeg(encoded(image, "PNG")))).size(), size.out) << size.in.width();
    }
}

TEST(ShrinkToJpeg, ThePhotoIsTurnedUprightAndKeepsNoMetadata)
{
    QImage image = testimages::halvesRedBlue(40, 20);
    image.setText(QStringLiteral("Description"), QStringLiteral("GPS 37.9838 23.7275"));
    const QByteArray phone = testimages::jpegWithOrientation(image, 6);  // rotate 90° clockwise
    // Shows that the text really is in the input; otherwise its absence from the result would
    // prove nothing.
    ASSERT_TRUE(phone.contains("GPS 37.9838"));

    const QByteArray stored = runTask(shrinkToJpeg(phone));
    const QImage upright = decodedJpeg(stored);
    ASSERT_EQ(upright.size(), QSize(20, 40));
    EXPECT_GT(qRed(upright.pixel(10, 5)), 200);  // the left half is now on top
    EXPECT_GT(qBlue(upright.pixel(10, 35)), 200);
    EXPECT_FALSE(stored.contains("Exif"));
    EXPECT_FALSE(stored.contains("GPS"));
    QBuffer buffer;
    buffer.setData(stored);
    EXPECT_EQ(QImageReader(&buffer).textKeys(), QStringList());
}

// JPEG has no alpha channel, and Qt::transparent has black as its colour, so merely dropping alpha
// would give a black page.
TEST(ShrinkToJpeg, TransparencyBecomesWhitePaper)
{
    QImage image(30, 30, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QImage stored = decodedJpeg(runTask(shrinkToJpeg(encoded(image, "PNG"))));
    EXPECT_GT(qGray(stored.pixel(15, 15)), 245);
}

TEST(ShrinkToJpeg, WhatIsNoImageGivesTheGreekMessage)
{
    // The last input has the right first bytes but no image behind them, so it gets past a look at
    // the signature and must fail in decoding.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("%PDF-1.7 not an image"), QByteArray("\xff\xd8\xff", 3)}) {
        try {
            runTask(shrinkToJpeg(bytes));
            ADD_FAILURE() << "decoded";
        } catch (const platform::AppError &error) {
            EXPECT_EQ(error.message(), QStringLiteral("Η εικόνα δεν διαβάζεται."));
        }
    }
}
