#pragma once

#include "engine/xlsx_archive_p.h"

#include <QStringList>
#include <vector>

namespace engine {

// An open workbook, for one read. Throws FormatError.
class XlsxBook {
public:
    XlsxBook(const QByteArray &bytes, const XlsxLimits &limits);

    bool isDateStyle(qint64 styleIndex) const;

    // Takes cells from the budget of this read; past it the workbook is too large.
    void spendCells(qint64 count);

    XlsxArchive archive;
    QStringList sharedStrings;
    std::vector<bool> dateStyles;  // by cell-format index
    bool date1904 = false;
    QStringList sheetPaths;  // archive member names, in workbook order

private:
    qint64 m_cellsLeft;
};

}  // namespace engine
