/*
 * Turns a picked day into the plain values the picking page draws: the days on offer, a summary
 * line, and cards of rows. No state is kept between calls; today, the width class and the box
 * sizes come in as arguments. cards() groups the lines and leaves the text of each row to rowOf().
 */
#include "ui/reports/picking_rules.h"

#include "app/orders/delivery_date.h"
#include "app/stats/report_numbers.h"
#include "app/storage/counts.h"
#include "app/storage/translation.h"

#include <QMap>

namespace ui {

namespace {

// An empty customer means the product view: the key ends in "|" and the customers are listed under
// the name. A narrow row puts the code first in that line.
PickRow rowOf(const app::PickLine &line, const app::PickAmount &amount, const QString &customer, bool narrow,
              const std::optional<double> &perBox)
{
    PickRow row;
    row.key = line.code + u'|' + customer;
    row.code = line.code;
    row.name = line.name;
    QStringList under;
    if (narrow)
        under.append(line.code);
    if (customer.isEmpty())
        under.append(app::pickCustomers(line, perBox));
    row.under = under.join(QStringLiteral(" · "));
    const app::PickFigures figures = app::pickFigures(amount, perBox);
    // A missing figure leaves its field unset or empty, which the row widget uses to choose the
    // bold figure.
    if (figures.boxes)
        row.boxes = app::i18n::trf(QStringLiteral("{0} κιβ."), app::oneDecimalText(*figures.boxes));
    if (figures.pieces)
        row.pieces = app::i18n::trf(QStringLiteral("{0} τεμ."), app::oneDecimalText(*figures.pieces));
    return row;
}

}  // namespace

PickDayChoice PickingRules::dayChoice(const QDate &day, const QDate &today, bool byDelivery)
{
    PickDayChoice choice;
    choice.otherDay = today.addDays(byDelivery ? 1 : -1);
    choice.otherLabel = app::i18n::tr(byDelivery ? QStringLiteral("Αύριο") : QStringLiteral("Χθες"));
    // With today at 06/05/2025 and sent orders, 05/05 gives 1, while 03/05 gives 2 and puts its
    // date on the third chip.
    choice.selected = day == today ? 0 : day == choice.otherDay ? 1 : 2;
    choice.thirdLabel = choice.selected == 2 ? app::deliveryDmy(day) : app::i18n::tr(QStringLiteral("Άλλη ημέρα…"));
    choice.firstPickable = QDate(2024, 1, 1);
    // Sent orders cannot lie ahead, so their range ends today; deliveries from 06/05/2025 reach
    // 04/08/2025.
    choice.lastPickable = byDelivery ? today.addDays(daysAheadByDelivery) : today;
    return choice;
}

QString PickingRules::summary(const app::PickDay &pick)
{
    using app::i18n::trCount;
    return app::i18n::trf(
        QStringLiteral("{0}{1} · {2} · {3} · {4}"),
        pick.byDelivery ? app::i18n::tr(QStringLiteral("Παράδοση ")) : QString(), app::deliveryDmy(pick.day),
        trCount(pick.orders.size(), QStringLiteral("{0} παραγγελία"), QStringLiteral("{0} παραγγελίες")),
        trCount(pick.customers, QStringLiteral("{0} πελάτης"), QStringLiteral("{0} πελάτες")),
        trCount(pick.lines.size(), QStringLiteral("{0} είδος"), QStringLiteral("{0} είδη")));
}

QList<PickCard> PickingRules::cards(const app::PickDay &pick, bool byCustomer, bool narrow,
                                    const app::PerBoxOf &perBoxOf)
{
    // Without this the product view would return one card with no rows.
    if (pick.lines.isEmpty())
        return {};
    if (!byCustomer) {
        PickCard card;
        for (const app::PickLine &line : pick.lines)
            card.rows.append(rowOf(line, line.total, {}, narrow, perBoxOf(line.code)));
        return {card};
    }
    // QMap orders the names by their UTF-16 code units.
    QMap<QString, PickCard> byName;
    for (const app::PickLine &line : pick.lines) {
        // Looked up once per line and shared by its customers.
        const std::optional<double> perBox = perBoxOf(line.code);
        for (const auto &[customer, amount] : line.perCustomer) {
            // The first line of a customer creates the card; later ones add to it in line order.
            PickCard &card = byName[customer];
            card.customer = customer;
            card.rows.append(rowOf(line, amount, customer, narrow, perBox));
        }
    }
    return byName.values();
}

void PickingRules::toggle(QSet<QString> &ticked, const QString &key)
{
    // remove() tells whether the key was there, so a failed removal means it must be added.
    if (!ticked.remove(key))
        ticked.insert(key);
}

}  // namespace ui
