#pragma once

#include "app/orders/workbook.h"

#include <QStringView>

#include <optional>

namespace app {

// The formats of the one style sheet, by their index in it.
enum class CellFormat { plain = 0, bold = 1, header = 2, toCheck = 3, toCheckBold = 4, title = 5 };

struct SheetCell {
    CellValue value;
    CellFormat format = CellFormat::plain;
};

struct SheetRow {
    int number = 0;          // from 1; rows left out stay empty
    QList<SheetCell> cells;  // from column A
    std::optional<double> height;
};

struct SheetLayout {
    QString name;
    QList<double> widths;  // from column A
    QList<SheetRow> rows;
    QString mergedRange;  // e.g. "A1:F1"; empty for none
};

// The workbook package of this one worksheet. Throws AppError.
QByteArray workbookOf(const SheetLayout &sheet);

// "A" for 0, "Z" for 25, "AA" for 26.
QString columnLetters(int column);

// The most characters (UTF-16 units) a cell holds.
inline constexpr qsizetype maxCellLength = 32767;

// Text for XML content and attributes: markup characters escaped; whatever XML
// cannot carry (control characters but tab, line feed and carriage return,
// U+007F–U+009F, lone surrogates, U+FFFE, U+FFFF) left out; of what is kept,
// at most `limit` characters, never half of a surrogate pair.
QString xmlText(QStringView text, qsizetype limit = maxCellLength);

// Plain decimal text: whole numbers as digits, fractions with a point and never
// an exponent (a whole fraction keeps ".0"). Only for finite values.
QString numberText(const engine::Number &number);

}  // namespace app
