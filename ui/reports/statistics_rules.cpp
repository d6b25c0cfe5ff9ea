/*
 * Turns the period's totals and the late customers into display values: numbers become text,
 * captions are translated, and tones and bar lengths are chosen here. bars() runs four maps of the
 * totals through the barList template, lateRows() words the time since the last order with
 * sinceText(), and tiles() works straight from the totals. No call depends on an earlier one; the
 * one static is the constant list of periods.
 */
#include "ui/reports/statistics_rules.h"

#include "app/stats/report_numbers.h"
#include "app/storage/counts.h"
#include "app/storage/translation.h"

namespace ui {

namespace {

// value picks the number to rank and show, label words the row. Both receive the map's entry, so
// one template serves plain counts and structs alike. With opensHistory the row also carries its
// map key, which must then be the customer's name.
template <typename Map, typename Value, typename Label>
BarList barList(const QString &caption, const Map &map, Value value, Label label, bool opensHistory)
{
    BarList list{caption, {}};
    const auto entries = app::Totals::top(map, value);
    // The first entry sets the scale: values 8 and 2 give fractions 1 and 0.25. An empty list
    // yields 0 without calling first(), and a first value of 0 gives fractions of 0 instead of a
    // division by it.
    const double first = entries.isEmpty() ? 0 : double(value(entries.first().second));
    for (const auto &[key, counted] : entries) {
        const double shown = double(value(counted));
        list.rows.append({label(key, counted), app::oneDecimalText(shown), first > 0 ? shown / first : 0,
                          opensHistory ? key : QString()});
    }
    return list;
}

QString sinceText(int days)
{
    // Weeks are rounded down: 13 days stay days, 14 become 2 weeks and 20 are still 2. Since weeks
    // start at 2, their text needs no singular.
    return days < 14 ? app::i18n::trCount(days, QStringLiteral("{0} ημέρα πριν"), QStringLiteral("{0} ημέρες πριν"))
                     : app::i18n::trf(QStringLiteral("{0} εβδομάδες πριν"), days / 7);
}

}  // namespace

const QList<StatsPeriod> &StatsRules::periods()
{
    // Built at the first call and kept, so the returned reference stays valid. The labels are
    // handed out in Greek, without passing through tr().
    static const QList<StatsPeriod> all{
        {1, u"Σήμερα"}, {7, u"7 ημέρες"}, {30, u"30 ημέρες"}, {365, u"12 μήνες"}, {0, u"Όλα"}};
    return all;
}

QList<StatsTile> StatsRules::tiles(const app::Totals &totals)
{
    StatsTile orders{
        app::i18n::tr(QStringLiteral("Παραγγελίες")), app::i18n::countText(totals.orders),
        app::i18n::trCount(totals.byCustomer.size(), QStringLiteral("{0} πελάτης"), QStringLiteral("{0} πελάτες"))};
    StatsTile lines{app::i18n::tr(QStringLiteral("Γραμμές ειδών")), app::i18n::countText(totals.lines), {}};
    // Without orders there is no average and the line stays empty; 45 lines in 10 orders average
    // 4.5.
    if (totals.orders > 0)
        lines.under = app::i18n::trf(QStringLiteral("{0} ανά παραγγελία"),
                                     app::oneDecimalText(double(totals.lines) / totals.orders));
    StatsTile share{app::i18n::tr(QStringLiteral("Αυτόματη αναγνώριση")), QStringLiteral("—"),
                    app::i18n::tr(QStringLiteral("χωρίς διόρθωση"))};
    // Without lines there is no share, so the dash and the neutral tone stay. Otherwise 84 percent
    // is low and 85 already good.
    if (totals.lines > 0) {
        const int percent = app::wholePercent(totals.autoLines, totals.lines);
        share.value = QString::number(percent) + u'%';
        share.tone = percent < goodShareFrom ? ShareTone::low : ShareTone::good;
    }
    StatsTile fixed{app::i18n::tr(QStringLiteral("Διορθώσεις")), app::i18n::countText(totals.fixed),
                    totals.unsure == 0 ? app::i18n::tr(QStringLiteral("από τον χρήστη"))
                                       : app::i18n::trCount(totals.unsure, QStringLiteral("{0} έφυγε χωρίς έλεγχο"),
                                                            QStringLiteral("{0} έφυγαν χωρίς έλεγχο"))};
    return {orders, lines, share, fixed};
}

QList<BarList> StatsRules::bars(const app::Totals &totals)
{
    // Reps and sources map straight to a number, so the entry is its own value; customers and
    // items need a field picked from a struct.
    const auto orders = [](const auto &count) { return count; };
    const auto plain = [](const QString &key, const auto &) { return key; };
    return {
        barList(
            app::i18n::tr(QStringLiteral("Πελάτες (παραγγελίες)")), totals.byCustomer,
            [](const app::Totals::CustomerCount &count) { return count.orders; }, plain, true),
        barList(
            app::i18n::tr(QStringLiteral("Είδη (τεμάχια)")), totals.byItem,
            [](const app::Totals::ItemCount &count) { return count.qty; },
            [](const QString &code, const app::Totals::ItemCount &count) {
                return count.name + QStringLiteral("  ·  ") + code;
            },
            false),
        barList(app::i18n::tr(QStringLiteral("Πωλητές (παραγγελίες)")), totals.byRep, orders, plain, false),
        // A source is stored in Greek ("Φωνή") and shown in the clerk's language.
        barList(
            app::i18n::tr(QStringLiteral("Από πού ήρθαν")), totals.bySource, orders,
            [](const QString &source, const auto &) { return app::i18n::tr(source); }, false),
    };
}

QList<LateRow> StatsRules::lateRows(const QList<app::LateCustomer> &late)
{
    QList<LateRow> rows;
    // first(n) may not ask for more than the list holds, hence the minimum. The order is taken
    // over as given, so the list must arrive with the most overdue first.
    for (const app::LateCustomer &customer : late.first(std::min<qsizetype>(late.size(), lateShown))) {
        LateRow row;
        row.name = customer.name;
        row.rhythm = customer.rhythm;
        row.since = sinceText(customer.daysSince);
        row.rep = customer.rep.isEmpty() ? QStringLiteral("—") : customer.rep;
        // The chip tells the delay, not the time since the last order: with daysSince 30 and
        // overdue 13, since says 4 weeks and the chip 13 days. An overdue of 20 reads as 2 weeks.
        row.inWeeks = customer.overdue >= 14;
        row.chip = row.inWeeks ? app::i18n::trf(QStringLiteral("αργεί {0} εβδ."), customer.overdue / 7)
                               : app::i18n::trf(QStringLiteral("αργεί {0} ημ."), customer.overdue);
        QStringList line{customer.rhythm, app::i18n::trf(QStringLiteral("τελευταία {0}"), row.since)};
        // A missing rep is left out here, so the line does not end in a separator and a dash.
        if (!customer.rep.isEmpty())
            line.append(customer.rep);
        row.narrowLine = line.join(QStringLiteral(" · "));
        rows.append(row);
    }
    return rows;
}

QString StatsRules::lateBadge(qsizetype count)
{
    if (count == 0)
        return {};
    return QString::number(count) + u' '
           + app::i18n::tr(count == 1 ? QStringLiteral("πελάτης") : QStringLiteral("πελάτες"));
}

}  // namespace ui
