#include "mail/no_mail_source.h"

namespace mail {

namespace {

[[noreturn]] void throwUnavailable()
{
    throw platform::AppError(QStringLiteral("Αυτός ο τύπος λογαριασμού δεν είναι ακόμη διαθέσιμος."));
}

}  // namespace

QCoro::Task<QList<MailHeader>> NoMailSource::list(int)
{
    refuseWhenClosed();
    co_return {};
}

QCoro::Task<MailRead> NoMailSource::read(QString)
{
    throw platform::AppError(QStringLiteral("Δεν έχει οριστεί λογαριασμός email."));
    co_return {};
}

QCoro::Task<QList<MailHeader>> UnavailableSource::list(int)
{
    throwUnavailable();
    co_return {};
}

QCoro::Task<MailRead> UnavailableSource::read(QString)
{
    throwUnavailable();
    co_return {};
}

}  // namespace mail
