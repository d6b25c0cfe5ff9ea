#pragma once

#include "engine/catalog.h"
#include "engine/row.h"

namespace app {

// Sets the row's boxes and pieces from the catalog's conversion of its written
// quantity and unit, and its pieces per box from the catalog item (none when
// the catalog has no item of the row's code).
void fillTotals(const engine::Catalog &catalog, engine::Row &row);

}  // namespace app
