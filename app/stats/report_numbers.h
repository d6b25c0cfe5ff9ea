#pragma once

// The numbers that screens and printed pages show of the records.
#include "app/stats/order_stat.h"

#include <QString>

namespace app {

// A recorded quantity as the number it stands for.
inline double quantityValue(const StatQuantity &quantity)
{
    return std::visit([](auto value) { return double(value); }, quantity);
}

// A whole value as a whole number, any other with one decimal and a decimal
// comma, rounded (halves away from zero) before it is written: 3 for 2.96,
// 2,5 for 2.5, 0 for -0.04.
QString oneDecimalText(double value);

// round(100 × part ÷ whole), halves away from zero, in whole numbers, so that a
// share on the half is never rounded down by floating point; 0 without a whole.
int wholePercent(qint64 part, qint64 whole);

}  // namespace app
