#pragma once

#include "engine/customers.h"
#include "engine/row.h"
#include "mail/mail_types.h"

#include <QDate>
#include <QList>
#include <optional>

namespace app {

// One order being worked on: built when an entry is opened, changed by the order screens.
struct Order {
    mail::MailHeader header{};
    mail::MailRead read{};
    std::optional<engine::Customer> customer{};
    bool customerSure = false;
    QString orderNo{};
    QList<engine::Row> rows{};
    std::optional<QDate> delivery{};
    QString deliveryText{};
    // Counts the analyses started for the order: only the newest may set its rows.
    quint64 analysesStarted = 0;

    // Rows under the sure score, which the screens mark for checking.
    int toCheck() const;
};

// An order handed off from the sibling field-sales app is kept as a repeat scan
// under this name, made of its 36-character hand-off id.
QString handOffScanName(const QString &handOffId);
// The inbox entry is such an order.
bool isHandOff(QStringView entryId);

}  // namespace app
