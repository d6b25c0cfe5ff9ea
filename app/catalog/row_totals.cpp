/*
 * Recomputes a row's derived amounts from its code, quantity and unit, overwriting all three so
 * that no old value outlives a changed row.
 */
#include "app/catalog/row_totals.h"

namespace app {

void fillTotals(const engine::Catalog &catalog, engine::Row &row)
{
    const engine::BoxesPieces totals = catalog.boxesPieces(row.code, row.qty, row.unit);
    row.boxes = totals.boxes;
    row.pieces = totals.pieces;
    const engine::Item *item = catalog.byCode(row.code);
    row.piecesPerBox = item ? item->piecesPerBox() : std::nullopt;
}

}  // namespace app
