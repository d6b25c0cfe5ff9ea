#pragma once

#include "platform/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Pylon's script rows turned into the columns the ERP export readers know.
namespace app {

// A column of an export file and the Pylon member names tried for it after
// the column's own name.
struct PylonColumn {
    QString name;
    QStringList members;
};

const QList<PylonColumn> &pylonItemColumns();
const QList<PylonColumn> &pylonCustomerColumns();

// How names are compared: upper case, with only A-Z, 0-9 and the unaccented
// Greek capitals kept. Not engine::norm, which folds accents and keeps word
// gaps: member names are matched with their separators gone (HE_CODE is
// HECODE), and an accented capital is dropped, not read as its plain letter,
// so «Κωδικός» is never taken for «ΚΩΔΙΚΟΣ».
QString pylonNameKey(QStringView name);

struct PylonTable {
    QStringList header;
    QList<QStringList> cells;
};

// The columns that some member of the first 50 rows matches, in table order,
// and one text per such column for every row.
PylonTable pylonTable(const QList<platform::Json> &rows, const QList<PylonColumn> &columns);

}  // namespace app
