#pragma once

#include "engine/row.h"
#include "platform/json.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace app {

// A recorded quantity: whole and fractional numbers stay apart, so 12 and 12.0
// keep their own JSON forms.
using StatQuantity = std::variant<qint64, double>;

// One recorded order line that has a product code.
struct StatItem {
    QString code;
    QString name;
    QString qtyText;  // the quantity as written
    QString unit;
    // In pieces, as far as known; none (null in the file) for a line of boxes
    // whose pieces per box were not known, which counts by its boxes instead:
    // its boxes never pass for as many pieces.
    std::optional<StatQuantity> qty = StatQuantity(qint64(0));

    // The boxes of a line whose pieces were not known; none for any other line.
    std::optional<double> unsizedBoxes() const;
    // The pieces, 0 when they were not known.
    StatQuantity piecesOrZero() const { return qty.value_or(StatQuantity(qint64(0))); }

    bool operator==(const StatItem &) const = default;
};

// The record of one order that left the program, as "stats.json" keeps it.
// Records are values: every reader gets its own copy.
struct OrderStat {
    QString id;  // the inbox id; at most one record per id
    QDateTime time;
    QString customer;
    QString customerCode;
    QString rep;
    QString source;  // a label of orderSource
    QString via;     // "export", "sent", "email", "share" or "pylon"
    int lines = 0;   // = autoLines + fixed + unsure for every record the program makes
    int autoLines = 0;
    int fixed = 0;
    int unsure = 0;
    QList<StatItem> items;
    std::optional<QDate> delivery;

    // Counts the rows by how they were found and takes one item per row with a code.
    static OrderStat of(QString id, QDateTime time, QString customer, QString customerCode, QString rep, QString source,
                        QString via, const QList<engine::Row> &rows, std::optional<QDate> delivery);

    platform::Json toJson() const;
    // None when the value is not a usable record: not an object, no readable
    // time, or a count, list or quantity of the wrong type or out of range.
    static std::optional<OrderStat> fromJson(const platform::Json &value);

    bool operator==(const OrderStat &) const = default;
};

// A record's time as "t" holds it: local time to the millisecond, no zone.
QString recordTimeText(const QDateTime &time);

// A quantity in plain decimal notation; whole values without decimals.
QString quantityText(const StatQuantity &quantity);

// The id that OrderStat::fromJson reads from the value: the text of "id", the
// text "null" when there is none.
QString statIdOf(const platform::Json &record);

// The source label of an inbox id: "Email" for mails and messages, and for scans
// "Φωνή", "Viber / μήνυμα", "Σαρωμένο PDF" or "Φωτογραφία" by their ending.
QString orderSource(const QString &id);

// The time of an ISO 8601 text: a date, optionally "T" or a space and a time to
// the minute, second or fraction of a second, optionally "Z" or an offset
// (converted to local time); none when the text is no such time.
std::optional<QDateTime> parseTime(const QString &text);

// The salesperson named by the line "Παραγγελία από <name>" that the program
// writes at the top of every order mail; empty when no line names one.
QString repFromBody(const QString &text);

}  // namespace app
