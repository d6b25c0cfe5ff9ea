#pragma once

#include <QString>

#include <array>

namespace app {

// The three export files of the ERP system, in this order.
enum class ErpFile { items, boxes, customers };

inline constexpr std::array allErpFiles{ErpFile::items, ErpFile::boxes, ErpFile::customers};

// "items", "boxes", "customers": the key of the file in the settings.
QString erpName(ErpFile file);

// The name under which the imported file is kept in the application-support folder.
QString erpFileName(ErpFile file);

// The Greek label for messages; translate it where it is shown.
QString erpLabel(ErpFile file);

}  // namespace app
