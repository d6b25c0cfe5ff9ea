#pragma once

#include "app/system/program_info.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace app {

// A newer version offered by the update channel, as its signed manifest says.
struct AppUpdate {
    QString version;
    QString sha256;  // of the package, lower-case hexadecimal
    QString url;
    QString notes;
    qint64 size = 0;  // of the package: the download stops beyond it

    bool operator==(const AppUpdate &) const = default;
};

// Where updates come from and what their addresses must be. Tests give a
// loopback peer, a signing key and a package origin of their own.
struct UpdateService {
    QUrl base;
    QByteArray signingKey;  // the Ed25519 public key of the manifests (32 bytes)
    QString appId;
    // Every package address names this scheme, host and port.
    QString packageScheme = QStringLiteral("https");
    QString packageHost;
    int packagePort = 443;
    std::chrono::milliseconds checkLimit{std::chrono::seconds(15)};
    // The download stops after this long without a byte.
    std::chrono::milliseconds downloadIdle{std::chrono::seconds(60)};
    // Ends the program once the installer runs.
    std::function<void()> endProgram;
};

UpdateService builtInUpdateService();

// Checks the manifest's signature before reading any field, then every field
// for the platform ("windows"); UpdateError with its Greek message.
AppUpdate verifyUpdateManifest(const QString &text, const QString &platform, const UpdateService &service);

// The version's numbers; a piece that is no number counts as 0.
QList<int> versionNumbers(const QString &version);
// Whether the version is newer than the running one.
bool isNewer(const QString &version, const QString &running = programVersion());

// The channel's offer when it is newer than the running version; none when
// the channel has no update (404) or nothing newer.
QCoro::Task<std::optional<AppUpdate>> checkUpdate(UpdateService service);

// Downloads the package into the temporary folder, checks its SHA-256, unpacks
// it and starts its installer detached. Plain AppError on every failure; a
// package with the wrong digest is deleted and nothing is started.
QCoro::Task<> downloadAndInstall(AppUpdate update, std::function<void(double)> onProgress, UpdateService service);

}  // namespace app
