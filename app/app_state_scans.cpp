#include "app/app_state.h"

#include "platform/errors.h"

namespace app {

QCoro::Task<> AppState::loadScans()
{
    m_scans.clear();
    co_return;
}

QCoro::Task<mail::MailRead> AppState::_readScan(QString id)
{
    (void)id;
    throw platform::AppError(QStringLiteral("Η σάρωση δεν βρέθηκε."));
    co_return {};
}

}  // namespace app
