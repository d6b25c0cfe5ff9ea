#pragma once

#include "engine/row.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <utility>

namespace app {

// The order's details as (label, value), in the order the general workbook
// lists them. The labels, their order and the item header are also what the
// message reader recognises when such a workbook comes back as an order.
using OrderInfo = QList<std::pair<QString, QString>>;

// "Θέμα", "Κωδικός πελάτη", "Πελάτης", "Email", "Ημερομηνία" (DD/MM/YYYY HH:MM of
// the local time), "Αρ. παραγγελίας", "Παράδοση" (only when given), "Πωλητής".
OrderInfo orderInfo(const QString &customerName, const QString &customerCode, const QDateTime &date,
                    const QString &deliveryText, const QString &senderEmail, const QString &orderNo,
                    const QString &salesName, const QString &subject);

// The general order workbook: the subject as title, the details, then the item
// table with the lines to check shaded yellow. Throws AppError.
QByteArray buildOrderXlsx(const OrderInfo &info, const QList<engine::Row> &rows);

// The sheet name of every order workbook.
QString orderSheetName();

}  // namespace app
