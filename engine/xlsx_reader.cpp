#include "engine/xlsx_reader.h"

#include "engine/xlsx_book_p.h"
#include "engine/xlsx_errors_p.h"
#include "engine/xlsx_grid_p.h"

#include <QSet>
#include <algorithm>

namespace engine {

namespace {

bool hasText(const QStringList &row)
{
    return std::any_of(row.cbegin(), row.cend(), [](const QString &cell) { return !cell.isEmpty(); });
}

// Header cells as column names: an empty or missing one is "Unnamed: " and its
// position, and a repeated one gets ".1", ".2", … until it is new.
QStringList columnNames(const QStringList &header, qsizetype width)
{
    QStringList names;
    QSet<QString> taken;
    // The next suffix to try per repeated name, so that a header of one name
    // repeated thousands of times is not searched from ".1" each time.
    QHash<QString, qint64> nextSuffix;
    for (qsizetype j = 0; j < width; ++j) {
        const QString candidate =
            j < header.size() && !header[j].isEmpty() ? header[j] : QStringLiteral("Unnamed: ") + QString::number(j);
        QString name = candidate;
        if (taken.contains(name)) {
            qint64 &k = nextSuffix[candidate];
            do
                name = candidate + u'.' + QString::number(++k);
            while (taken.contains(name));
        }
        taken.insert(name);
        names.append(name);
    }
    return names;
}

}  // namespace

Sheet readXlsx(const QByteArray &bytes, const XlsxLimits &limits)
{
    XlsxBook book(bytes, limits);
    if (book.sheetPaths.isEmpty())
        failXlsx(XlsxFault::NoSheet);
    Grid kept = readGrid(book, book.sheetPaths.first());
    kept.removeIf([](const QStringList &row) { return !hasText(row); });
    Sheet sheet;
    if (kept.isEmpty())
        return sheet;
    qsizetype width = 0;
    for (const QStringList &row : std::as_const(kept))
        width = std::max(width, row.size());
    // Short rows are padded out to the width in the table, so a wide header over
    // many rows of one cell each would hold far more than the grid did.
    if (width * (kept.size() - 1) > limits.cells)
        failXlsx(XlsxFault::TooLarge);
    sheet.columns = columnNames(kept.first(), width);
    // The rows stay in the grid's own list, the header row taken off its front.
    kept.removeFirst();
    for (QStringList &cells : kept)
        cells.resize(width);
    sheet.rows = std::move(kept);
    return sheet;
}

QList<Grid> readXlsxGrids(const QByteArray &bytes, const XlsxLimits &limits)
{
    XlsxBook book(bytes, limits);
    QList<Grid> grids;
    grids.reserve(book.sheetPaths.size());
    for (const QString &path : std::as_const(book.sheetPaths))
        grids.append(readGrid(book, path));
    return grids;
}

}  // namespace engine
