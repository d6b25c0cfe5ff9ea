#pragma once

#include "engine/xlsx_archive.h"

#include <QStringList>
#include <vector>

namespace engine {

// At most this many grid cells per read, over all worksheets, each row and grid
// counting one more: the empty cells and rows that pad out a sparse sheet are
// held in memory too.
inline constexpr qint64 kXlsxMaxCells = 8'000'000;

// An open workbook, for one read. Throws FormatError.
class _Book {
public:
    explicit _Book(const QByteArray &bytes);

    bool isDateStyle(qint64 styleIndex) const;

    // Takes cells from the budget of this read; past it the workbook is too large.
    void spendCells(qint64 count);

    XlsxArchive archive;
    QStringList sharedStrings;
    std::vector<bool> dateStyles;  // by cell-format index
    bool date1904 = false;
    QStringList sheetPaths;  // archive member names, in workbook order

private:
    qint64 m_cellsLeft = kXlsxMaxCells;
};

}  // namespace engine
