#include "app/orders/order.h"

#include <algorithm>

namespace app {

namespace {

const QLatin1String handOffNameStart("tradeloom_");

}  // namespace

int Order::toCheck() const
{
    return int(
        std::count_if(rows.begin(), rows.end(), [](const engine::Row &row) { return row.score < engine::sureScore; }));
}

QString handOffScanName(const QString &handOffId)
{
    return handOffNameStart + handOffId + QLatin1String(".repeat");
}

bool isHandOff(QStringView entryId)
{
    // A scan's entry id is "scan:" followed by its file name.
    const QLatin1String scanIdStart("scan:");
    return entryId.startsWith(scanIdStart) && entryId.sliced(scanIdStart.size()).startsWith(handOffNameStart);
}

}  // namespace app
