#pragma once

#include "app/stats/pick_list.h"
#include "app/system/export_files.h"

#include <QCoroTask>
#include <QString>

namespace app {

class AppState;

// Hands the day's picking list out: "print" saves the printable page into the
// temporary folder (else the export folder) and opens it, which starts
// printing; "share" hands the workbook to the share sheet ("share"); anything
// else saves the workbook into the export folder. The saved path is the
// result; a failed save or share raises its error. The page and the workbook
// take their lines and counts from the one day given, as the screen shows it.
QCoro::Task<QString> exportPickList(AppState &state, PickDay pick, QString how, DispatchServices services);

}  // namespace app
