#pragma once

// A stored order's statistics as the key figures read them.
#include "app/stats/order_stat.h"

#include <QDateTime>
#include <QString>

namespace testsupport {

// Of the time, with so many lines and of them so many matched without the clerk.
inline app::OrderStat orderStat(const QDateTime &time, int lines = 0, int autoLines = 0)
{
    app::OrderStat stat;
    stat.id = QStringLiteral("id");
    stat.time = time;
    stat.lines = lines;
    stat.autoLines = autoLines;
    stat.fixed = lines - autoLines;
    return stat;
}

}  // namespace testsupport
