/*
 * Composes what goes out with an order: the mail texts and the workbook. sendTexts picks a
 * customer label first, because the file name, subject and body all build on it. orderWorkbook
 * lets the settings choose between the configured columns and the general layout, and passes the
 * order's rows on unchanged.
 */
#include "app/orders/order_sending.h"

#include "app/orders/erp_columns.h"
#include "app/orders/export_file_name.h"
#include "app/orders/order_workbook.h"
#include "base/user_text.h"

#include <QStringList>

namespace app {

namespace {

QString customerLabelOf(const Order &order)
{
    // A customer with an empty name falls through to the sender, just like no customer.
    if (order.customer && !order.customer->name.isEmpty())
        return order.customer->name;
    if (!order.read.fromName.isEmpty())
        return order.read.fromName;
    return QStringLiteral("Άγνωστος πελάτης");
}

// A mail subject is one header line: what would break it becomes a space.
QString singleLine(QString text)
{
    // Each control character is replaced by one space, so a name holding a line feed between A and
    // B gives "A B".
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    return text;
}

}  // namespace

SendTexts sendTexts(const Order &order, const Settings &settings)
{
    SendTexts texts;
    texts.customerLabel = customerLabelOf(order);
    // The label is never empty, so the fallback name in exportFileName applies only when filtering
    // and trimming leave nothing of it.
    texts.fileName = exportFileName(texts.customerLabel, order.header.date);

    QString subject = QStringLiteral("Παραγγελία: ") + texts.customerLabel;
    if (!settings.salesName.isEmpty())
        subject += QStringLiteral(" (") + settings.salesName + u')';
    // Cleaning the finished subject covers the customer's and the salesperson's names together.
    texts.subject = singleLine(subject);

    QStringList body{QStringLiteral("Παραγγελία από ")
                     + (settings.salesName.isEmpty() ? QStringLiteral("πωλητή") : settings.salesName)};
    QString customerLine = QStringLiteral("Πελάτης: ") + texts.customerLabel;
    if (order.customer && !order.customer->code.isEmpty())
        customerLine += QStringLiteral(" (") + order.customer->code + u')';
    body.append(customerLine);
    // Notes are put in the body only for a hand-off, told by its entry id.
    if (isHandOff(order.header.id))
        body.append(base::greek(order.read.notes));
    QString count = QString::number(order.rows.size()) + QStringLiteral(" είδη");
    // Twelve rows with three under the sure score give "12 είδη, 3 χωρίς έλεγχο (κίτρινα στο
    // Excel)"; with none under it the second part is left out.
    if (const int toCheck = order.toCheck(); toCheck > 0)
        count += QStringLiteral(", ") + QString::number(toCheck) + QStringLiteral(" χωρίς έλεγχο (κίτρινα στο Excel)");
    body.append(count);
    // Joined with line feeds, the empty string leaves a blank line before the mail's subject.
    body.append(QString());
    body.append(QStringLiteral("Από το email: ") + order.read.subject);
    texts.body = body.join(u'\n');
    return texts;
}

QByteArray orderWorkbook(const Order &order, const Settings &settings, const QString &customerLabel, const QString &afm,
                         const QString &delivery)
{
    const QString customerCode = order.customer ? order.customer->code : QString();
    const QList<ErpColumn> columns = erpColumns(settings.excelFormat, settings.excelColumns);
    // A non-empty column list selects the configured layout; an empty one falls through to the
    // general workbook.
    if (!columns.isEmpty()) {
        // Without a customer the label stands in for the name here, while the general workbook
        // below gets an empty name. afm is used only in this branch.
        const OrderDetails details{
            {QStringLiteral("date"), order.header.date.toString(Qt::ISODate)},
            {QStringLiteral("customerCode"), customerCode},
            {QStringLiteral("customer"), order.customer ? order.customer->name : customerLabel},
            {QStringLiteral("afm"), afm},
            {QStringLiteral("orderNo"), order.orderNo},
            {QStringLiteral("salesName"), settings.salesName},
            {QStringLiteral("note"), order.read.subject},
            {QStringLiteral("delivery"), delivery},
        };
        return buildErpXlsx(columns, details, order.rows);
    }
    // Most of these arguments are QStrings, so the compiler would not notice two of them swapped.
    const OrderInfo info =
        orderInfo(order.customer ? order.customer->name : QString(), customerCode, order.header.date, delivery,
                  order.read.fromEmail, order.orderNo, settings.salesName, order.read.subject);
    return buildOrderXlsx(info, order.rows);
}

}  // namespace app
