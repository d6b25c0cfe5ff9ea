#pragma once

// Company configuration files signed and sealed by python3-cryptography, so that
// the program's reading is checked against another implementation.
#include "app/account/company_config.h"
#include "platform/crypto.h"

#include "tests/support/python_oracle.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace companytest {

using Json = nlohmann::ordered_json;

// Prints the signing key, the company key, another company key, then one token
// per plaintext, each under the company key unless the line starts with "other:".
inline const char *const sealer = R"(
import base64, os, sys
from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives import serialization
b64 = lambda data: base64.urlsafe_b64encode(data).rstrip(b'=').decode()
signer = Ed25519PrivateKey.generate()
key, other = os.urandom(32), os.urandom(32)
print(b64(signer.public_key().public_bytes(serialization.Encoding.Raw, serialization.PublicFormat.Raw)))
print(b64(key))
print(b64(other))
for line in sys.stdin:
    line = line.rstrip('\n')
    use = other if line.startswith('other:') else key
    plain = line[len('other:'):] if line.startswith('other:') else line
    nonce = os.urandom(12)
    payload = b64(nonce + AESGCM(use).encrypt(nonce, plain.encode(), None))
    print('BVC1.' + payload + '.' + b64(signer.sign(payload.encode())))
)";

struct Sealed {
    QByteArray signingKey;
    app::CompanyKey key;
    QString otherKey;
    QStringList tokens;
};

inline Sealed seal(const QList<Json> &plaintexts, const QStringList &otherKeyed = {})
{
    QStringList input;
    for (const Json &plain : plaintexts)
        input.append(QString::fromStdString(plain.dump()));
    input += otherKeyed;
    const QStringList out = testsupport::runPython(QString::fromUtf8(sealer), input);
    EXPECT_EQ(out.size(), 3 + input.size());
    return {platform::fromBase64Url(out[0].toLatin1()).value_or(QByteArray()),
            {out[1], QStringLiteral("firm-42")},
            out[2],
            out.mid(3)};
}

}  // namespace companytest
