#pragma once

// What the warehouse collects for one day: every product of the day's recorded
// orders with its total and who takes how much of it.
#include "app/stats/order_stat.h"
#include "engine/learned_store_map.h"
#include "platform/clock.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace app {

// Recorded quantities: the pieces, and apart from them the boxes of lines whose
// pieces per box were not known.
struct PickAmount {
    double pieces = 0;
    double unsizedBoxes = 0;

    bool operator==(const PickAmount &) const = default;
};

struct PickLine {
    QString code;
    QString name;
    PickAmount total;
    engine::InsertionOrderedMap<QString, PickAmount> perCustomer;  // in the order customers were met

    bool operator==(const PickLine &) const = default;
};

// The pieces per box of an item code, none when unknown.
using PerBoxOf = std::function<std::optional<double>(const QString &code)>;

// What the list shows of an amount. With pieces per box: the whole of it in
// boxes to one decimal (halves away from zero) and in pieces, the unsized boxes
// counted at that size. Without: the unsized boxes as boxes and the pieces as
// pieces, each none when there are none of it (the pieces when there is nothing).
struct PickFigures {
    std::optional<double> boxes;
    std::optional<double> pieces;
};
PickFigures pickFigures(const PickAmount &amount, std::optional<double> perBox);

// One day of the list, its lines and its counts taken from the same records, so
// that what is printed is what the page shows.
struct PickDay {
    QDate day;
    bool byDelivery = false;
    QList<OrderStat> orders;  // ordersOn the day
    QList<PickLine> lines;    // by code
    int customers = 0;        // distinct customer names; an empty name counts once

    static PickDay of(const QList<OrderStat> &records, const QDate &day, bool byDelivery,
                      const platform::Clock &clock = platform::systemClock());
};

// The lines of the day's records: one per item code, sorted by code in
// character-code order; a record without a customer name counts under
// "Άγνωστος πελάτης".
QList<PickLine> pickList(const QList<OrderStat> &records, const QDate &day, bool byDelivery,
                         const platform::Clock &clock = platform::systemClock());

// The line's customers, largest quantity first (of equal ones the first met),
// each with its boxes when known, else its pieces: "Κάβα Α (2), Κάβα Β (1)";
// both with their units where boxes of unknown size meet pieces.
QString pickCustomers(const PickLine &line, std::optional<double> perBox);

// "Λίστα συλλογής 07-05-2025.xlsx".
QString pickFileName(const QDate &day, const QString &extension);

// The workbook "Λίστα συλλογής": code, name, boxes, pieces, customers.
QByteArray pickXlsx(const QList<PickLine> &lines, const PerBoxOf &perBoxOf);

// The printable A4 page, which opens the print dialog once shown.
QString pickHtml(const PickDay &pick, const PerBoxOf &perBoxOf, const QString &companyName);

// The text with &, <, > and " as HTML references; the apostrophe stays, and
// control characters, which a page cannot carry, are left out.
QString htmlEscaped(const QString &text);

}  // namespace app
