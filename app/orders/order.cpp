#include "app/orders/order.h"

#include <algorithm>

namespace app {

int Order::toCheck() const
{
    return int(
        std::count_if(rows.begin(), rows.end(), [](const engine::Row &row) { return row.score < engine::sureScore; }));
}

}  // namespace app
