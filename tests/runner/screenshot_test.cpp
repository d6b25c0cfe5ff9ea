// The screenshot harness of the tests draws a widget offscreen as it looks.
#include "tests/support/screenshot.h"

#include <QFileInfo>
#include <QImage>
#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Parent and child have different colours, so single pixels show whether each was drawn and where.
TEST(ScreenshotHarness, SavesTheLaidOutWidgetAsPng)
{
    QWidget widget;
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(200, 30, 40));
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(&widget);
    auto *inner = new QWidget;
    // A child does not take over this setting from its parent; without it the inner colour would
    // not be painted.
    inner->setAutoFillBackground(true);
    QPalette innerPalette;
    innerPalette.setColor(QPalette::Window, QColor(10, 120, 60));
    inner->setPalette(innerPalette);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(inner);

    const QString path = testsupport::saveScreenshot(widget, QStringLiteral("screenshot_harness"), QSize(200, 100));

    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("screenshot_harness.png"));
    const QImage image(path);
    // The image is in physical pixels: 200 by 100 at a ratio of 2 would be 400 by 200.
    ASSERT_EQ(image.size(), QSize(200, 100) * widget.devicePixelRatioF());
    // Lies within the 20-pixel margin, where only the parent shows. The inner widget covers 160 by
    // 60 pixels in the middle.
    EXPECT_EQ(image.pixelColor(5, 5), QColor(200, 30, 40));
    // The child got its place from the layout.
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(10, 120, 60));
}

// The name would lead out of the target folder; an empty path is how the harness reports the
// refusal.
TEST(ScreenshotHarness, RefusesNamesThatAreNoPlainFileName)
{
    QWidget widget;
    EXPECT_TRUE(testsupport::saveScreenshot(widget, QStringLiteral("../outside")).isEmpty());
}

}  // namespace
