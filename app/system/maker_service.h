#pragma once

#include <QByteArray>
#include <QUrl>

#include <chrono>

namespace app {

// The maker's service as the program reaches it: the account requests, the
// company configuration and its signatures. Tests give a loopback peer and a
// signing key of their own.
struct MakerService {
    QUrl base;
    // The service's public client key (a JSON Web Token), sent with every
    // request; public by design, so it is no secret of ours.
    QByteArray clientKey;
    // The Ed25519 public key that signs company-configuration files (32 bytes).
    QByteArray configSigningKey;
    std::chrono::milliseconds timeLimit{std::chrono::seconds(20)};

    friend bool operator==(const MakerService &, const MakerService &) = default;
};

MakerService builtInMakerService();

}  // namespace app
