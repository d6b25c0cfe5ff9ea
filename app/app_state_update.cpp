#include "app/app_state.h"

#include "platform/errors.h"
#include "platform/system_kind.h"

#include <QPointer>

namespace app {

namespace {

// The channel publishes packages for Windows only.
QString notOffered()
{
    return QStringLiteral("Οι ενημερώσεις της εφαρμογής προσφέρονται μόνο στα Windows· σε αυτό το σύστημα "
                          "ενημερώνεται από τον διαχειριστή του.");
}

}  // namespace

QCoro::Task<std::optional<AppUpdate>> AppState::checkForUpdate(bool fromUser)
{
    const QPointer<AppState> self(this);
    if (!platform::onWindows()) {
        if (fromUser)
            throw platform::UpdateError(notOffered());
        co_return m_update;
    }
    try {
        QCoro::Task<std::optional<AppUpdate>> checking = checkUpdate(m_updateService);
        std::optional<AppUpdate> found = co_await std::move(checking);
        if (!self)
            co_return found;
        m_update = std::move(found);
        notify();
    } catch (...) {
        if (fromUser)
            throw;
    }
    if (!self)
        co_return std::nullopt;
    co_return m_update;
}

QCoro::Task<> AppState::installUpdate(AppUpdate update, std::function<void(double)> onProgress)
{
    if (!platform::onWindows())
        throw platform::AppError(notOffered());
    QCoro::Task<> installing = downloadAndInstall(std::move(update), std::move(onProgress), m_updateService);
    co_await std::move(installing);
}

}  // namespace app
