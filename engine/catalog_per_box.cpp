/*
 * Works out pieces per box from two independent sources. loadPerBox picks the code and pieces
 * columns of a sheet by their headers and turns the rows into a map, while perBoxFromName looks
 * for a count inside an item name. Cells go through readDecimal, which trims before it parses;
 * counts in names are plain digits caught by the patterns.
 */
#include "engine/catalog_per_box.h"

#include "engine/catalog_columns_p.h"
#include "engine/expressions.h"
#include "engine/format_error.h"
#include "engine/strict_number.h"
#include "engine/white_space.h"

#include <QRegularExpression>

namespace engine {

std::optional<double> readDecimal(QStringView text)
{
    return parseDecimal(trimmedView(text));
}

std::optional<double> perBoxFromName(QStringView name)
{
    // The lookbehind of the second pattern keeps a count from starting inside a longer number or
    // right after another factor. «6X0.7LT» gives 6, but «2X6X0.7LT» gives nothing: 2 is not
    // followed by a size with a unit, and 6 stands after an X.
    static const QRegularExpression patterns[] = {
        re(QStringLiteral(R"((?:KIB|ΚΙΒ)\s*(\d{1,3})\s*(?:TMX|ΤΜΧ))"), true),
        re(QStringLiteral(R"((?<![\dΧX])(\d{1,2})\s*[xXχΧ]\s*\d+(?:[.,]\d+)?\s*(?:KG|LT?|CL|ML|GR?)\b)"), true),
    };
    for (const QRegularExpression &pattern : patterns) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        const int count = match.capturedView(1).toInt();
        // A count of 0 or 1 lets the next pattern try: «ΚΙΒ 1 ΤΜΧ 6X1LT» yields 1 first and then
        // 6.
        if (count > 1)
            return count;
    }
    return std::nullopt;
}

PerBoxMap loadPerBox(const Sheet &sheet)
{
    static const ColumnRule codeRule{{QStringLiteral("Κωδικός"), QStringLiteral("Κωδικός Είδους")},
                                     {QStringLiteral("ΚΩΔΙΚ"), QStringLiteral("ΚΩΔ "), QStringLiteral("CODE")},
                                     {QStringLiteral("ΒΟΗΘ"), QStringLiteral("ΕΡΓΟΣΤ")}};
    static const ColumnRule piecesRule{{QStringLiteral("Τεμ/Κιβώτιο")},
                                       {QStringLiteral("ΚΙΒΩΤ"), QStringLiteral("ΣΧΕΣΗ"), QStringLiteral("ΣΥΝΤΕΛ"),
                                        QStringLiteral("ΤΕΜ ΚΙΒ"), QStringLiteral("PER BOX"),
                                        QStringLiteral("PER CASE")}};
    const auto codeColumn = pickCol(sheet.columns, codeRule);
    const auto piecesColumn = pickCol(sheet.columns, piecesRule);
    if (!codeColumn || !piecesColumn)
        throw FormatError(
            QStringLiteral("Το αρχείο χρειάζεται στήλη «Κωδικός» και στήλη «Τεμ/Κιβώτιο».\n\nΣτήλες του αρχείου: {0}"),
            {listedHeaders(sheet.columns)});
    PerBoxMap perBox;
    const qsizetype codeAt = sheet.at(codeColumn);
    const qsizetype piecesAt = sheet.at(piecesColumn);
    for (const QStringList &row : sheet.rows) {
        const auto pieces = readDecimal(row[piecesAt]);
        const QString code = trimmed(row[codeAt]);
        // insert replaces, so the last usable row of a repeated code wins; an unreadable, zero or
        // negative count leaves an earlier value in place.
        if (pieces && *pieces > 0 && !code.isEmpty())
            perBox.insert(code, *pieces);
    }
    return perBox;
}

}  // namespace engine
