#include "app/app_state.h"

#include "platform/errors.h"
#include "platform/lifetime_guard.h"
#include "platform/system_kind.h"

namespace app {

namespace {

// The channel publishes packages for Windows only.
QString notOffered()
{
    return QStringLiteral(
        "Σε αυτό το σύστημα δεν προσφέρονται ενημερώσεις της εφαρμογής· προσφέρονται μόνο στα Windows.");
}

}  // namespace

// Every result is a copy of the stored offer: g++ 12 moves a member named in
// co_return out of its object.
QCoro::Task<std::optional<AppUpdate>> AppState::checkForUpdate(bool fromUser)
{
    const platform::Guard guard(this);
    if (!platform::onWindows()) {
        if (fromUser)
            throw platform::UpdateError(notOffered());
        std::optional<AppUpdate> kept = m_update;
        co_return kept;
    }
    std::optional<AppUpdate> found;
    std::exception_ptr failure;
    try {
        QCoro::Task<std::optional<AppUpdate>> checking = checkUpdate(m_services.updateService);
        found = co_await guard(std::move(checking));
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (failure) {
        if (fromUser)
            std::rethrow_exception(failure);
        std::optional<AppUpdate> kept = m_update;
        co_return kept;
    }
    m_update = found;
    notify();
    co_return found;
}

QCoro::Task<> AppState::installUpdate(AppUpdate update, std::function<void(double)> onProgress)
{
    if (!platform::onWindows())
        throw platform::AppError(notOffered());
    QCoro::Task<> installing = downloadAndInstall(std::move(update), std::move(onProgress), m_services.updateService);
    co_await std::move(installing);
}

}  // namespace app
