// The client trusts what the system trusts, with nothing handed to it: the
// tests' authority is put where the system keeps its own, in a mount namespace
// of the probe's alone (Qt reads no other place on demand, SSL_CERT_DIR
// included), and the probe connects as the program does.
#include "tests/support/dovecot.h"
#include "tests/support/smtp_peer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <optional>

namespace {

constexpr int noPrivateMount = 77;
const char *const systemAuthorities = "/etc/ssl/certs";

// A folder of authorities as the system keeps them: PEM files under their hashed names.
bool hashedFolder(const QString &folder, const QString &authority)
{
    if (!QFile::copy(authority, QDir(folder).filePath(QStringLiteral("test-authority.pem"))))
        return false;
    QProcess rehash;
    rehash.start(QStringLiteral("openssl"), {QStringLiteral("rehash"), folder});
    return rehash.waitForFinished(30000) && rehash.exitStatus() == QProcess::NormalExit && rehash.exitCode() == 0;
}

bool writeAll(const char *path, const char *text)
{
    const int file = ::open(path, O_WRONLY);
    if (file < 0)
        return false;
    const ssize_t length = ssize_t(std::char_traits<char>::length(text));
    const bool written = ::write(file, text, size_t(length)) == length;
    ::close(file);
    return written;
}

// In the child before exec: a mount namespace of its own (inside a user
// namespace of its own where it is not root), private, so that nothing leaks
// back, with `folder` over the system's authorities.
void mountOverSystemAuthorities(const QByteArray &folder, const QByteArray &uidMap, const QByteArray &gidMap)
{
    if (::unshare(CLONE_NEWNS) != 0
        && (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeAll("/proc/self/setgroups", "deny")
            || !writeAll("/proc/self/uid_map", uidMap.constData())
            || !writeAll("/proc/self/gid_map", gidMap.constData())))
        ::_exit(noPrivateMount);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount(folder.constData(), systemAuthorities, nullptr, MS_BIND, nullptr) != 0)
        ::_exit(noPrivateMount);
}

// What the probe printed, one line per server; none when the machine gives a
// process no mount namespace of its own.
std::optional<QStringList> probe(const QString &roots, const QStringList &arguments)
{
    QProcess process;
    const QByteArray folder = QFile::encodeName(roots);
    const QByteArray uidMap = "0 " + QByteArray::number(::getuid()) + " 1";
    const QByteArray gidMap = "0 " + QByteArray::number(::getgid()) + " 1";
    process.setChildProcessModifier([=] { mountOverSystemAuthorities(folder, uidMap, gidMap); });
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(SYSTEM_ROOTS_PROBE), arguments);
    if (!process.waitForFinished(60000))
        return QStringList{QStringLiteral("(the probe did not finish)")};
    if (process.exitCode() == noPrivateMount)
        return std::nullopt;
    EXPECT_EQ(process.exitCode(), 0) << "the probe's own report is on the standard error";
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed().split(u'\n');
}

TEST(SystemRoots, ImapAndSmtpTrustTheSystemsAuthoritiesAndStillCheckTheName)
{
    const testsupport::DovecotServer dovecot;
    ASSERT_TRUE(dovecot.isRunning());
    const QString user = QStringLiteral("office@kava.test");
    const QString password = QStringLiteral("κωδικός");
    const testsupport::SmtpPeer smtpTls(testsupport::SmtpPeer::Mode::Tls, dovecot.certificates(), user, password);
    const testsupport::SmtpPeer smtpStartTls(testsupport::SmtpPeer::Mode::StartTls, dovecot.certificates(), user,
                                             password);
    ASSERT_TRUE(smtpTls.isRunning() && smtpStartTls.isRunning());
    QTemporaryDir roots;
    ASSERT_TRUE(hashedFolder(roots.path(), dovecot.certificates().authorityPath()));

    const QString refused =
        QStringLiteral("Το πιστοποιητικό του διακομιστή email δεν είναι έγκυρο· η σύνδεση σταμάτησε.");
    const struct {
        const char *way;
        quint16 port;
        QString user;
        QString password;
    } servers[] = {
        {"imap-tls", dovecot.tlsPort(), dovecot.user(), dovecot.password()},
        {"imap-starttls", dovecot.plainPort(), dovecot.user(), dovecot.password()},
        {"smtp-tls", smtpTls.port(), user, password},
        {"smtp-starttls", smtpStartTls.port(), user, password},
    };
    // The certificate names 127.0.0.1 alone.
    QStringList arguments;
    QStringList expected;
    for (const auto &server : servers) {
        for (const auto &[host, outcome] : {std::pair{QStringLiteral("127.0.0.1"), QStringLiteral("ok")},
                                            std::pair{QStringLiteral("localhost"), refused}}) {
            arguments << QString::fromLatin1(server.way) << host << QString::number(server.port) << server.user
                      << server.password;
            expected << QString::fromLatin1(server.way) + u' ' + host + QStringLiteral(": ") + outcome;
        }
    }
    const std::optional<QStringList> printed = probe(roots.path(), arguments);
    if (!printed)
        GTEST_SKIP() << "this machine gives a process no mount namespace of its own";
    QStringList got;
    for (qsizetype i = 0; i < printed->size(); ++i)
        got << arguments.value(i * 5) + u' ' + arguments.value(i * 5 + 1) + QStringLiteral(": ") + printed->at(i);
    EXPECT_EQ(got.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

}  // namespace
