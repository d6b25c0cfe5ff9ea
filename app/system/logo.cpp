/*
 * Turns image bytes into a PNG of bounded size, in memory: the picture is set upright, fitted into
 * logoBound and encoded into a buffer.
 */
#include "app/system/logo.h"

#include "app/orders/images.h"
#include "platform/errors.h"

#include <QBuffer>
#include <QImageWriter>

namespace app {

QByteArray prepareLogo(const QByteArray &bytes)
{
    const QImage image = fittedInto(uprightImage(bytes), logoBound, Qt::SmoothTransformation);
    QBuffer output;
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, "png");
    if (!writer.write(image))
        throw platform::AppError(QStringLiteral("Η εικόνα δεν διαβάζεται."));
    return output.data();
}

}  // namespace app
