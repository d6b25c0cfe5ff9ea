#pragma once

#include "engine/item_lines.h"
#include "engine/quantity.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <optional>

namespace engine {

// The columns of an order table found in its header line.
struct TableHeader {
    qsizetype qtyColumn = 0;
    std::optional<qsizetype> unitColumn;
    friend bool operator==(const TableHeader &, const TableHeader &) = default;
};

bool isAddress(QStringView line);

// «ΣΥΝΟΛΟ 12 ΚΙΒΩΤΙΑ», «Σύνολο: 25»; not «Σύνολο βότκα 3».
bool isTotalLine(QStringView line);

// At least two distinct norm words of the line are column titles.
bool _isHeader(QStringView line);

// The quantity and unit columns of a table header line (cells joined by "|").
std::optional<TableHeader> _tableHeader(QStringView line);

// The line split at every "|", each cell trimmed, empty cells kept.
QStringList _cells(QStringView line);

// The quantity of a table row read from the header's columns; none when the
// quantity cell is empty or zero.
std::optional<QtyUnit> _tableQty(QStringView line, const TableHeader &header);

// The line opens a block that is not part of the order (a stock list, a return
// request, the header of a stock table).
bool _startsNotOrder(QStringView line);

// Greek landline and mobile numbers.
const QRegularExpression &_phone();
// Expressions of isAddress, matched against the plainUpper form of the line.
const QRegularExpression &_postalComma();
const QRegularExpression &_addrWords();
const QRegularExpression &_ordinalStreet();
// The keyword that opens a total line (plainUpper form, leading non-letters removed).
const QRegularExpression &_totalLine();

}  // namespace engine
