/*
 * Prepares a picture for use as a logo and stores it with the state. Whatever readable format
 * comes in, PNG comes out, turned upright and at most 800 pixels on its longer side. Unreadable
 * bytes raise an AppError and leave the stored logo as it was, while nullopt removes it.
 */
#include "app/system/logo.h"
#include "platform/errors.h"

#include "tests/app/app_state_fixture.h"
#include "tests/app/test_images.h"
#include "tests/support/qt_printers.h"

#include <QImage>

using namespace app;
using testimages::encoded;
using testimages::halvesRedBlue;
using testimages::jpegWithOrientation;
using testsupport::runTask;

namespace {

QImage decoded(const QByteArray &png)
{
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    return QImage::fromData(png, "PNG");
}

}  // namespace

TEST(PrepareLogo, LargeImagesShrinkToFitSmallOnesKeepTheirSize)
{
    // The longer side decides the scale: 1600x1200 is halved to 800x600, and 600x1200 shrinks by
    // 800/1200 to 400x800. 500x300 is not enlarged.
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
    const QImage image = halvesRedBlue(40, 20);
    const QImage upright = decoded(prepareLogo(jpegWithOrientation(image, 6)));  // rotate 90° clockwise
    ASSERT_EQ(upright.size(), QSize(20, 40));
    // Rows 0 to 19 are the upper half of the turned picture. The colours are compared with a
    // margin because JPEG does not keep them exactly.
    EXPECT_GT(qRed(upright.pixel(10, 5)), 200);  // the left half is now on top
    EXPECT_GT(qBlue(upright.pixel(10, 35)), 200);
}

TEST(PrepareLogo, WhatIsNoImageIsRefused)
{
    // The last case is a bare PNG signature, 8 bytes with no image after them: a right beginning
    // is not enough.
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
    // 1000x500 is scaled by 0.8, so the state holds the prepared picture and not the bytes it was
    // given.
    EXPECT_EQ(decoded(*state->logo()).size(), QSize(800, 400));
    // A newly started state must find the same logo, which shows that it was stored and not just
    // remembered.
    EXPECT_EQ(start()->logo(), state->logo());

    EXPECT_THROW(runTask(state->setLogo(QByteArray("broken"))), platform::AppError);
    EXPECT_EQ(start()->logo(), state->logo());

    runTask(state->setLogo(std::nullopt));
    EXPECT_FALSE(state->logo());
    EXPECT_FALSE(start()->logo());
}
