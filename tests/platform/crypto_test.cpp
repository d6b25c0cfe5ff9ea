/*
 * Checks the cryptographic functions against published vectors first, and then against Python's
 * cryptography package on random input. The fixed tables also cover refusals: changed, shortened
 * or wrongly sized input must not open, verify or decode. The random test writes one request line
 * per operation, has a single Python run answer them all, and matches the answers to the stored
 * inputs by position. Results are mostly compared as hexadecimal text, which keeps a failure
 * readable.
 */
#include "platform/crypto.h"
#include "platform/errors.h"

#include "tests/support/python_oracle.h"

#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

QByteArray repeated(char byte, qsizetype count)
{
    return QByteArray(count, byte);
}

// The one-call function and the incremental class must give the same digest.
TEST(Crypto, Sha256MatchesTheStandardsExamplesWholeAndInPieces)
{
    struct Case {
        QByteArray message;
        const char *digest;
    };
    const Case cases[] = {
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {repeated('a', 1'000'000), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(platform::sha256(c.message).toHex(), c.digest);
        platform::Sha256 pieces;
        // 4093 is no multiple of SHA-256's 64-byte block, so pieces end inside blocks and
        // leftovers must be carried over. The million bytes go in as 245 pieces, the last of 1308.
        // The empty message adds none, so result() is also checked on a fresh object.
        for (qsizetype at = 0; at < c.message.size(); at += 4093)
            pieces.add(QByteArrayView(c.message).sliced(at, std::min<qsizetype>(4093, c.message.size() - at)));
        EXPECT_EQ(pieces.result().toHex(), c.digest);
    }
}

TEST(Crypto, HmacSha256MatchesRfc4231)
{
    struct Case {
        QByteArray key;
        QByteArray data;
        const char *mac;
    };
    // Keys of 4, 20 and 25 bytes are shorter than the 64-byte block and get padded; those of 131
    // bytes are longer and must be hashed first.
    const Case cases[] = {
        {repeated('\x0b', 20), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {repeated('\xaa', 20), repeated('\xdd', 50),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {hex("0102030405060708090a0b0c0d0e0f10111213141516171819"), repeated('\xcd', 50),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {repeated('\xaa', 131), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {repeated('\xaa', 131),
         "This is a test using a larger than block-size key and a larger than block-size data. The key needs to be "
         "hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::hmacSha256(c.key, c.data).toHex(), c.mac);
}

TEST(Crypto, Pbkdf2MatchesRfc7914)
{
    // 64 bytes are two SHA-256 outputs, so the block counter and the joining of blocks are covered
    // as well. The second call repeats this with a count high enough to exercise the iteration
    // loop.
    EXPECT_EQ(platform::pbkdf2HmacSha256("passwd", "salt", 1, 64).toHex(),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    EXPECT_EQ(platform::pbkdf2HmacSha256("Password", "NaCl", 80000, 64).toHex(),
              "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
              "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
}

// The 256-bit cases of the GCM submission's test vectors, 13 to 16.
TEST(Crypto, AesGcmMatchesTheNistVectorsAndRefusesAnyAlteration)
{
    const QByteArray key = hex("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308");
    const QByteArray nonce = hex("cafebabefacedbaddecaf888");
    const QByteArray plaintext = hex("d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
                                     "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255");
    const QByteArray ciphertext = hex("522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
                                      "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad");
    const QByteArray associated = hex("feedfacedeadbeeffeedfacedeadbeefabaddad2");
    struct Case {
        QByteArray key, nonce, plaintext, associated, sealed;
    };
    // The sealed form is the ciphertext with the 16-byte tag behind it. With an empty plaintext it
    // is the tag alone. The last case cuts the text to 60 bytes, three full blocks and one of 12,
    // so a partial block is covered together with associated data.
    const Case cases[] = {
        {QByteArray(32, 0), QByteArray(12, 0), {}, {}, hex("530f8afbc74536b9a963b4f1c4cb738b")},
        {QByteArray(32, 0),
         QByteArray(12, 0),
         QByteArray(16, 0),
         {},
         hex("cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919")},
        {key, nonce, plaintext, {}, ciphertext + hex("b094dac5d93471bdec1a502270e3cc6c")},
        {key, nonce, plaintext.first(60), associated, ciphertext.first(60) + hex("76fc6ece0f4e1768cddf8853bb2d551b")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(platform::aes256GcmSeal(c.key, c.nonce, c.plaintext, c.associated).toHex(), c.sealed.toHex());
        EXPECT_EQ(platform::aes256GcmOpen(c.key, c.nonce, c.sealed, c.associated), c.plaintext);
        // The first byte belongs to the ciphertext, or to the tag when the plaintext is empty; the
        // last is in the tag. Flipping one bit of either must make opening fail as a whole, with
        // no plaintext given out.
        for (qsizetype at : {qsizetype(0), c.sealed.size() - 1}) {
            QByteArray altered = c.sealed;
            altered[at] = char(altered[at] ^ 1);
            EXPECT_EQ(platform::aes256GcmOpen(c.key, c.nonce, altered, c.associated), std::nullopt);
        }
        // Associated data is not stored in the sealed bytes but is covered by the tag, so the
        // opener has to supply exactly the same.
        EXPECT_EQ(platform::aes256GcmOpen(c.key, c.nonce, c.sealed, c.associated + "x"), std::nullopt);
    }
    // Twelve bytes are fewer than a tag, so there is nothing that could be split into ciphertext
    // and tag.
    EXPECT_EQ(platform::aes256GcmOpen(key, nonce, hex("b094dac5d93471bdec1a5022")), std::nullopt);
    // Opening answers a key of the wrong length with nullopt, like altered data, whereas sealing
    // throws on a nonce of the wrong length. Callers of the two must handle failure differently.
    EXPECT_EQ(platform::aes256GcmOpen(key.first(16), nonce, ciphertext), std::nullopt);
    EXPECT_THROW(platform::aes256GcmSeal(key, nonce.first(8), plaintext), platform::AppError);
}

TEST(Crypto, Ed25519VerifiesRfc8032AndNothingElse)
{
    struct Case {
        QByteArray publicKey, message, signature;
    };
    // Keys are 32 bytes and signatures 64; the messages have 0, 1 and 2 bytes, so an empty message
    // must verify too.
    const Case cases[] = {
        {hex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a"),
         {},
         hex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e06522490155"
             "5fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b")},
        {hex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c"), hex("72"),
         hex("92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
             "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00")},
        {hex("fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025"), hex("af82"),
         hex("6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac"
             "18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a")},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(platform::ed25519Verify(c.publicKey, c.message, c.signature));
        EXPECT_FALSE(platform::ed25519Verify(c.publicKey, c.message + "x", c.signature));
        QByteArray altered = c.signature;
        // A signature is two halves of 32 bytes, and byte 10 lies in the first.
        altered[10] = char(altered[10] ^ 1);
        EXPECT_FALSE(platform::ed25519Verify(c.publicKey, c.message, altered));
        // A signature or key one byte short gives a plain false and no exception.
        EXPECT_FALSE(platform::ed25519Verify(c.publicKey, c.message, c.signature.first(63)));
        EXPECT_FALSE(platform::ed25519Verify(c.publicKey.first(31), c.message, c.signature));
    }
    // Message and signature belong together here, but the key is another pair's.
    EXPECT_FALSE(platform::ed25519Verify(cases[0].publicKey, cases[1].message, cases[1].signature));
}

TEST(Crypto, Base64UrlMatchesRfc4648WithPaddingOptional)
{
    // The bytes fb ff split into the six-bit values 62, 63 and 60, which give "-_8" and so use
    // both characters in which this alphabet differs from plain Base64.
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"", ""},           {"f", "Zg"},          {"fo", "Zm8"},          {"foo", "Zm9v"},
        {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"}, {hex("fbff"), "-_8"},
    };
    for (const auto &[data, text] : cases) {
        EXPECT_EQ(platform::toBase64Url(data), text);
        EXPECT_EQ(platform::fromBase64Url(text), data);
        // Fills up to a multiple of four: length 2 gets two signs, 3 gets one. The outer remainder
        // turns 4 into 0 for lengths that are already full, the empty text included.
        const QByteArray padded = text + QByteArray((4 - text.size() % 4) % 4, '=');
        EXPECT_EQ(platform::fromBase64Url(padded), data) << padded.constData();
    }
    // Padding may also be incomplete: one sign where two would fill the group.
    EXPECT_EQ(platform::fromBase64Url("Zg="), QByteArray("f"));
    // Refused are the plain Base64 characters, a length of 5 whose last character holds too few
    // bits for a byte, padding beyond a full group, padding in the middle, and white space, even a
    // final line break.
    for (const char *notBase64Url : {"+_8", "-/8", "Zm9vY", "Zm9v=", "Zm8==", "Zg===", "Z=g=", "Zm 9v", "Zm9v\n"})
        EXPECT_EQ(platform::fromBase64Url(notBase64Url), std::nullopt) << notBase64Url;
}

TEST(Crypto, RandomBytesHaveTheLengthAskedAndDoNotRepeat)
{
    EXPECT_EQ(platform::randomBytes(0).size(), 0);
    const QByteArray first = platform::randomBytes(48);
    EXPECT_EQ(first.size(), 48);
    // Two equal draws of 48 random bytes are too unlikely to make this test fail by chance.
    EXPECT_NE(first, platform::randomBytes(48));
}

// Random inputs against python3-cryptography: every length, key and nonce
// handed to the right place.
constexpr auto oracle = R"(
import sys
from base64 import urlsafe_b64encode
from cryptography.hazmat.primitives import hashes, hmac
from cryptography.hazmat.primitives.kdf.pbkdf2 import PBKDF2HMAC
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey
from cryptography.hazmat.primitives.serialization import Encoding, PublicFormat
for line in sys.stdin:
    op, *fields = line.split()
    a = [bytes.fromhex(f[1:]) for f in fields]
    if op == 'sha256':
        h = hashes.Hash(hashes.SHA256()); h.update(a[0]); out = h.finalize().hex()
    elif op == 'hmac':
        h = hmac.HMAC(a[0], hashes.SHA256()); h.update(a[1]); out = h.finalize().hex()
    elif op == 'pbkdf2':
        out = PBKDF2HMAC(hashes.SHA256(), int(a[3].hex(), 16), a[1], int(a[2].hex(), 16)).derive(a[0]).hex()
    elif op == 'gcm':
        out = AESGCM(a[0]).encrypt(a[1], a[2], a[3] or None).hex()
    elif op == 'ed25519':
        key = Ed25519PrivateKey.from_private_bytes(a[0])
        out = key.public_key().public_bytes(Encoding.Raw, PublicFormat.Raw).hex() + ' ' + key.sign(a[1]).hex()
    elif op == 'b64url':
        out = urlsafe_b64encode(a[0]).rstrip(b'=').decode()
    print(op, out)
)";

TEST(Crypto, AgreesWithPythonCryptographyOnRandomInputs)
{
    // The fixed seed gives the same inputs in each run, so a failure can be repeated.
    QRandomGenerator random(20261216);
    const auto bytes = [&](int from, int to) {
        // bounded() leaves out its upper end, so the added 1 makes the length "to" possible;
        // bytes(32, 32) thus gives exactly 32.
        QByteArray data(random.bounded(from, to + 1), Qt::Uninitialized);
        for (char &c : data)
            c = char(random.bounded(256));
        return data;
    };
    // Each field is prefixed with "x" so that an empty one is still a field.
    const auto field = [](const QByteArray &data) { return QString::fromLatin1("x" + data.toHex()); };
    // Python's fromhex needs whole bytes, hence two digits: 5 becomes x05 and 40 becomes x28.
    // Values above 255 could come out with an odd number of digits; those used here stay below 80.
    const auto number = [](int value) { return QString::fromLatin1("x%1").arg(value, 2, 16, QLatin1Char('0')); };

    struct Gcm {
        QByteArray key, nonce, plaintext, associated;
    };
    QStringList lines;
    QList<QByteArray> digested, macKeys, macData, b64;
    QList<std::tuple<QByteArray, QByteArray, int, int>> derived;
    QList<Gcm> sealed;
    QList<QByteArray> signedMessages;
    // Each round adds six lines in a fixed order, and the checks below rely on it. A new operation
    // needs its line here, a branch in the script, and the 6 and the numbers there changed.
    for (int i = 0; i < 60; ++i) {
        digested << bytes(0, 300);
        lines << QStringLiteral("sha256 ") + field(digested.last());
        macKeys << bytes(0, 150);
        macData << bytes(0, 300);
        lines << QStringLiteral("hmac %1 %2").arg(field(macKeys.last()), field(macData.last()));
        derived.append({bytes(0, 40), bytes(0, 40), random.bounded(1, 40), random.bounded(1, 80)});
        // These names refer into the list's last element, so they must be used before the next
        // append, which may move it.
        const auto &[password, salt, iterations, length] = derived.last();
        lines << QStringLiteral("pbkdf2 %1 %2 %3 %4")
                     .arg(field(password), field(salt), number(iterations), number(length));
        sealed.append({bytes(32, 32), bytes(12, 12), bytes(0, 300), bytes(0, 40)});
        const Gcm &gcm = sealed.last();
        lines << QStringLiteral("gcm %1 %2 %3 %4")
                     .arg(field(gcm.key), field(gcm.nonce), field(gcm.plaintext), field(gcm.associated));
        signedMessages << bytes(0, 300);
        // The private key is not kept: Python derives the public key from it and sends that back
        // with the signature.
        lines << QStringLiteral("ed25519 %1 %2").arg(field(bytes(32, 32)), field(signedMessages.last()));
        b64 << bytes(0, 100);
        lines << QStringLiteral("b64url ") + field(b64.last());
    }

    const QStringList answers = testsupport::runPython(QString::fromUtf8(oracle), lines);
    // Stops the test on a missing answer, since the loop below would otherwise index past the end.
    ASSERT_EQ(answers.size(), lines.size());
    for (int i = 0; i < 60; ++i) {
        const auto answer = [&](int op) { return answers[i * 6 + op].section(u' ', 1).toLatin1(); };
        EXPECT_EQ(platform::sha256(digested[i]).toHex(), answer(0));
        EXPECT_EQ(platform::hmacSha256(macKeys[i], macData[i]).toHex(), answer(1));
        const auto &[password, salt, iterations, length] = derived[i];
        EXPECT_EQ(platform::pbkdf2HmacSha256(password, salt, iterations, length).toHex(), answer(2));
        const Gcm &gcm = sealed[i];
        EXPECT_EQ(platform::aes256GcmSeal(gcm.key, gcm.nonce, gcm.plaintext, gcm.associated).toHex(), answer(3));
        // Opens what Python sealed, so the two must agree on the layout as well as on the cipher.
        EXPECT_EQ(platform::aes256GcmOpen(gcm.key, gcm.nonce, QByteArray::fromHex(answer(3)), gcm.associated),
                  gcm.plaintext);
        const QList<QByteArray> keyAndSignature = answer(4).split(' ');
        EXPECT_TRUE(platform::ed25519Verify(QByteArray::fromHex(keyAndSignature[0]), signedMessages[i],
                                            QByteArray::fromHex(keyAndSignature[1])));
        EXPECT_EQ(platform::toBase64Url(b64[i]), answer(5));
        EXPECT_EQ(platform::fromBase64Url(answer(5)), b64[i]);
    }
}

}  // namespace
