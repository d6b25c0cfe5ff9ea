/*
 * Turns orders, mail entries and plain values into the layout choice, the wording and the date
 * answers of the order screens, without touching a widget. The functions keep nothing between
 * calls: each works from its arguments, and takeAlternative is the only one that changes one. The
 * longer warnings list their entries up to the limits below, with bulletList writing those shown
 * and moreMark telling that some were left out. A delivery date takes two steps: deliveryPicker
 * gives the range and the starting day, then deliveryAfter turns the answer into a change or into
 * none.
 */
#include "ui/order/order_page_rules.h"

#include "app/orders/delivery_date.h"
#include "app/storage/counts.h"
#include "app/storage/translation.h"
#include "engine/analysis.h"
#include "engine/catalog_item.h"
#include "engine/row.h"
#include "ui/common/short_texts.h"
#include "ui/order/desk_table_rules.h"
#include "ui/order/mail_pane_rules.h"

#include <QSet>

namespace ui {

using app::i18n::tr;
using app::i18n::trf;

namespace {

// Entries written out before a list is cut. With 7 missed lines, six are listed and an ellipsis
// bullet follows; with exactly 6 there is no ellipsis.
constexpr int listedMissedLines = 6;
constexpr int listedDuplicateItems = 5;
constexpr int listedUnsentOrders = 5;
constexpr int pickerDaysBack = 7;
constexpr int pickerDaysAhead = 90;

QString bulletList(const QStringList &lines)
{
    QStringList bullets;
    for (const QString &line : lines)
        bullets << QStringLiteral("  • ") + line;
    return bullets.join(u'\n');
}

// Starts with its own line break because bulletList ends without one, so a text can place the two
// side by side.
QString moreMark(bool more)
{
    return more ? QStringLiteral("\n  • …") : QString();
}

double numberOf(const app::StatQuantity &quantity)
{
    // The generic lambda takes whichever number type the variant holds and widens it to double.
    return std::visit([](auto value) { return double(value); }, quantity);
}

}  // namespace

OrderLayout orderLayout(bool hasOrder, bool hasOnClose, bool embedded)
{
    // The missing order is tested first and outweighs both flags. With an order, embedded wins
    // over a close handler: both set gives the tablet, the handler alone the desktop, neither the
    // phone.
    if (!hasOrder)
        return OrderLayout::waiting;
    if (hasOnClose && !embedded)
        return OrderLayout::desktop;
    return embedded ? OrderLayout::tablet : OrderLayout::phone;
}

QString waitingTitle(const mail::MailHeader &entry)
{
    return entry.fromName.isEmpty() ? entry.fromEmail : entry.fromName;
}

QString waitingText(const std::optional<QString> &error)
{
    if (!error)
        return tr(QStringLiteral("Ανάγνωση email και συνημμένων…"));
    return trf(QStringLiteral("Το email δεν διαβάστηκε:\n\n{0}"), *error);
}

QStringList missedLines(const app::Order &order, const std::function<bool(const QString &)> &looksMissing)
{
    return missedOf(paneLines(order.read.lines, order.rows, looksMissing));
}

QStringList itemCodes(const QList<engine::Row> &rows)
{
    QStringList codes;
    // The set only answers whether a code was met; the list keeps the order of first appearance,
    // which a QSet would lose. Codes B, A, empty, B give B, A.
    QSet<QString> seen;
    for (const engine::Row &row : rows) {
        if (!row.code.isEmpty() && !seen.contains(row.code)) {
            seen.insert(row.code);
            codes << row.code;
        }
    }
    return codes;
}

std::optional<QString> checkText(int rowsToCheck, int inactiveRows, const QStringList &missed)
{
    // Each kind of finding adds its own entry, so an empty list at the end means there is nothing
    // to ask.
    QStringList lines;
    if (rowsToCheck > 0)
        lines << app::i18n::trCount(rowsToCheck, QStringLiteral("{0} γραμμή δεν έχει ελεγχθεί (κίτρινη)."),
                                    QStringLiteral("{0} γραμμές δεν έχουν ελεγχθεί (κίτρινες)."));
    if (inactiveRows > 0)
        lines << app::i18n::trCount(inactiveRows,
                                    QStringLiteral("{0} είδος είναι ανενεργό στον κατάλογο (μάλλον δεν υπάρχει πια)."),
                                    QStringLiteral("{0} είδη είναι ανενεργά στον κατάλογο (μάλλον δεν υπάρχουν πια)."));
    if (!missed.isEmpty()) {
        // The heading counts all missed lines, even when only the first six are written below it.
        lines << trf(QStringLiteral("{0} στην παραγγελία:\n{1}{2}"), missText(missed.size()),
                     bulletList(missed.mid(0, listedMissedLines)), moreMark(missed.size() > listedMissedLines));
    }
    if (lines.isEmpty())
        return std::nullopt;
    return lines.join(u'\n') + QStringLiteral("\n\n") + tr(QStringLiteral("Να συνεχίσω έτσι κι αλλιώς;"));
}

QString unitLabel(const QString &unit)
{
    // The lowered unit is itself the key of the translation, so spellings that differ only in case
    // share one entry.
    return tr(unit.toLower());
}

QString duplicateText(const app::Duplicate &duplicate, const app::Order &order, const platform::Clock &clock)
{
    const app::OrderStat &record = duplicate.record;
    // The sending time is moved to the clock's zone before its date is taken, since the day can
    // differ: 22:30 UTC is already the next day two hours further east.
    const QDate day = record.time.toTimeZone(clock.timeZone()).date();
    const QDate today = clock.today();
    const QString when = day == today               ? tr(QStringLiteral("σήμερα"))
                         : day == today.addDays(-1) ? tr(QStringLiteral("χθες"))
                                                    : day.toString(QStringLiteral("dd/MM"));
    QStringList items;
    for (const app::StatItem &item : record.items.mid(0, listedDuplicateItems)) {
        // A quantity text kept in the record wins; the number of pieces stands in only when that
        // text is empty.
        const QString quantity = item.qtyText.isEmpty() ? quantityNumber(numberOf(item.piecesOrZero())) : item.qtyText;
        items << item.name + u' ' + quantity + u' ' + unitLabel(item.unit);
    }
    // The total after «από» is the number of distinct item codes in the present order, not its
    // rows: five rows with four different codes count as 4.
    return trf(QStringLiteral("Για τον πελάτη «{0}» στάλθηκε {1} {2} ({3}) παραγγελία με τα ίδια είδη (ταιριάζουν {4} "
                              "από {5}):\n\n{6}{7}\n\nΜήπως ήρθε η ίδια παραγγελία δύο φορές (π.χ. και με email και "
                              "με Viber);"),
               record.customer, when, hhmm(record.time.toTimeZone(clock.timeZone())), record.source, duplicate.shared,
               itemCodes(order.rows).size(), bulletList(items), moreMark(record.items.size() > listedDuplicateItems));
}

QString deliveryLabel(const std::optional<QDate> &delivery)
{
    if (!delivery)
        return tr(QStringLiteral("Παράδοση: —"));
    return trf(QStringLiteral("Παράδοση: {0}"), app::deliveryText(*delivery));
}

QString deliveryTooltip(const std::optional<QDate> &delivery, const QString &deliveryText)
{
    // The origin of a date is read from deliveryText alone: a date with no wording beside it
    // counts as set by the clerk. Code that sets a date by hand has to empty that text, or the
    // tooltip goes on quoting the email.
    if (!delivery)
        return tr(QStringLiteral("Δεν γράφει ημερομηνία παράδοσης. Πατήστε για να την ορίσετε."));
    if (!deliveryText.isEmpty())
        return trf(QStringLiteral("Από το email: «{0}». Πατήστε για αλλαγή."), deliveryText);
    return tr(QStringLiteral("Ορίστηκε από εσάς. Πατήστε για αλλαγή."));
}

DeliveryPicker deliveryPicker(QDate today, const std::optional<QDate> &delivery)
{
    // With today 10 March and no date, the picker runs from 3 March to 8 June and opens on 11
    // March. The cancel label depends on the date too: it offers removal only when there is one to
    // remove.
    DeliveryPicker picker{today.addDays(-pickerDaysBack), today.addDays(pickerDaysAhead),
                          delivery.value_or(today.addDays(1)),
                          tr(delivery ? QStringLiteral("Χωρίς ημερομηνία") : QStringLiteral("Άκυρο"))};
    // The order's own date is always offered, however far it lies.
    if (delivery) {
        // Both ends can only move outwards, so the opening day stays inside the range. A delivery
        // on 1 March pulls the start back to 1 March and leaves the end alone.
        picker.first = std::min(picker.first, *delivery);
        picker.last = std::max(picker.last, *delivery);
    }
    return picker;
}

std::optional<std::optional<QDate>> deliveryAfter(const std::optional<QDate> &delivery, DeliveryAnswer answer,
                                                  QDate picked)
{
    // The outer optional tells whether anything changes, the inner one holds the new date or, when
    // empty, its removal.
    switch (answer) {
    case DeliveryAnswer::picked:
        return std::optional<QDate>(picked);
    case DeliveryAnswer::cleared:
        // An explicit empty date is returned here, because a plain nullopt would read as no
        // change. Clearing an order that has no date changes nothing.
        if (delivery)
            return std::optional<QDate>();
        return std::nullopt;
    case DeliveryAnswer::dismissed:
        return std::nullopt;
    }
    return std::nullopt;
}

QString inactiveTooltip()
{
    return tr(QStringLiteral("Το είδος είναι ανενεργό στον κατάλογο του ERP: μάλλον δεν υπάρχει πια."));
}

QString alternativeLink(const engine::Item &alternative)
{
    return QStringLiteral("→ ") + alternative.name();
}

QString alternativeTooltip(const engine::Item &alternative)
{
    return trf(QStringLiteral("Αλλαγή σε {0} {1} (ενεργό)"), alternative.code(), alternative.name());
}

void takeAlternative(engine::Row &row, const engine::Item &alternative)
{
    // Only these four fields are replaced; whatever else the row holds, such as its source line,
    // stays.
    row.code = alternative.code();
    row.name = alternative.name();
    row.score = 100;
    row.how = engine::how::correction;
}

QList<std::shared_ptr<app::Order>> unsentEdits(const QList<std::shared_ptr<app::Order>> &edited,
                                               const QList<mail::MailHeader> &listed)
{
    // Collecting the ids first makes each order one lookup instead of a walk through the inbox.
    // The result shares the order objects with the caller's list, and none of its pointers may be
    // null.
    QSet<QString> ids;
    for (const mail::MailHeader &entry : listed)
        ids.insert(entry.id);
    QList<std::shared_ptr<app::Order>> reachable;
    for (const std::shared_ptr<app::Order> &order : edited)
        if (ids.contains(order->header.id))
            reachable.append(order);
    // Newest first, as the list shows them.
    std::sort(reachable.begin(), reachable.end(),
              [](const auto &a, const auto &b) { return a->header.date > b->header.date; });
    return reachable;
}

QString unsentEditsText(const QList<std::shared_ptr<app::Order>> &orders)
{
    // A single order is named within the sentence, several as bullets. An empty list would fall
    // through to the plural text with a count of zero, so there should be at least one order.
    if (orders.size() == 1)
        return trf(QStringLiteral("Η παραγγελία «{0}» έχει αλλαγές που δεν έχουν σταλεί. Αν κλείσει τώρα το "
                                  "Brevanto, οι αλλαγές χάνονται."),
                   deskTitle(*orders.first()));
    QStringList names;
    for (const std::shared_ptr<app::Order> &order : orders.mid(0, listedUnsentOrders))
        names << deskTitle(*order);
    return trf(QStringLiteral("{0} παραγγελίες έχουν αλλαγές που δεν έχουν σταλεί:\n{1}{2}\n\nΑν κλείσει τώρα το "
                              "Brevanto, οι αλλαγές χάνονται."),
               app::i18n::countText(orders.size()), bulletList(names), moreMark(orders.size() > listedUnsentOrders));
}

bool clearsOpenOrder(const std::shared_ptr<app::Order> &open, const std::shared_ptr<app::Order> &own)
{
    // Testing own first keeps a page that never got an order from matching an empty open order.
    // The pointers are compared, so another object with the same contents is not the page's own.
    return own && open == own;
}

}  // namespace ui
