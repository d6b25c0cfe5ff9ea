#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace mail {

// The rows of a CSV text; the separator is guessed from its first lines.
QList<QStringList> csvRows(const QString &text);

// Rows as lines: cells stripped and joined by " | ", trailing empty cells dropped,
// rows without any text left out.
QStringList gridLines(const QList<QStringList> &rows);

}  // namespace mail
