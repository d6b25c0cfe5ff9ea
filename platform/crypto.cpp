/*
 * Wraps OpenSSL's hashing, key derivation, authenticated encryption and signature checks in
 * functions that work on Qt byte arrays. Where OpenSSL expects a fixed size or an int length, that
 * is checked before the call, because a bare pointer tells it nothing about the buffer behind it.
 * A failed hash, derivation or encryption throws AppError, while opening, verifying and base64url
 * decoding report unfit input through their return value. OpenSSL contexts sit in smart pointers,
 * so a throw frees them too. Calls share no state except within one Sha256 object, which takes any
 * number of add calls and then one result.
 */
#include "platform/crypto.h"

#include "platform/errors.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <limits>

namespace platform {

namespace {

// OpenSSL takes int lengths; no input of ours comes near that limit.
int length(QByteArrayView data)
{
    if (data.size() > std::numeric_limits<int>::max())
        throw AppError(QStringLiteral("Τα δεδομένα είναι υπερβολικά μεγάλα για κρυπτογράφηση."));
    return int(data.size());
}

const unsigned char *bytes(QByteArrayView data)
{
    return reinterpret_cast<const unsigned char *>(data.data());
}

// Chosen for a non-const array, while views and const arrays take the overload above. The
// non-const data() detaches the array first, so OpenSSL never writes into a buffer that another
// copy shares.
unsigned char *bytes(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

[[noreturn]] void cryptoFailed()
{
    throw AppError(QStringLiteral("Η κρυπτογραφική λειτουργία απέτυχε."));
}

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

struct KeyFree {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};

struct DigestContextFree {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

// Sets up AES-256-GCM with key and nonce for one direction, with the associated data fed in.
CipherContext gcmContext(bool encrypt, QByteArrayView key, QByteArrayView nonce, QByteArrayView associatedData)
{
    CipherContext context(EVP_CIPHER_CTX_new());
    int written = 0;
    // The nonce length is not passed, so GCM's default of 12 bytes applies; both callers check it,
    // and the 32-byte key, beforehand. An update with a null output buffer feeds associated data,
    // which GCM needs before the first byte of text.
    if (!context
        || EVP_CipherInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce), encrypt ? 1 : 0) != 1
        || (!associatedData.isEmpty()
            && EVP_CipherUpdate(context.get(), nullptr, &written, bytes(associatedData), length(associatedData)) != 1))
        cryptoFailed();
    return context;
}

bool isBase64UrlCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

QByteArray randomBytes(qsizetype count)
{
    // The array starts uninitialized and is returned only after the generator has filled it; a
    // count of zero skips the generator and gives an empty array.
    QByteArray random(count, Qt::Uninitialized);
    if (count > 0 && RAND_bytes(bytes(random), length(random)) != 1)
        throw AppError(QStringLiteral("Η γεννήτρια τυχαίων αριθμών του συστήματος απέτυχε."));
    return random;
}

// Keeps the OpenSSL type out of the header, where Context is only declared.
struct Sha256::Context {
    std::unique_ptr<EVP_MD_CTX, DigestContextFree> digest{EVP_MD_CTX_new()};
};

Sha256::Sha256() : m_context(std::make_unique<Context>())
{
    if (!m_context->digest || EVP_DigestInit_ex(m_context->digest.get(), EVP_sha256(), nullptr) != 1)
        cryptoFailed();
}

// Defaulted here and not in the class, because deleting m_context needs the complete Context.
Sha256::~Sha256() = default;

void Sha256::add(QByteArrayView data)
{
    if (EVP_DigestUpdate(m_context->digest.get(), data.data(), size_t(data.size())) != 1)
        cryptoFailed();
}

QByteArray Sha256::result()
{
    // SHA-256 digests are always 32 bytes, so the length OpenSSL could report back is not asked
    // for.
    QByteArray digest(32, Qt::Uninitialized);
    if (EVP_DigestFinal_ex(m_context->digest.get(), bytes(digest), nullptr) != 1)
        cryptoFailed();
    return digest;
}

QByteArray sha256(QByteArrayView data)
{
    Sha256 hash;
    hash.add(data);
    return hash.result();
}

QByteArray hmacSha256(QByteArrayView key, QByteArrayView data)
{
    QByteArray mac(32, Qt::Uninitialized);
    unsigned int written = 0;
    if (!HMAC(EVP_sha256(), key.data(), length(key), bytes(data), size_t(data.size()), bytes(mac), &written)
        || written != 32)
        cryptoFailed();
    return mac;
}

QByteArray pbkdf2HmacSha256(QByteArrayView password, QByteArrayView salt, int iterations, qsizetype length)
{
    QByteArray key(length, Qt::Uninitialized);
    // The parameter named length hides the helper function of that name, hence the platform::
    // qualifier. An iteration count below 1 fails before OpenSSL is called.
    if (iterations < 1
        || PKCS5_PBKDF2_HMAC(password.data(), platform::length(password), bytes(salt), platform::length(salt),
                             iterations, EVP_sha256(), platform::length(key), bytes(key))
               != 1)
        cryptoFailed();
    return key;
}

QByteArray aes256GcmSeal(QByteArrayView key, QByteArrayView nonce, QByteArrayView plaintext,
                         QByteArrayView associatedData)
{
    // OpenSSL reads 32 key bytes and 12 nonce bytes whatever the views hold, so a shorter one
    // would be read past its end.
    if (key.size() != aesKeyBytes || nonce.size() != gcmNonceBytes)
        cryptoFailed();
    const CipherContext context = gcmContext(true, key, nonce, associatedData);
    // GCM ciphertext is as long as its plaintext and the final step adds nothing, so the tag goes
    // right behind it: 100 bytes of plaintext give 116 sealed bytes, with the tag at offset 100.
    // The tag exists only after the final step, which fixes the order of the calls below.
    QByteArray sealed(plaintext.size() + gcmTagBytes, Qt::Uninitialized);
    int written = 0;
    int finalWritten = 0;
    if ((!plaintext.isEmpty()
         && EVP_EncryptUpdate(context.get(), bytes(sealed), &written, bytes(plaintext), length(plaintext)) != 1)
        || EVP_EncryptFinal_ex(context.get(), bytes(sealed) + written, &finalWritten) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, int(gcmTagBytes), bytes(sealed) + plaintext.size())
               != 1)
        cryptoFailed();
    return sealed;
}

std::optional<QByteArray> aes256GcmOpen(QByteArrayView key, QByteArrayView nonce, QByteArrayView sealed,
                                        QByteArrayView associatedData)
{
    // The minimum length keeps the split below from going negative. Exactly 16 bytes is valid: a
    // tag over an empty plaintext.
    if (key.size() != aesKeyBytes || nonce.size() != gcmNonceBytes || sealed.size() < gcmTagBytes)
        return std::nullopt;
    const QByteArrayView ciphertext = sealed.first(sealed.size() - gcmTagBytes);
    // Copied because the control call that sets the tag takes a non-const pointer.
    QByteArray tag = sealed.last(gcmTagBytes).toByteArray();
    const CipherContext context = gcmContext(false, key, nonce, associatedData);
    QByteArray plaintext(ciphertext.size(), Qt::Uninitialized);
    int written = 0;
    int finalWritten = 0;
    if (!ciphertext.isEmpty()
        && EVP_DecryptUpdate(context.get(), bytes(plaintext), &written, bytes(ciphertext), length(ciphertext)) != 1)
        return std::nullopt;
    // The final step compares the tag, so the expected one must be set before it. Until it
    // succeeds the decrypted bytes are unauthenticated, which is why plaintext is returned only
    // past this point.
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, int(gcmTagBytes), tag.data()) != 1
        || EVP_DecryptFinal_ex(context.get(), bytes(plaintext) + written, &finalWritten) != 1)
        return std::nullopt;
    return plaintext;
}

