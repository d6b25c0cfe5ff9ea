/*
 * Starts an IMAP server process with its files in a temporary folder and drives it for tests. The
 * constructor writes the configuration and the password file, launches the process and polls its
 * TLS port; a failed step before the launch leaves no process, so callers check isRunning() first.
 * append() goes through a client script on the plain port, while createFolder(), flags() and
 * kick() share doveadm(), which reads the same configuration and marks failure by a null array.
 */
#include "tests/support/dovecot.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Group and others may enter and read, but not write: QTemporaryDir makes its folder for the owner
// alone, and as root the mail processes run under another user.
constexpr QFile::Permissions traversable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                           | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

// Two ports that were free a moment ago.
std::pair<quint16, quint16> freePorts()
{
    // Both listen at the same time, so the two ports must differ. They are released on return,
    // before the server binds them.
    QTcpServer first, second;
    first.listen(QHostAddress::LocalHost, 0);
    second.listen(QHostAddress::LocalHost, 0);
    return {first.serverPort(), second.serverPort()};
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Dovecot will not run mail processes as root; as root the mail belongs to the system's mail user.
std::pair<uid_t, gid_t> mailOwner()
{
    if (::getuid() != 0)
        return {::getuid(), ::getgid()};
    const passwd *mailUser = ::getpwnam("mail");
    return mailUser ? std::pair{mailUser->pw_uid, mailUser->pw_gid} : std::pair<uid_t, gid_t>{8, 8};
}

// After "-c", argv[1] to argv[4] are port, user, password and folder; from argv[5] on, file paths
// and arrival times alternate, which the two slices pair up again. AUTHENTICATE PLAIN carries the
// non-ASCII password as UTF-8. From an answer such as "[APPENDUID 1700000000 7] done" it prints 7;
// an answer without APPENDUID raises an exception, and so ends the script with a nonzero exit
// code.
const char *appendScript = R"(
import imaplib, sys, re, time
port, user, password, folder = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
client = imaplib.IMAP4('127.0.0.1', port)
secret = ('\0' + user + '\0' + password).encode()
client.authenticate('PLAIN', lambda challenge: secret)
for path, when in zip(sys.argv[5::2], sys.argv[6::2]):
    with open(path, 'rb') as f:
        status, answer = client.append(folder, None, imaplib.Time2Internaldate(int(when)), f.read())
    print(re.search(rb'APPENDUID \d+ (\d+)', answer[0]).group(1).decode())
client.logout()
)";

}  // namespace

DovecotServer::DovecotServer()
{
    if (!m_certificates.isValid())
        return;
    const QDir dir(m_dir.path());
    QFile::setPermissions(dir.path(), traversable);
    for (const QString &sub : {QStringLiteral("run"), QStringLiteral("state"), QStringLiteral("home")})
        dir.mkpath(sub);
    const auto [uid, gid] = mailOwner();
    // The mail processes run as this user and create each user's home below this folder, so it
    // must belong to them.
    if (::chown(dir.filePath(QStringLiteral("home")).toLocal8Bit().constData(), uid, gid) != 0)
        return;
    std::tie(m_plainPort, m_tlsPort) = freePorts();
    const passwd *me = ::getpwuid(::getuid());
    // Without root the server can't switch to its usual internal users, so both are set to the
    // current one. As root the line stays out and the defaults apply.
    const QByteArray unprivileged = ::getuid() == 0 || !me ? QByteArray()
                                                           : QByteArray("default_internal_user = ") + me->pw_name
                                                                 + "\ndefault_login_user = " + me->pw_name + '\n';
    // The first arg() call fills %1 to %3 together; each later one replaces the lowest marker
    // left, so uid, gid and the two ports must follow in this order for %4 to %7. "%u" has no
    // digit, so it reaches Dovecot untouched. first_valid_uid is set to the mail owner's uid
    // because a system user such as 8 lies below the usual minimum.
    const QByteArray config = QStringLiteral(R"(base_dir = %1/run
state_dir = %1/state
log_path = %1/dovecot.log
protocols = imap
listen = 127.0.0.1
ssl = yes
ssl_cert = <%2
ssl_key = <%3
disable_plaintext_auth = no
auth_mechanisms = plain login
auth_failure_delay = 0
first_valid_uid = %4
mail_max_userip_connections = 1000
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%u %1/passwd
}
userdb {
  driver = static
  args = uid=%4 gid=%5 home=%1/home/%u
}
mail_location = maildir:~/Maildir
service imap-login {
  inet_listener imap {
    port = %6
  }
  inet_listener imaps {
    port = %7
    ssl = yes
  }
}
)")
                                  .arg(dir.path(), m_certificates.certificatePath(), m_certificates.keyPath())
                                  .arg(uid)
                                  .arg(gid)
                                  .arg(m_plainPort)
                                  .arg(m_tlsPort)
                                  .toUtf8()
                              + unprivileged;
    // Colons separate the fields of a passwd-file line, so neither the user name nor the password
    // may contain one.
    if (!writeFile(dir.filePath(QStringLiteral("dovecot.conf")), config)
        || !writeFile(dir.filePath(QStringLiteral("passwd")),
                      (m_user + QStringLiteral(":{PLAIN}") + m_password + QStringLiteral("::::::\n")).toUtf8()))
        return;
    m_server = std::make_unique<QProcess>();
    // Runs in the child between fork and exec, and the setting outlasts the exec: the kernel kills
    // the server even when the test program crashes and the destructor never runs.
    m_server->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server->start(QStringLiteral("dovecot"),
                    {QStringLiteral("-F"), QStringLiteral("-c"), dir.filePath(QStringLiteral("dovecot.conf"))});
    if (!m_server->waitForStarted())
        return;
    // Started does not yet mean listening, so the TLS port is tried until it accepts, with 50 ms
    // between attempts and about 15 seconds in all.
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired() && m_server->state() == QProcess::Running) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_tlsPort);
        if (probe.waitForConnected(500))
            return;
        QThread::msleep(50);
    }
}

