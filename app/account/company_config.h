#pragma once

#include "platform/json.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace app {

struct ConfigFile {
    QString name;
    QByteArray bytes;
};

// A company configuration as read; the same whether it came as a signed file
// or from the account service.
struct CompanyConfig {
    QString company;
    // Settings keys and values, laid over the user's and from then on company-managed.
    platform::Json settings = platform::Json::object();
    // Only the secrets a configuration may set, in their order.
    QList<std::pair<QString, QString>> secrets;
    // ERP export files by their settings key ("items", "customers").
    QList<std::pair<QString, ConfigFile>> files;
    std::optional<QByteArray> logo;
};

// The secrets a configuration may carry and write.
bool isConfigSecret(const QString &name);

// The settings that stay the installation's own, never company-managed nor
// exported: the salesperson, the record of the imported files and demo mode.
bool isInstallationSetting(const QString &key);

// Reads the configuration's JSON form; a "files" or "logo" entry that is no
// Base64 text throws AppError. The "schema" is not examined.
CompanyConfig companyConfigFromJson(const platform::Json &json);

// Whether the base64url signature is the Ed25519 signature of the text's UTF-8
// bytes under the key. Never throws.
bool verifySignature(const QString &text, const QString &signature, const QByteArray &publicKey);

// The installation's company key (32 bytes as base64url) and company id.
struct CompanyKey {
    QString key;
    QString companyId;

    bool operator==(const CompanyKey &) const = default;
};

// The key map {"k": key, "c": company id}, as the installation keeps it and as
// a program made for one company ships it, trimmed; a missing member is empty.
CompanyKey companyKeyFrom(const platform::Json &keys);

// Checks, decrypts and reads a signed configuration file ("BVC1.payload.signature").
// Throws AppError with a Greek message: not valid or altered, no company key,
// or for another company. Pure, so it runs in a background worker.
CompanyConfig openCompanyConfig(const QString &text, const CompanyKey &keys, const QByteArray &signingKey);

// A settings key that looks like it holds a secret, kept out of every export.
bool looksSecret(const QString &name);

// The JSON form for a customer: the settings given (their private keys already
// left out), the files as Base64 and the logo, without any secret.
QString companyConfigText(const QString &customer, const platform::Json &settings,
                          const QList<std::pair<QString, ConfigFile>> &files, const std::optional<QByteArray> &logo);

}  // namespace app
