#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace app {

// The members of an archive in their order: name and bytes.
using ZipEntries = QList<std::pair<QString, QByteArray>>;

// The archive in memory: members deflated, names flagged as UTF-8, each stamped
// with the time of writing. None when the archive cannot be built.
std::optional<QByteArray> zipArchive(const ZipEntries &entries);

}  // namespace app
