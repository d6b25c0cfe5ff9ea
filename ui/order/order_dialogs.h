#pragma once

// The order page's dialogs, each opened over the context's window. The answer
// is the button's value (0 for the left one, 1 for the filled one), none when
// dismissed; the fields' texts are read before the dialog goes.
#include "ui/common/window_dialog.h"

#include <QDate>
#include <QString>

namespace ui {

struct DeliveryPicker;

WindowDialog *checkDialog(QWidget *context, const QString &title, const QString &text);
WindowDialog *duplicateDialog(QWidget *context, const QString &text);
WindowDialog *deleteScanDialog(QWidget *context);
// Before the program closes over edits that have not left: «Κλείσιμο χωρίς
// αποστολή» answers yes, the filled «Πίσω στις παραγγελίες» no.
WindowDialog *unsentEditsDialog(QWidget *context, const QString &text);

// A dialog with a text field whose text is kept in *text when it is answered.
WindowDialog *taxNumberDialog(QWidget *context, const QString &customerName, QString *text);
WindowDialog *productsDialog(QWidget *context, QString *text);
// The date shown when it is answered is kept in *picked.
WindowDialog *deliveryDialog(QWidget *context, const DeliveryPicker &setup, QDate *picked);
// The same under another title (translated here).
WindowDialog *dateDialog(QWidget *context, const QString &greekTitle, const DeliveryPicker &setup, QDate *picked);

}  // namespace ui
