#pragma once

// What the customer history page shows of a CustomerHistory: the texts of its
// figures, usual items and orders. Plain values; the page draws them.
#include "app/stats/customer_history.h"
#include "platform/clock.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace ui {

struct HistoryFigure {
    QString label;
    QString value;
};

struct UsualRow {
    QString name;
    QString share;    // "5/8": in how many of the window's orders
    QString typical;  // "2 κιβ"
};

struct HistoryItemRow {
    QString name;
    QString quantity;  // "2 κιβ" as written, else "24 τεμ"
};

struct HistoryOrderRow {
    QString title;     // "Δε 02/03/2026"
    QString subtitle;  // source · rep
    QString items;     // "3 είδη"
    QList<HistoryItemRow> lines;
};

class CustomerHistoryRules {
public:
    static constexpr int sideBySideFrom = 700;
    static constexpr int usualShown = 15;
    static constexpr int ordersShown = 40;

    // "Δε" … "Κυ" of the date, in the display language.
    static QString shortWeekday(const QDate &date);
    // "σήμερα", "χθες", "πριν 5 ημέρες", "πριν 2 εβδομάδες": calendar days of the clock's zone.
    static QString ago(const QDateTime &time, const platform::Clock &clock);
    // The code and the newest record's sales rep, those that are not empty.
    static QString titleLine(const QString &code, const app::CustomerHistory &history);
    // Orders in six months, usually, last, average.
    static QList<HistoryFigure> figures(const app::CustomerHistory &history, const platform::Clock &clock);
    static QList<UsualRow> usualRows(const app::CustomerHistory &history);
    // The names of the usual items the newest order lacks, joined by ", ".
    static QString missingNames(const app::CustomerHistory &history);
    static QList<HistoryOrderRow> orderRows(const app::CustomerHistory &history, const platform::Clock &clock);
};

}  // namespace ui
