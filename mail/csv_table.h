#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace mail {

// One line per table row of a ".csv", ".xlsx" or ".xlsm" file, cells joined by
// " | ", read back through brevantoRows. Throws engine::FormatError when the file
// cannot be read, also for an old ".xls" workbook.
QStringList tableLines(const QByteArray &bytes, const QString &extension);

// The lines with the rows of the program's own order workbook (after its header
// row "Κωδικός | Όνομα | Τεμάχια | Κιβώτια") turned into "code pieces τεμ" or
// "code boxes κιβ"; other lines stay as they are.
QStringList brevantoRows(const QStringList &lines);

}  // namespace mail
