#pragma once

// What every screen test starts from: the assets of the source tree and Greek.
#include "app/translation.h"
#include "ui/assets.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSize>

#include <gtest/gtest.h>

namespace testsupport {

class UiTest : public testing::Test {
protected:
    void SetUp() override
    {
        ui::setAssetsFolder(qEnvironmentVariable("BREVANTO_SOURCE_DIR"));
        app::i18n::use(u"el");
    }
    void TearDown() override { app::i18n::use(u"el"); }
};

// A picture of the size, as a stored logo would be.
inline QByteArray pngOf(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::darkRed);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace testsupport
