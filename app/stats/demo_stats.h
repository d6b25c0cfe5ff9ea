#pragma once

#include "app/stats/order_stat.h"
#include "engine/catalog.h"
#include "engine/customers.h"
#include "platform/clock.h"

#include <QList>

namespace app {

// The statistics that demo mode shows: 43 orders of the demo customers over the
// last weeks, counted back from the clock's today, with two customers late.
// Item names come from the catalog, customer names from the list when given.
QList<OrderStat> demoStats(const engine::Catalog &catalog, const engine::Customers *customers,
                           const platform::Clock &clock);

}  // namespace app
