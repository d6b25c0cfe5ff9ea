/*
 * Downloads update packages from a loopback HTTP peer into a temporary folder and checks what
 * stays on disk, what gets started and whether the program is asked to end. Python builds the zip
 * archives, and the fixture points the update service and the platform folders at its own peer and
 * directory. A download test enqueues the peer's answer first and then calls install, which folds
 * the outcome into one string. The last test needs no download and unpacks archives directly.
 */
#include "app/system/app_update.h"
#include "app/system/error_text.h"
#include "app/system/update_package_p.h"
#include "platform/crypto.h"
#include "platform/errors.h"
#include "platform/folders.h"

#include "tests/app/system/update_signing.h"
#include "tests/support/coro.h"
#include "tests/support/fake_programs.h"
#include "tests/support/http_peer.h"
#include "tests/support/python_oracle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::PeerAnswer;
using testsupport::runTask;

namespace {

// Archives made by Python's zipfile: one per line of JSON [[name, text, link], ...].
const char zipper[] = R"py(
import base64, io, json, sys, zipfile
for line in sys.stdin.read().split("\n"):
    if not line:
        continue
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, text, link in json.loads(line):
            info = zipfile.ZipInfo(name)
            if link:
                info.create_system = 3
                info.external_attr = 0o120777 << 16
            archive.writestr(info, text)
    print(base64.b64encode(out.getvalue()).decode())
)py";

// Runs the script once for the whole batch. Each member list goes in as one line of JSON and each
// output line is decoded into one zip, so result i belongs to members[i]. Callers compare the
// sizes or use value(0), so a short result is not indexed past its end.
QList<QByteArray> archives(const QList<updatetest::Json> &members)
{
    QStringList input;
    // dump() without an indent escapes line ends inside strings and keeps each list on one line,
    // which the script needs because it splits its input at line ends.
    for (const updatetest::Json &list : members)
        input.append(QString::fromStdString(list.dump()));
    QList<QByteArray> made;
    for (const QString &line : testsupport::runPython(QString::fromUtf8(zipper), input))
        made.append(QByteArray::fromBase64(line.toLatin1()));
    return made;
}

// The installer script at the top and one file in a subfolder, so that unpacking has to create a
// folder too.
QByteArray package()
{
    return archives({{{"install_windows.ps1", "Write-Output ok", false}, {"data/app.so", "binary", false}}}).value(0);
}

// Gives each test its own folder, peer and program recorder. The folder override lies outside the
// fixture, so TearDown takes it back while m_temp still exists. The lambda in m_service captures
// this, so copies of the service must not be used after the fixture is gone.
class UpdateInstallTest : public testing::Test {
protected:
    void SetUp() override
    {
        // All three folders are the same temporary one, which is why packagePath and the tests
        // look below m_temp.
        platform::overrideFolders(platform::Folders{m_temp.path(), m_temp.path(), m_temp.path()});
        m_programs.addRecorder(QStringLiteral("powershell"));
        m_service = updatetest::service(QByteArray(32, '\0'), m_peer);
        // The service helper names the public package host; the peer speaks plain http on a port
        // of its own, so the whole origin is replaced.
        m_service.packageScheme = QStringLiteral("http");
        m_service.packageHost = QStringLiteral("127.0.0.1");
        m_service.packagePort = m_peer.port();
        // A stalled download ends after 0.4 seconds without data and does not hold up the test
        // run.
        m_service.downloadIdle = std::chrono::milliseconds(400);
        m_service.endProgram = [this] { m_ended = true; };
    }
    void TearDown() override { platform::overrideFolders(std::nullopt); }

    // Builds the offer that fits exactly these bytes: hash and size are both computed from them,
    // so a test spoils a single field to get a mismatch.
    app::AppUpdate offerOf(const QByteArray &bytes) const
    {
        app::AppUpdate update;
        update.version = QStringLiteral("1.5.0");
        update.sha256 = QString::fromLatin1(platform::sha256(bytes).toHex());
        update.url = m_peer.url(QStringLiteral("/brevanto/updates/Brevanto-1.5.0.zip")).toString();
        update.size = bytes.size();
        return update;
    }

    // Returns "installed" when nothing was thrown, otherwise the text a user would be shown. With
    // a null progress the callback passed on is an empty std::function.
    QString install(const app::AppUpdate &update, QList<double> *progress = nullptr)
    {
        std::function<void(double)> onProgress;
        if (progress)
            onProgress = [progress](double fraction) { progress->append(fraction); };
        try {
            runTask(app::downloadAndInstall(update, onProgress, m_service));
        } catch (const std::exception &error) {
            return app::shownMessage(error);
        }
        return QStringLiteral("installed");
    }

    QString packagePath() const { return m_temp.filePath(QStringLiteral("updates/Brevanto-windows.zip")); }

    QTemporaryDir m_temp;
    testsupport::FakePrograms m_programs;
    testsupport::HttpPeer m_peer;
    app::UpdateService m_service;
    bool m_ended = false;
};

}  // namespace

