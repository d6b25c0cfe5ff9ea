/*
 * Signs test manifests in a Python process and builds the update service that verifies them.
 * payload supplies a valid manifest body for a test to alter, sign turns a batch of them into
 * signed manifests, and service takes the public key from that result together with a peer.
 * Signing therefore comes before the service wherever a manifest has to verify.
 */
#pragma once

// Update manifests signed by python3-cryptography, and an update service whose
// channel is a loopback peer: the tests' own verifying key and package origin.
#include "app/system/app_update.h"

#include "tests/support/http_peer.h"
#include "tests/support/python_oracle.h"

#include <QStringList>

#include <nlohmann/json.hpp>

namespace updatetest {

using Json = nlohmann::ordered_json;

// The public key first, then one manifest per line "how<TAB>payload": signed
// as it is, or spoiled in the way named.
inline const char signer[] = R"py(
import base64, json, sys
from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey
from cryptography.hazmat.primitives import serialization
key = Ed25519PrivateKey.from_private_bytes(bytes(range(32)))
other = Ed25519PrivateKey.from_private_bytes(bytes(range(1, 33)))
print(base64.b64encode(key.public_key().public_bytes(serialization.Encoding.Raw, serialization.PublicFormat.Raw)).decode())
for line in sys.stdin.read().split("\n"):
    if not line:
        continue
    how, payload = line.split("\t", 1)
    data = payload.encode("utf-8")
    signature = (other if how == "other-key" else key).sign(data)
    if how == "payload-changed":
        data = data.replace(b"1.5.0", b"1.6.0")
    if how == "signature-changed":
        signature = bytes([signature[0] ^ 1]) + signature[1:]
    print(json.dumps({"payload": base64.b64encode(data).decode(), "signature": base64.b64encode(signature).decode()}))
)py";

// publicKey holds the raw key bytes and manifests keep the order of the payloads. Both stay empty
// when the script printed nothing, so tests compare the count before they index.
struct Signed {
    QByteArray publicKey;
    QStringList manifests;
};

// The script splits at the first tab only, and dump() escapes tabs and line ends inside strings,
// so a payload cannot break its line.
inline Signed sign(const QList<std::pair<QString, Json>> &payloads)
{
    QStringList input;
    for (const auto &[how, payload] : payloads)
        input.append(how + u'\t' + QString::fromStdString(payload.dump()));
    const QStringList out = testsupport::runPython(QString::fromUtf8(signer), input);
    Signed result;
    if (!out.isEmpty()) {
        result.publicKey = QByteArray::fromBase64(out.first().toLatin1());
        result.manifests = out.mid(1);
    }
    return result;
}

// The defaults form a manifest that verifies for windows. The parameters are the three package
// fields; a test changes other fields in the returned JSON.
inline Json
payload(const QString &url = QStringLiteral("https://service.brevanto.gr/brevanto/updates/Brevanto-1.5.0.zip"),
        qint64 size = 1024, const QString &sha256 = QString(64, u'a'))
{
    return Json{
        {"schema", 1},
        {"app", "gr.brevanto.desktop"},
        {"version", "1.5.0"},
        {"build", 150},
        {"platforms", {{"windows", {{"url", url.toStdString()}, {"size", size}, {"sha256", sha256.toStdString()}}}}},
        {"notes", "Διορθώσεις"},
        {"notes_en", "Fixes"}};
}

// Starts from the built-in service and swaps its address and key for the test's own. packageHost
// stays the public name because the default payload's address uses it; a test that downloads sets
// the peer there instead. endProgram is empty, so a test that installs supplies its own.
inline app::UpdateService service(const QByteArray &publicKey, const testsupport::HttpPeer &peer)
{
    app::UpdateService service = app::builtInUpdateService();
    service.base = peer.url();
    service.signingKey = publicKey;
    service.packageHost = QStringLiteral("service.brevanto.gr");
    service.checkLimit = std::chrono::seconds(5);
    service.endProgram = nullptr;
    return service;
}

}  // namespace updatetest