bool ed25519Verify(QByteArrayView publicKey, QByteArrayView message, QByteArrayView signature)
{
    if (publicKey.size() != 32 || signature.size() != 64 || message.size() > std::numeric_limits<int>::max())
        return false;
    const std::unique_ptr<EVP_PKEY, KeyFree> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes(publicKey), size_t(publicKey.size())));
    const std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    // Ed25519 hashes the message itself, so no digest is named, and OpenSSL verifies it in a
    // single call over the whole message. A bad signature and an OpenSSL error both end as false.
    return key && context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1
           && EVP_DigestVerify(context.get(), bytes(signature), size_t(signature.size()), bytes(message),
                               size_t(message.size()))
                  == 1;
}

QByteArray toBase64Url(QByteArrayView data)
{
    return data.toByteArray().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

std::optional<QByteArray> fromBase64Url(QByteArrayView text)
{
    // Splits off the trailing "=" signs and checks their number against the rest. "QQ" has end 2
    // and may carry up to two, so "QQ", "QQ=" and "QQ==" all decode to "A"; a full group of four
    // may carry none. A remainder of 1 is refused, since one character holds just 6 bits, less
    // than a byte.
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == '=')
        --end;
    const qsizetype padding = text.size() - end;
    // Padding may complete the last group of four, in part or whole, and go no further.
    if (end % 4 == 1 || padding > (4 - end % 4) % 4)
        return std::nullopt;
    // Qt's decoder by default skips characters it does not know, so they must be refused here;
    // this also catches an "=" in the middle.
    for (qsizetype i = 0; i < end; ++i)
        if (!isBase64UrlCharacter(text[i]))
            return std::nullopt;
    return QByteArray::fromBase64(text.first(end).toByteArray(), QByteArray::Base64UrlEncoding);
}

}  // namespace platform
