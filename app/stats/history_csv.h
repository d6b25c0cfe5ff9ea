#pragma once

#include "app/stats/order_stat.h"

#include <QByteArray>
#include <QList>

namespace app {

// Every recorded order line as a spreadsheet reads it: UTF-8 with a byte-order
// mark, ";" between cells, CRLF between rows, each cell in double quotes, and a
// cell that a spreadsheet would take for a formula led by an apostrophe.
QByteArray historyCsv(const QList<OrderStat> &records);

}  // namespace app
