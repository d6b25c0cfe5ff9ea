/*
 * Answers a listing with an empty list once refuseWhenClosed lets it through, and fails every
 * read.
 */
#include "mail/no_mail_source.h"

namespace mail {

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

}  // namespace mail
