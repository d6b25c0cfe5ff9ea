/*
 * Turns a CustomerHistory into ready texts and keeps no state: the results depend on the history,
 * the clock and the display language. Days are taken in the clock's time zone, both for the age of
 * the last order and for the dates in the list. The usual items and the orders are cut to the
 * header's limits, keeping the front of the list in the order the history gives.
 */
#include "ui/reports/customer_history_rules.h"

#include "app/orders/delivery_date.h"
#include "app/stats/report_numbers.h"
#include "app/storage/counts.h"
#include "app/storage/translation.h"

#include <array>
#include <cmath>

namespace ui {

namespace {

// Converts before taking the date, as the day can differ: 22:30 UTC on 2 March is already 3 March
// in a zone two hours ahead.
QDate localDate(const QDateTime &time, const platform::Clock &clock)
{
    return time.toTimeZone(clock.timeZone()).date();
}

// A written quantity wins over the count in pieces: "2" with the unit "ΚΙΒ" gives "2 κιβ".
QString itemQuantity(const app::StatItem &item)
{
    if (!item.qtyText.isEmpty())
        return item.qtyText + u' ' + item.unit.toLower();
    return app::i18n::trf(QStringLiteral("{0} τεμ"), app::oneDecimalText(app::quantityValue(item.piecesOrZero())));
}

}  // namespace

// The date must be valid: dayOfWeek() runs from 1 for Monday to 7 for Sunday, hence the minus one,
// but is 0 for an invalid date, which has no entry.
QString CustomerHistoryRules::shortWeekday(const QDate &date)
{
    static constexpr std::array<const char16_t *, 7> names{u"Δε", u"Τρ", u"Τε", u"Πε", u"Πα", u"Σα", u"Κυ"};
    return app::i18n::tr(QString::fromUtf16(names[date.dayOfWeek() - 1]));
}

QString CustomerHistoryRules::ago(const QDateTime &time, const platform::Clock &clock)
{
    const qint64 days = localDate(time, clock).daysTo(clock.today());
    if (days == 0)
        return app::i18n::tr(QStringLiteral("σήμερα"));
    if (days == 1)
        return app::i18n::tr(QStringLiteral("χθες"));
    // Weeks start at 14 days, so a single week is never named: 13 days stay days, and 20 give 20 /
    // 7 = 2 weeks.
    if (days < 14)
        return app::i18n::trf(QStringLiteral("πριν {0} ημέρες"), days);
    return app::i18n::trf(QStringLiteral("πριν {0} εβδομάδες"), days / 7);
}

QString CustomerHistoryRules::titleLine(const QString &code, const app::CustomerHistory &history)
{
    QStringList parts;
    if (!code.isEmpty())
        parts.append(code);
    if (!history.orders.isEmpty() && !history.orders.first().rep.isEmpty())
        parts.append(history.orders.first().rep);
    return parts.join(QStringLiteral(" · "));
}

QList<HistoryFigure> CustomerHistoryRules::figures(const app::CustomerHistory &history, const platform::Clock &clock)
{
    const std::optional<QDateTime> last = history.last();
    return {
        {app::i18n::tr(QStringLiteral("Παραγγελίες (6 μήνες)")), app::i18n::countText(history.count)},
        {app::i18n::tr(QStringLiteral("Συνήθως")), history.rhythm.isEmpty() ? QStringLiteral("—") : history.rhythm},
        {app::i18n::tr(QStringLiteral("Τελευταία")), last ? ago(*last, clock) : QStringLiteral("—")},
        {app::i18n::tr(QStringLiteral("Μέσος όρος")),
         app::i18n::trCount(qint64(std::round(history.avgItems)), QStringLiteral("{0} είδος"),
                            QStringLiteral("{0} είδη"))},
    };
}

QList<UsualRow> CustomerHistoryRules::usualRows(const app::CustomerHistory &history)
{
    QList<UsualRow> rows;
    // first() must not be asked for more than the list holds, hence the minimum: 20 items give 15,
    // 3 give 3.
    for (const app::UsualItem &item : history.usual.first(std::min<qsizetype>(history.usual.size(), usualShown)))
        rows.append({item.name, QStringLiteral("%1/%2").arg(item.count).arg(history.count), item.typical.toLower()});
    return rows;
}

QString CustomerHistoryRules::missingNames(const app::CustomerHistory &history)
{
    QStringList names;
    for (const app::UsualItem &item : history.missing)
        names.append(item.name);
    return names.join(QStringLiteral(", "));
}

// The rows follow history.orders from its start with none skipped, as the page finds an order's id
// by the row's index.
QList<HistoryOrderRow> CustomerHistoryRules::orderRows(const app::CustomerHistory &history,
                                                       const platform::Clock &clock)
{
    QList<HistoryOrderRow> rows;
    for (const app::OrderStat &record : history.orders.first(std::min<qsizetype>(history.orders.size(), ordersShown))) {
        const QDate day = localDate(record.time, clock);
        HistoryOrderRow row;
        row.title = shortWeekday(day) + u' ' + app::deliveryDmy(day);
        QStringList subtitle{record.source};
        if (!record.rep.isEmpty())
            subtitle.append(record.rep);
        row.subtitle = subtitle.join(QStringLiteral(" · "));
        row.items = app::i18n::trCount(record.items.size(), QStringLiteral("{0} είδος"), QStringLiteral("{0} είδη"));
        for (const app::StatItem &item : record.items)
            row.lines.append({item.name, itemQuantity(item)});
        rows.append(row);
    }
    return rows;
}

}  // namespace ui
