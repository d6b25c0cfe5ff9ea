#pragma once

#include <QStringView>

namespace engine {

// The line looks like an order item: it has letters and a quantity, and is no
// bare quantity, total, contact, phone, address or order-number line.
bool looksLikeItem(QStringView line);

}  // namespace engine
