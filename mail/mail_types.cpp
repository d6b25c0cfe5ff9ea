/*
 * Converts a time to a zone and drops what is below the minute: 10:15:42 becomes 10:15.
 */
#include "mail/mail_types.h"

namespace mail {

QDateTime toMinute(const QDateTime &when, const QTimeZone &zone)
{
    const QDateTime local = when.toTimeZone(zone);
    return QDateTime(local.date(), QTime(local.time().hour(), local.time().minute()), zone);
}

}  // namespace mail
