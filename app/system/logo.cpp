#include "app/system/logo.h"

#include "app/app_state.h"
#include "platform/background_work.h"
#include "app/orders/images.h"
#include "platform/errors.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPointer>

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

QCoro::Task<> AppState::setLogo(std::optional<QByteArray> bytes)
{
    const QPointer<AppState> self(this);
    std::optional<QByteArray> prepared;
    if (bytes) {
        auto preparing = platform::inBackground([bytes = std::move(*bytes)] { return prepareLogo(bytes); });
        prepared = co_await std::move(preparing);
        if (!self)
            co_return;
    }
    co_await m_storage.writeLogo(prepared);
    if (!self)
        co_return;
    m_logo = std::move(prepared);
    notify();
}

}  // namespace app
