#pragma once

// The worksheet and shared-string readers as they were before the streaming
// parse: every part turned into UTF-16 and read token by token. Tests and
// benchmarks read workbooks with it to show the same grids.

#include "engine/xlsx_reader.h"

namespace testsupport {

// As readXlsxGrids with the default limits.
QList<engine::Grid> referenceReadXlsxGrids(const QByteArray &bytes);

}  // namespace testsupport
