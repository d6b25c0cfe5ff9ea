#pragma once

// What the picking page shows of one day: its day choices, its summary and its
// line rows by product or by customer. Plain values; the page draws them.
#include "app/stats/pick_list.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

namespace ui {

struct PickDayChoice {
    QDate otherDay;       // tomorrow by delivery, else yesterday
    QString otherLabel;   // "Αύριο" or "Χθες"
    QString thirdLabel;   // the chosen day, or "Άλλη ημέρα…"
    int selected = 0;     // 0 today, 1 the other day, 2 the third chip
    QDate firstPickable;  // the date picker's range
    QDate lastPickable;
};

struct PickRow {
    QString key;  // code + "|" + customer; the customer is empty by product
    QString code;
    QString name;
    QString under;                 // the muted line under the name; may be empty
    std::optional<QString> boxes;  // "3 κιβ." with pieces per box, or for boxes of unknown size
    QString pieces;                // "36 τεμ."; empty for boxes of unknown size alone
};

struct PickCard {
    QString customer;  // empty by product
    QList<PickRow> rows;
};

class PickingRules {
public:
    static constexpr int narrowBelow = 600;
    static constexpr int daysAheadByDelivery = 90;

    static PickDayChoice dayChoice(const QDate &day, const QDate &today, bool byDelivery);
    // The day after a change of the switch: tomorrow by delivery, else today.
    static QDate dayAfterSwitch(const QDate &today, bool byDelivery) { return byDelivery ? today.addDays(1) : today; }
    // "Παράδοση 07/05/2025 · 3 παραγγελίες · 2 πελάτες · 5 είδη".
    static QString summary(const app::PickDay &pick);
    // One card of every line by product; by customer one card per customer
    // label, by name in character-code order, with that customer's quantities.
    static QList<PickCard> cards(const app::PickDay &pick, bool byCustomer, bool narrow, const app::PerBoxOf &perBoxOf);
    // Ticks a row that was not ticked and unticks one that was.
    static void toggle(QSet<QString> &ticked, const QString &key);
};

}  // namespace ui
