#pragma once

// What the order page decides, apart from its widgets: the layout, the texts of
// its waiting screen, chips and checks, and the missed mail lines.
#include "app/orders/order.h"
#include "app/stats/stats_queries.h"
#include "platform/clock.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace engine {
class Item;
struct Row;
}  // namespace engine

namespace ui {

enum class OrderLayout { waiting, desktop, tablet, phone };

// No order yet: waiting; a closing host that does not embed: the desktop;
// embedded: the tablet; otherwise the phone.
OrderLayout orderLayout(bool hasOrder, bool hasOnClose, bool embedded);

// The entry's sender name, else its address.
QString waitingTitle(const mail::MailHeader &entry);
// While opening: the reading text; after a failure: what failed.
QString waitingText(const std::optional<QString> &error);

// The read message's lines that no row comes from and that look like items,
// trimmed, in order; equal lines are kept apart.
QStringList missedLines(const app::Order &order, const std::function<bool(const QString &)> &looksMissing);

// The distinct non-empty item codes of the rows.
QStringList itemCodes(const QList<engine::Row> &rows);

// The warning before passing on; none when nothing needs checking.
std::optional<QString> checkText(int rowsToCheck, int inactiveRows, const QStringList &missed);

// The warning about an earlier order of the same customer with the same items.
QString duplicateText(const app::Duplicate &duplicate, const app::Order &order, const platform::Clock &clock);

// The unit of a row or record as the screens show it, in lower case.
QString unitLabel(const QString &unit);

QString deliveryLabel(const std::optional<QDate> &delivery);
QString deliveryTooltip(const std::optional<QDate> &delivery, const QString &deliveryText);

// How the delivery date picker opens.
struct DeliveryPicker {
    QDate first;
    QDate last;
    QDate initial;
    QString cancelLabel;
};
DeliveryPicker deliveryPicker(QDate today, const std::optional<QDate> &delivery);

enum class DeliveryAnswer { picked, cleared, dismissed };
// The order's new delivery date after the picker; none when it stays as it was.
// Only «Χωρίς ημερομηνία» removes a date: Escape or a click beside the picker
// keeps it.
std::optional<std::optional<QDate>> deliveryAfter(const std::optional<QDate> &delivery, DeliveryAnswer answer,
                                                  QDate picked = {});

QString inactiveTooltip();
QString alternativeLink(const engine::Item &alternative);
QString alternativeTooltip(const engine::Item &alternative);
// The row becomes the alternative as a correction.
void takeAlternative(engine::Row &row, const engine::Item &alternative);

// The orders the clerk has edited and not passed on, among the entries the
// inbox still lists (an entry gone from it cannot be reached any more).
QList<std::shared_ptr<app::Order>> unsentEdits(const QList<std::shared_ptr<app::Order>> &edited,
                                               const QList<mail::MailHeader> &listed);
// The question before the program closes over them, naming their customers.
QString unsentEditsText(const QList<std::shared_ptr<app::Order>> &orders);

// A page that goes clears the open order only while that is still its own.
bool clearsOpenOrder(const std::shared_ptr<app::Order> &open, const std::shared_ptr<app::Order> &own);

}  // namespace ui
