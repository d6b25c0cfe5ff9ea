#pragma once

#include "app/storage/settings.h"
#include "engine/row.h"
#include "platform/json.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QUrl>
#include <QCoroTask>

#include <chrono>
#include <optional>

// Orders for Pylon through the maker's relay, which keeps a database that
// Pylon's scheduler reads; a key per order makes a repeated send harmless.
namespace app {

// The relay as one call reaches it: the maker service's address and the
// credential that names the company (the maker account's access token).
struct PylonRelay {
    QUrl base;
    QString credential;
    std::chrono::milliseconds timeLimit{std::chrono::seconds(40)};
};

// "BV-" and 20 hex digits of the SHA-256 of installation code + "|" + what
// names the order (entry id + "|" + order number).
QString pylonOrderKey(const QString &installationCode, const QString &entryAndNumber);

// The relay order; PylonError without a customer code, for a row without code
// or quantity, or without rows, before anything is sent.
platform::Json pylonBridgeOrder(const TextMap &stored, const QString &key, const QString &customerCode,
                                const QList<engine::Row> &rows, const QString &remarks, QDate today);

// The text to show after the relay took the order (also as a duplicate).
QCoro::Task<QString> sendPylonBridge(PylonRelay relay, QString installationCode, platform::Json order);

// Activates the company's relay database, restricts it to an IP or issues a
// new password; the reply object.
QCoro::Task<platform::Json> pylonBridgeSetup(PylonRelay relay, QString installationCode, std::optional<QString> ip,
                                             bool reset);

}  // namespace app
