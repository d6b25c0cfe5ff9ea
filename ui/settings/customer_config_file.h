#pragma once

// The file with this installation's configuration for a customer, which the
// maker loads into the company's configuration.
#include <QCoroTask>
#include <QString>

namespace app {
class AppState;
}

namespace ui {

// The customer's name made safe as a file name, then "-ρυθμίσεις.json".
QString customerConfigFileName(const QString &customer);

// Writes the configuration into the folder at once (replacing a file of that
// name whole); the path written. The state's and the file system's failures pass on.
QCoro::Task<QString> writeCustomerConfig(app::AppState &state, QString folder, QString customer);

}  // namespace ui
