#pragma once

#include <QString>
#include <optional>

namespace engine {

// A whole number written as one: optional sign and digits, within 64 bits.
std::optional<qint64> _integer(QStringView text);

// A numeric cell value as the rest of the program expects it: whole numbers
// without a decimal point, otherwise the shortest text that reads back as the
// same double. A value that is no number is returned as it is.
QString _number(const QString &value);

// A date-formatted cell value as "Y-MM-DD HH:MM:SS" (a fraction of a day in the
// 1900 system as "HH:MM:SS"). A value that is no number is returned as it is;
// one outside the years 1 to 9999 is no date a writer meant and reads as a number.
QString _date(const QString &value, bool date1904);

}  // namespace engine
