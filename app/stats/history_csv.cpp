/*
 * Writes a header and then one row for each item, repeating the record's time and customer; a
 * record without items leaves no row.
 */
#include "app/stats/history_csv.h"

#include <QStringList>

namespace app {

namespace {

// The apostrophe is added before the quoting, so it lands inside the quotes: -5 becomes "'-5". A
// quote in the text is doubled.
QString csvCell(QString text)
{
    static const QString formulaStarts = QStringLiteral("=+@-\t\r");
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        text.prepend(u'\'');
    return u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString row(const QStringList &cells)
{
    QStringList written;
    written.reserve(cells.size());
    for (const QString &text : cells)
        written.append(csvCell(text));
    return written.join(u';');
}

}  // namespace

QByteArray historyCsv(const QList<OrderStat> &records)
{
    QStringList rows{row({QStringLiteral("Ημερομηνία"), QStringLiteral("Πελάτης"), QStringLiteral("Κωδικός πελάτη"),
                          QStringLiteral("Είδος"), QStringLiteral("Περιγραφή"), QStringLiteral("Ποσότητα"),
                          QStringLiteral("Μονάδα"), QStringLiteral("Τεμάχια")})};
    for (const OrderStat &record : records) {
        const QString time = recordTimeText(record.time);
        // An item without a piece count leaves its last cell empty, which keeps it apart from 0.
        for (const StatItem &item : record.items)
            rows.append(row({time, record.customer, record.customerCode, item.code, item.name, item.qtyText, item.unit,
                             item.qty ? quantityText(*item.qty) : QString()}));
    }
    return QByteArray("\xEF\xBB\xBF") + rows.join(QStringLiteral("\r\n")).toUtf8();
}

}  // namespace app
