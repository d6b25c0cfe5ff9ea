#pragma once

#include "engine/xlsx_book_p.h"
#include "engine/xlsx_reader.h"

namespace engine {

inline constexpr qint64 kXlsxMaxRows = 1'048'576;
inline constexpr qint64 kXlsxMaxColumns = 16'384;

// The cell texts of the worksheet at this archive path; a path that is not in the
// archive gives an empty grid. Spends the book's cell budget. Throws FormatError.
Grid readGrid(XlsxBook &book, const QString &path);

}  // namespace engine
