#pragma once

#include <QRegularExpression>
#include <QString>

namespace engine {

// The customer's order number after one of its labels («Παραγγελία αρ. 4521»,
// «PO: 12-77/B»), matched against plainUpper text; group 1 is the number, a
// digit and at least two more characters.
const QRegularExpression &_orderRe();

// The line gives the order's number, in the form findOrderNo reads or in the
// plain ones customers write («Αρ. παραγγελίας 4471», «Παραγγελία νούμερο 3»,
// «Order no. 7»), the label starting a word. Such a line is never an item.
bool isOrderNumberLine(QStringView line);

}  // namespace engine
