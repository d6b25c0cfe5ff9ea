#pragma once

#include "engine/row.h"
#include "platform/clock.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The flat order tables that a company's ERP imports directly: a preset of one
// ERP, or the user's own choice of columns.
namespace app {

struct ErpColumn {
    QString id;
    QString header;
    friend bool operator==(const ErpColumn &, const ErpColumn &) = default;
};

struct ErpPreset {
    QString format;  // the value of the setting "excelFormat"
    QString name;
    QList<ErpColumn> columns;
};

// "softone", "entersoft", "epsilon", in the order the format picker lists them.
const QList<ErpPreset> &erpPresets();

// The columns a user may choose for the format "custom", in the order offered.
const QList<ErpColumn> &customColumns();

// The columns of a format: a preset's own; for "custom" the known ids among
// customIds, in their order and with repeats; otherwise none, which stands for
// the general workbook.
QList<ErpColumn> erpColumns(const QString &format, const QStringList &customIds);

// Column id ("customerCode", "customer", "afm", "orderNo", "salesName", "note",
// "delivery") to the text every line carries; "date" is an ISO 8601 time.
using OrderDetails = QMap<QString, QString>;

// One row per order line under the columns' headers. The order's date is the
// details' "date", else today. Throws AppError.
QByteArray buildErpXlsx(const QList<ErpColumn> &columns, const OrderDetails &details, const QList<engine::Row> &rows,
                        const platform::Clock &clock = platform::systemClock());

}  // namespace app
