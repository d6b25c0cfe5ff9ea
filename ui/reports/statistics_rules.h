#pragma once

// What the statistics page shows of the records: the periods, the four figure
// tiles, the four top lists and the late customers. Plain values; the page
// draws them.
#include "app/stats/late_customers.h"
#include "app/stats/stats_totals.h"

#include <QList>
#include <QString>

namespace ui {

struct StatsPeriod {
    int days;  // 0: every record
    const char16_t *label;
};

enum class ShareTone { none, low, good };

struct StatsTile {
    QString caption;
    QString value;
    QString under;  // empty: no line
    ShareTone tone = ShareTone::none;
};

struct BarRow {
    QString label;
    QString value;
    double fraction = 0;  // of the first row's value; 0 when that is 0
    QString customer;     // the customer whose history a tap opens; empty: none
};

struct BarList {
    QString caption;
    QList<BarRow> rows;
};

struct LateRow {
    QString name;
    QString rhythm;
    QString since;  // "5 ημέρες πριν"
    QString rep;    // "—" when none
    QString chip;   // "αργεί 13 ημ."
    bool inWeeks = false;
    QString narrowLine;  // rhythm · "τελευταία …" · rep
};

class StatsRules {
public:
    static constexpr int wideFrom = 900;
    static constexpr int lateTableFrom = 700;
    static constexpr int lateShown = 15;
    static constexpr int goodShareFrom = 85;

    static const QList<StatsPeriod> &periods();
    // The tiles of the period's totals: orders, item lines, automatic share, corrections.
    static QList<StatsTile> tiles(const app::Totals &totals);
    // Customers, items, reps and sources: the ten largest of each.
    static QList<BarList> bars(const app::Totals &totals);
    // The first fifteen, most overdue first.
    static QList<LateRow> lateRows(const QList<app::LateCustomer> &late);
    // "16 πελάτες"; empty for none.
    static QString lateBadge(qsizetype count);
};

}  // namespace ui
