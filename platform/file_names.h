#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace platform {

// A file name built from outside input (a customer, a sender, an attachment, a
// hand-off id), safe on every system: path separators, characters reserved on
// Windows and control characters become "_", trailing dots and spaces go, a
// reserved device name ("CON", "nul.txt", "COM1", …) gets a leading "_", and
// a name left empty becomes "_".
QString safeFileName(QStringView name);

// The path of the name inside the folder; none when the name is not one plain
// name that stays inside it ("..", "a/b", an absolute path).
std::optional<QString> pathInside(const QString &folder, QStringView name);

}  // namespace platform