DovecotServer::~DovecotServer()
{
    if (!m_server || m_server->state() == QProcess::NotRunning)
        return;
    // A polite stop first, so that the master process can end its own children; the kill follows
    // only after 5 seconds. The last wait collects the process before QProcess is destroyed.
    m_server->terminate();
    if (!m_server->waitForFinished(5000))
        m_server->kill();
    m_server->waitForFinished(3000);
}

bool DovecotServer::isRunning() const
{
    return m_server && m_server->state() == QProcess::Running;
}

QList<quint32> DovecotServer::append(const QString &folder,
                                     const QList<std::pair<QByteArray, QDateTime>> &messages) const
{
    QTemporaryDir files;
    QStringList arguments{QStringLiteral("-c"),
                          QString::fromUtf8(appendScript),
                          QString::number(m_plainPort),
                          m_user,
                          m_password,
                          folder};
    // Message i goes into a file named i, which hands its bytes to the script unchanged. Path and
    // time must be added as a pair, as the script reads them alternately.
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const QString path = files.filePath(QString::number(i));
        if (!writeFile(path, messages.at(i).first))
            return {};
        arguments << path << QString::number(messages.at(i).second.toSecsSinceEpoch());
    }
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), arguments);
    // A failure midway returns an empty list although earlier messages may already be stored.
    if (!python.waitForFinished(300000) || python.exitCode() != 0)
        return {};
    QList<quint32> uids;
    // Each UID is printed on a line of its own, so the split leaves an empty piece after the last
    // newline.
    for (const QByteArray &line : python.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            uids.append(line.toUInt());
    return uids;
}

bool DovecotServer::createFolder(const QString &folder) const
{
    // Success prints nothing that matters here; only a null result means failure, not an empty
    // one.
    return !doveadm({QStringLiteral("mailbox"), QStringLiteral("create"), QStringLiteral("-u"), m_user, folder})
                .isNull();
}

QString DovecotServer::flags(const QString &folder, quint32 uid) const
{
    const QByteArray out = doveadm({QStringLiteral("-f"), QStringLiteral("flow"), QStringLiteral("fetch"),
                                    QStringLiteral("-u"), m_user, QStringLiteral("flags"), QStringLiteral("mailbox"),
                                    folder, QStringLiteral("uid"), QString::number(uid)});
    // The flow format gives "flags=\Seen \Answered"; everything after the first "=" is kept. A
    // failed call also yields an empty string, just like a message without flags.
    return QString::fromUtf8(out).section(QLatin1Char('='), 1).trimmed();
}

bool DovecotServer::kick() const
{
    return !doveadm({QStringLiteral("kick"), m_user}).isNull();
}

// The output, or a null array when doveadm failed.
QByteArray DovecotServer::doveadm(const QStringList &arguments) const
{
    QProcess process;
    process.start(QStringLiteral("doveadm"),
                  QStringList{QStringLiteral("-c"), QDir(m_dir.path()).filePath(QStringLiteral("dovecot.conf"))}
                      + arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    const QByteArray out = process.readAllStandardOutput();
    // A successful command may print nothing, and that output can be a null array. The empty
    // literal is not null, so createFolder() and kick() can tell it from failure.
    return out.isNull() ? QByteArray("") : out;
}

}  // namespace testsupport
