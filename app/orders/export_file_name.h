#pragma once

#include <QDateTime>
#include <QString>

namespace app {

// The name of an order workbook: the customer (without the characters file
// names cannot hold, at most 60 characters; "Άγνωστος πελάτης" when nothing is
// left), " - ", the order's date as DD-MM-YYYY, ".xlsx".
QString exportFileName(const QString &customer, const QDateTime &time);

}  // namespace app
