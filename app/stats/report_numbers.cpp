#include "app/stats/report_numbers.h"

#include <cmath>

namespace app {

QString oneDecimalText(double value)
{
    const double tenths = std::round(value * 10);
    if (tenths == 0)
        return QStringLiteral("0");
    if (std::fmod(tenths, 10) == 0)
        return QString::number(tenths / 10, 'f', 0);
    return QString::number(tenths / 10, 'f', 1).replace(u'.', u',');
}

int wholePercent(qint64 part, qint64 whole)
{
    if (whole <= 0)
        return 0;
    const qint64 twice = 200 * part;
    // Halves away from zero for either sign of the part.
    return int(twice >= 0 ? (twice + whole) / (2 * whole) : -((-twice + whole) / (2 * whole)));
}

}  // namespace app
