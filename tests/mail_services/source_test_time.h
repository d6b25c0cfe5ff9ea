#pragma once

// The moment the tests of the mail services read their sources at.
#include <QDateTime>
#include <QTimeZone>

namespace testsupport {

inline const QDateTime testNow(QDate(2026, 3, 10), QTime(12, 0, 30), QTimeZone::utc());

}  // namespace testsupport
