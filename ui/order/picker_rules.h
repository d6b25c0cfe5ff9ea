#pragma once

// What the pickers and the not-items dialog decide, apart from their widgets.
#include "app/stats/order_stat.h"
#include "engine/customers.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace engine {
class Item;
}

namespace ui {

// The line under an item's name: its code and its pieces per box.
QString itemResultLine(const engine::Item &item);

// The positions of the customers whose norm of code, blank and name holds the
// norm of the query; every position for an empty query.
QList<qsizetype> customerMatches(const QList<engine::Customer> &customers, const QString &query);

// One customer offered for a repeat, with the second line that names its last order.
struct RepeatChoice {
    engine::Customer customer;
    QString subtitle;
};
// Per customer (by code, else by name in lower case) its newest record with
// items and a name, newest first; of equal times the first read.
QList<RepeatChoice> repeatChoices(const QList<app::OrderStat> &records);

// The desktop picker's highlight: back to the first result when it lies past
// the list, moved by one and never past either end.
int keptHighlight(int highlight, int count);
int movedHighlight(int highlight, int count, int step);
QString deskPickerFooter(int count, bool withInactive);

// The not-items dialog: the marked keys in character-code order, each shown in lower case.
struct NotItemEntry {
    QString key;
    QString shown;
};
QList<NotItemEntry> notItemEntries(const QStringList &keys);
QString notItemsTitle(qsizetype count);
QString notItemsEmptyText();

}  // namespace ui
