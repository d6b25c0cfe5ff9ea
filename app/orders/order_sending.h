#pragma once

#include "app/orders/order.h"
#include "app/storage/settings.h"

#include <QByteArray>
#include <QString>

namespace app {

// What a send says of the order, all taken from one snapshot of it.
struct SendTexts {
    // The customer's name, else the sender's display name, else "Άγνωστος πελάτης".
    QString customerLabel;
    QString fileName;
    // A single line: no control character of a sender or customer name survives.
    QString subject;
    QString body;
};

SendTexts sendTexts(const Order &order, const Settings &settings);

// The workbook in the layout the settings choose. The order's rows carry their
// totals; afm and delivery (DD/MM/YYYY or empty) come from the state. Throws AppError.
QByteArray orderWorkbook(const Order &order, const Settings &settings, const QString &customerLabel, const QString &afm,
                         const QString &delivery);

}  // namespace app
