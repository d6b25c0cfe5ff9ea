// The backup file against an independent implementation: python3-cryptography
// with Python's hashlib and gzip reads what we write and writes what we read.
#include "app/system/backup_file.h"
#include "app/system/error_text.h"

#include "tests/support/coro.h"
#include "tests/support/python_oracle.h"

#include <gtest/gtest.h>

using platform::Json;

namespace {

// One message covers both causes, because a failed AES-GCM tag cannot tell a wrong key from
// altered bytes.
const QString wrongPassword = QStringLiteral("Λάθος κωδικός (ή το αρχείο έχει αλλοιωθεί).");
const QString notBackup = QStringLiteral("Το αρχείο δεν είναι αντίγραφο ασφαλείας του Brevanto (.bvdata).");

// Reads a file: the password and the file in base64 in, the record's JSON out.
const char pythonReader[] = R"py(
import sys, base64, hashlib, gzip, json
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
password = sys.stdin.readline().rstrip("\n")
data = base64.b64decode(sys.stdin.readline())
magic, salt, nonce, sealed = data[:7], data[7:23], data[23:35], data[35:]
assert magic == b"BVDATA1"
key = hashlib.pbkdf2_hmac("sha256", password.encode("utf-8"), salt, 200000, 32)
record = json.loads(gzip.decompress(AESGCM(key).decrypt(nonce, sealed, magic)).decode("utf-8"))
print(json.dumps(record, ensure_ascii=False, separators=(",", ":")))
print(base64.b64encode(salt).decode(), base64.b64encode(nonce).decode())
)py";

// Writes a file: the password and one plaintext kind per line in, one file
// per kind in base64 out.
const char pythonWriter[] = R"py(
import sys, base64, hashlib, gzip, json, os, zlib
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
password = sys.stdin.readline().rstrip("\n")
def bomb():
    packer = zlib.compressobj(9, zlib.DEFLATED, 31)
    zeros = bytes(1 << 20)
    return b"".join(packer.compress(zeros) for _ in range(257)) + packer.flush()
for kind in sys.stdin.read().split("\n"):
    if not kind:
        continue
    plain = {
        "record": lambda: gzip.compress('{"v":1,"app":"1.4.11","date":"2026-03-05T10:20:30.000","json":{"learned":{"*":{"ΝΕΡΟ":"100"}}},"secrets":{"relay_key":null},"files":{"logo.png":"AAEC"}}'.encode("utf-8")),
        "two-members": lambda: gzip.compress(b'{"v":1,') + gzip.compress(b'"app":"x"}'),
        "not-gzip": lambda: b"certainly not gzip",
        "cut-gzip": lambda: gzip.compress(b'{"v":1}')[:-6],
        "not-utf8": lambda: gzip.compress(b'{"v":"\xff\xfe"}'),
        "not-json": lambda: gzip.compress(b'{"v":'),
        "not-object": lambda: gzip.compress(b"[1,2]"),
        "bomb": bomb,
    }[kind]()
    salt, nonce = os.urandom(16), os.urandom(12)
    key = hashlib.pbkdf2_hmac("sha256", password.encode("utf-8"), salt, 200000, 32)
    data = b"BVDATA1" + salt + nonce + AESGCM(key).encrypt(nonce, plain, b"BVDATA1")
    print(base64.b64encode(data).decode())
)py";

// Turns a refusal into the text a user would see. A file that opens gives "(opened)", so an
// unexpected success fails the comparison instead of passing unnoticed.
QString failureOf(const QByteArray &file, const QString &password)
{
    try {
        testsupport::runTask(app::decryptBackup(file, password));
    } catch (const std::exception &error) {
        return app::shownMessage(error);
    }
    return QStringLiteral("(opened)");
}

// Holds what an encoder could get wrong: Greek text, an emoji outside the basic plane, a null
// secret, an empty object and binary bytes. The length 6 is given so that exactly those bytes go
// into the base64 text.
Json sampleRecord()
{
    return Json{{"v", 1},
                {"app", "1.4.11"},
                {"date", "2026-03-05T10:20:30.000"},
                {"json", {{"settings", {{"companyName", "Ποτά Αιγαίου"}, {"days", 3}}}, {"sent", Json::object()}}},
                {"secrets", {{"imap_password", "κωδικός🙂"}, {"relay_key", nullptr}}},
                {"files", {{"logo.png", QByteArray("\x89PNG\r\n", 6).toBase64().toStdString()}}}};
}

}  // namespace

TEST(BackupFile, PythonReadsWhatWeWriteAndEveryFileHasItsOwnSaltAndNonce)
{
    const QString password = QStringLiteral("Σωστό κλειδί 1");
    const QByteArray first = testsupport::runTask(app::encryptBackup(sampleRecord(), password));
    const QByteArray second = testsupport::runTask(app::encryptBackup(sampleRecord(), password));
    ASSERT_TRUE(first.startsWith("BVDATA1"));
    // The same record under the same password must still give different bytes, as each file draws
    // a new salt and nonce.
    EXPECT_NE(first, second);

    // The script reads the password and the file with one readline each, which works because
    // toBase64 puts no line breaks in its output.
    const QStringList firstRead =
        testsupport::runPython(QString::fromUtf8(pythonReader), {password, QString::fromLatin1(first.toBase64())});
    const QStringList secondRead =
        testsupport::runPython(QString::fromUtf8(pythonReader), {password, QString::fromLatin1(second.toBase64())});
    // The script prints two lines: the record, then the salt and nonce with a space between them,
    // a character base64 does not use.
    ASSERT_EQ(firstRead.size(), 2);
    ASSERT_EQ(secondRead.size(), 2);
    // The script prints without spaces, keeps the order of the keys and leaves Greek unescaped, so
    // its text can be compared byte for byte with encodeJson.
    EXPECT_EQ(firstRead[0].toUtf8(), platform::encodeJson(sampleRecord()));
    EXPECT_EQ(secondRead[0], firstRead[0]);
    const QStringList firstSaltNonce = firstRead[1].split(u' ');
    const QStringList secondSaltNonce = secondRead[1].split(u' ');
    EXPECT_NE(firstSaltNonce[0], secondSaltNonce[0]);
    EXPECT_NE(firstSaltNonce[1], secondSaltNonce[1]);
}

