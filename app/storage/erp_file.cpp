/*
 * Gives each ERP export its fixed texts; the file name is built from the settings key, so changing
 * a key also changes the file looked for.
 */
#include "app/storage/erp_file.h"

namespace app {

QString erpName(ErpFile file)
{
    switch (file) {
    case ErpFile::items:
        return QStringLiteral("items");
    case ErpFile::boxes:
        return QStringLiteral("boxes");
    case ErpFile::customers:
        return QStringLiteral("customers");
    }
    // Reached only by a value outside the enumeration, which is undefined behaviour.
    Q_UNREACHABLE();
}

QString erpFileName(ErpFile file)
{
    return erpName(file) + QStringLiteral(".xlsx");
}

QString erpLabel(ErpFile file)
{
    switch (file) {
    case ErpFile::items:
        return QStringLiteral("Είδη");
    case ErpFile::boxes:
        return QStringLiteral("Τεμάχια ανά κιβώτιο");
    case ErpFile::customers:
        return QStringLiteral("Πελάτες");
    }
    Q_UNREACHABLE();
}

}  // namespace app
