#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <optional>

// What the program needs of cryptography, over OpenSSL. Every function may be
// called from a background worker.
namespace platform {

// Bytes from the system's cryptographically secure generator; throws AppError
// when it cannot give them.
QByteArray randomBytes(qsizetype count);

// SHA-256 of data that arrives in pieces (a download), or all at once.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void add(QByteArrayView data);
    // The 32-byte digest of everything added; the hash cannot be used after this.
    QByteArray result();

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

QByteArray sha256(QByteArrayView data);
QByteArray hmacSha256(QByteArrayView key, QByteArrayView data);
QByteArray pbkdf2HmacSha256(QByteArrayView password, QByteArrayView salt, int iterations, qsizetype length);

constexpr qsizetype aesKeyBytes = 32;
constexpr qsizetype gcmNonceBytes = 12;
constexpr qsizetype gcmTagBytes = 16;

// AES-256-GCM encryption: the ciphertext followed by its 16-byte tag. The
// associated data is authenticated, not encrypted. Throws AppError for a key
// or nonce of the wrong length.
QByteArray aes256GcmSeal(QByteArrayView key, QByteArrayView nonce, QByteArrayView plaintext,
                         QByteArrayView associatedData = {});
// The plaintext of a ciphertext with its tag at the end; none when anything
// does not check out (wrong key, altered bytes or associated data, bad lengths).
std::optional<QByteArray> aes256GcmOpen(QByteArrayView key, QByteArrayView nonce, QByteArrayView sealed,
                                        QByteArrayView associatedData = {});

// Whether the 64-byte signature is the Ed25519 signature of the message under
// the 32-byte public key. Any malformed input is simply false.
bool ed25519Verify(QByteArrayView publicKey, QByteArrayView message, QByteArrayView signature);

// Base64url ("-" and "_") without "=" padding.
QByteArray toBase64Url(QByteArrayView data);
// Base64url with or without its padding; none for text that is not base64url
// (another alphabet, a misplaced "=", an impossible length).
std::optional<QByteArray> fromBase64Url(QByteArrayView text);

}  // namespace platform
