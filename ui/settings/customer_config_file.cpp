/*
 * Exports the company configuration and writes it as UTF-8 under the customer's name, settling the
 * path first so that a refused name stops before any export.
 */
#include "ui/settings/customer_config_file.h"

#include "app/app_state.h"
#include "app/storage/files.h"
#include "platform/errors.h"
#include "platform/file_names.h"

namespace ui {

QString customerConfigFileName(const QString &customer)
{
    // Outer spaces go first, so none is left between name and suffix.
    return platform::safeFileName(customer.trimmed()) + QStringLiteral("-ρυθμίσεις.json");
}

// The strings are copied into the coroutine and last through its waits; state is a reference and
// must outlive the task.
QCoro::Task<QString> writeCustomerConfig(app::AppState &state, QString folder, QString customer)
{
    const std::optional<QString> path = platform::pathInside(folder, customerConfigFileName(customer));
    if (!path)
        throw platform::AppError(QStringLiteral("Το όνομα του πελάτη δεν γίνεται όνομα αρχείου."));
    auto exporting = state.exportCompanyConfig(customer);
    const QString text = co_await std::move(exporting);
    auto writing = app::write(*path, text.toUtf8());
    co_await std::move(writing);
    co_return *path;
}

}  // namespace ui