// The reply carries its length, so fractions are reported and the last one is 1. The arguments are
// awaited because a detached process may record them only after install has returned.
TEST_F(UpdateInstallTest, ACheckedPackageIsUnpackedAndItsInstallerStartedDetachedBeforeTheProgramEnds)
{
    const QByteArray bytes = package();
    m_peer.enqueue(PeerAnswer::reply(200, bytes));
    QList<double> progress;
    EXPECT_EQ(install(offerOf(bytes), &progress), QStringLiteral("installed"));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
    const QString folder = m_temp.filePath(QStringLiteral("updates/Brevanto-windows"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/data/app.so")));
    const QString script = QDir::toNativeSeparators(folder + QStringLiteral("/install_windows.ps1"));
    EXPECT_EQ(m_programs.awaitRecordedArguments(QStringLiteral("powershell")),
              (QStringList{QStringLiteral("-NoProfile"), QStringLiteral("-ExecutionPolicy"), QStringLiteral("Bypass"),
                           QStringLiteral("-WindowStyle"), QStringLiteral("Hidden"), QStringLiteral("-File"), script,
                           QStringLiteral("-Quiet")}));
    EXPECT_TRUE(m_ended);
}

// A chunked answer names no total, and the size in the offer does not replace it, so the list
// stays empty. The body is split after 100 bytes; joined wrongly, it would no longer match the
// hash.
TEST_F(UpdateInstallTest, AnAnswerWithoutALengthGivesNoProgressAndStillInstalls)
{
    const QByteArray bytes = package();
    m_peer.enqueue(PeerAnswer()
                       .head(200, {{"Transfer-Encoding", "chunked"}})
                       .chunk(bytes.left(100))
                       .chunk(bytes.mid(100))
                       .lastChunk());
    QList<double> progress;
    EXPECT_EQ(install(offerOf(bytes), &progress), QStringLiteral("installed"));
    EXPECT_TRUE(progress.isEmpty());
}

// Four failing downloads share one fixture. The recorder and m_ended are read once at the end and
// so cover all four.
TEST_F(UpdateInstallTest, APackageThatIsNotTheSignedOneIsDeletedAndNothingStarts)
{
    const QByteArray bytes = package();
    app::AppUpdate other = offerOf(bytes);
    // 64 zeros have the form of a SHA-256 in hex, so the size fits and the hash alone is wrong.
    other.sha256 = QString(64, u'0');
    app::AppUpdate shorter = offerOf(bytes);
    // One byte less than the peer sends. That answer is chunked, so no header announces the excess
    // and it shows only as the bytes arrive.
    shorter.size = bytes.size() - 1;
    const QString wrong = QStringLiteral("Το αρχείο της ενημέρωσης δεν κατέβηκε σωστά. Δοκιμάστε ξανά.");

    m_peer.enqueue(PeerAnswer::reply(200, bytes));
    EXPECT_EQ(install(other), wrong);
    EXPECT_FALSE(QFile::exists(packagePath()));
    // Beyond the signed size the download stops.
    m_peer.enqueue(PeerAnswer().head(200, {{"Transfer-Encoding", "chunked"}}).chunk(bytes).lastChunk());
    EXPECT_NE(install(shorter), QStringLiteral("installed"));
    EXPECT_FALSE(QFile::exists(packagePath()));
    // A download that stalls ends at the inactivity limit.
    m_peer.enqueue(
        PeerAnswer().head(200, {{"Content-Length", QByteArray::number(bytes.size())}}).send(bytes.left(10)).stall());
    EXPECT_EQ(install(offerOf(bytes)), QStringLiteral("Η υπηρεσία δεν απάντησε εγκαίρως."));
    EXPECT_FALSE(QFile::exists(packagePath()));
    m_peer.enqueue(PeerAnswer::reply(503));
    EXPECT_EQ(install(offerOf(bytes)), QStringLiteral("Η λήψη της ενημέρωσης απέτυχε (503)."));

    EXPECT_TRUE(m_programs.recordedArguments(QStringLiteral("powershell")).isEmpty());
    EXPECT_FALSE(m_ended);
}

// The harmless installer comes first in each list. Were members left behind as they are unpacked,
// it would remain in the target, so the empty folder shows that a refusal covers the whole
// archive.
TEST_F(UpdateInstallTest, AnArchiveWithAMemberLeavingItsFolderIsRefusedWhole)
{
    // With backslashes read as separators, data\..\..\backslash.ps1 goes down one folder and up
    // two, which ends beside the target. Only the link entry sets the third field to true; its
    // text is the link's destination.
    const QList<updatetest::Json> lists = {
        {{"install_windows.ps1", "ok", false}, {"../escaped.ps1", "evil", false}},
        {{"install_windows.ps1", "ok", false}, {"/tmp/absolute.ps1", "evil", false}},
        {{"install_windows.ps1", "ok", false}, {"C:/Windows/drive.ps1", "evil", false}},
        {{"install_windows.ps1", "ok", false}, {"data\\..\\..\\backslash.ps1", "evil", false}},
        {{"install_windows.ps1", "ok", false}, {"link", "/etc", true}},
        {{"install_windows.ps1", "ok", false}, {"sub/file.txt", "fine", false}},
    };
    const QList<QByteArray> made = archives(lists);
    ASSERT_EQ(made.size(), lists.size());
    for (qsizetype at = 0; at < made.size(); ++at) {
        QTemporaryDir place;
        const QString archive = place.filePath(QStringLiteral("package.zip"));
        QFile file(archive);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(made[at]);
        // Closing writes out the buffered bytes before unpackArchive opens the file by its path.
        file.close();
        const QString target = place.filePath(QStringLiteral("target"));
        ASSERT_TRUE(QDir().mkpath(target));
        // The last list is the control: without it, an unpacker that refused everything would
        // pass.
        const bool safe = at == made.size() - 1;
        if (safe) {
            app::unpackArchive(archive, target);
            EXPECT_TRUE(QFile::exists(target + QStringLiteral("/sub/file.txt")));
        } else {
            EXPECT_THROW(app::unpackArchive(archive, target), platform::AppError) << at;
            EXPECT_TRUE(QDir(target).isEmpty()) << at;
        }
        // A member that climbed one level out of the target would appear here as a second file.
        EXPECT_EQ(QDir(place.path()).entryList(QDir::Files), QStringList{QStringLiteral("package.zip")}) << at;
    }
}