TEST(BackupFile, ReadsWhatPythonWritesAndCallsWhatTheTagGuardsButIsNoRecordDamaged)
{
    const QString password = QStringLiteral("pass");
    // The order matters: the script answers with one line per kind in the order asked, and the
    // checks below pick files by index. 0 and 1 must open, those from 2 on must be refused.
    const QStringList kinds{QStringLiteral("record"),     QStringLiteral("two-members"), QStringLiteral("not-gzip"),
                            QStringLiteral("cut-gzip"),   QStringLiteral("not-utf8"),    QStringLiteral("not-json"),
                            QStringLiteral("not-object"), QStringLiteral("bomb")};
    const QStringList files = testsupport::runPython(QString::fromUtf8(pythonWriter), QStringList{password} + kinds);
    ASSERT_EQ(files.size(), kinds.size());
    const auto file = [&](int at) { return QByteArray::fromBase64(files[at].toLatin1()); };

    const Json record = testsupport::runTask(app::decryptBackup(file(0), password));
    EXPECT_EQ(record["json"]["learned"]["*"]["ΝΕΡΟ"], "100");
    EXPECT_TRUE(record["secrets"]["relay_key"].is_null());
    EXPECT_EQ(record["date"], "2026-03-05T10:20:30.000");
    // This plaintext is two gzip members in a row, {"v":1, and "app":"x"}. Stopping after the
    // first would leave broken JSON, so both must be unpacked and joined.
    EXPECT_EQ(testsupport::runTask(app::decryptBackup(file(1), password)), (Json{{"v", 1}, {"app", "x"}}));
    // These files carry a valid tag, so the password is known to be right and the message must say
    // damaged, not wrong password. The bomb unpacks to 257 MiB of zeros and has to end in the same
    // refusal.
    for (int at = 2; at < kinds.size(); ++at)
        EXPECT_EQ(failureOf(file(at), password), app::damagedBackupMessage()) << kinds[at].toStdString();
    // Differs from the right password only in the case of its first letter.
    EXPECT_EQ(failureOf(file(0), QStringLiteral("Pass")), wrongPassword);
}

TEST(BackupFile, AnyChangedByteIsRefusedAndOnlyFilesOfTheFormatAreOpened)
{
    const QByteArray file = testsupport::runTask(app::encryptBackup(sampleRecord(), QStringLiteral("pass")));
    // One byte to alter, the part of the file it lies in and the message expected for it.
    struct Change {
        const char *part;
        qsizetype at;
        QString message;
    };
    // The layout is 7 bytes of magic, 16 of salt from offset 7, 12 of nonce from 23, then the
    // ciphertext from 35 with its 16-byte tag last. So 23 + 11 = 34 is the last byte of the nonce
    // and size - 1 the last byte of the tag. Only a changed magic shows that the file is no
    // backup; the other changes surface as a failed tag.
    const Change changes[] = {{"magic", 3, notBackup},
                              {"salt", 7 + 5, wrongPassword},
                              {"nonce", 23 + 11, wrongPassword},
                              {"ciphertext", 35 + 2, wrongPassword},
                              {"tag", file.size() - 1, wrongPassword}};
    for (const Change &change : changes) {
        QByteArray changed = file;
        // Flipping the lowest bit changes the byte whatever its value was.
        changed[change.at] = char(changed[change.at] ^ 0x01);
        EXPECT_EQ(failureOf(changed, QStringLiteral("pass")), change.message) << change.part;
    }
    EXPECT_EQ(failureOf(file.left(file.size() - 1), QStringLiteral("pass")), wrongPassword);
    // 7 + 16 + 12 + 16 = 51 bytes is the least a file can have, with nothing between nonce and
    // tag. At 50 it is refused as no backup; at 51 it is long enough to be tried and fails on its
    // tag.
    EXPECT_EQ(failureOf(QByteArray("BVDATA1").leftJustified(50, '\0'), QStringLiteral("pass")), notBackup);
    EXPECT_EQ(failureOf(QByteArray("BVDATA1").leftJustified(51, '\0'), QStringLiteral("pass")), wrongPassword);
    // Long enough, but without the magic.
    EXPECT_EQ(failureOf(QByteArray("PK\x03\x04").leftJustified(400, 'x'), QStringLiteral("pass")), notBackup);
}

TEST(BackupFile, NamedAfterTheLocalDayOfMaking)
{
    // One minute before local midnight: in a time zone behind UTC the UTC date is already 6 March,
    // so a name built from UTC would show the wrong day there.
    const QDateTime made(QDate(2026, 3, 5), QTime(23, 59), Qt::LocalTime);
    EXPECT_EQ(app::backupFileName(made), QStringLiteral("Brevanto-αντίγραφο-05-03-2026.bvdata"));
}
