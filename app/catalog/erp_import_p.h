#pragma once

#include "app/storage/erp_file.h"
#include "engine/catalog.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

namespace app {

// What an import read from a workbook of its kind.
struct ImportCount {
    qsizetype records = 0;                                   // items, item codes with a value, or customers
    qsizetype withPerBox = 0;                                // items only: those with pieces per box
    std::shared_ptr<const engine::Catalog> items = nullptr;  // items only: what was read
};

// Reads the workbook as its kind; throws the reader's FormatError when it does not fit.
ImportCount countImport(ErpFile kind, const QByteArray &bytes);

// The count text the settings show after the kind's label, in the display language.
QString countText(ErpFile kind, const ImportCount &count);

// The last component of a path written with either separator.
QString fileNameOfPath(QStringView path);

// The file's modification time in whole milliseconds since 1970; none when there is no such file.
std::optional<qint64> modified(const QString &path);

}  // namespace app
