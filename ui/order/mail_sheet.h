#pragma once

// The phone's read message in a sheet, each line on the colour of what became of it.
#include "app/orders/order.h"
#include "ui/common/theme.h"
#include "ui/order/mail_pane_rules.h"

#include <functional>

class QWidget;

namespace ui {

// Only missed lines answer a tap, with missTap.
QWidget *mailSheetLines(const app::Order &order, const QList<PaneLine> &lines, Brightness brightness, QWidget *parent,
                        std::function<void(const QString &)> missTap);

}  // namespace ui
