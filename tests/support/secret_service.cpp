/*
 * Runs a D-Bus bus and a keyring daemon as child processes that keep their files in one temporary
 * folder. The constructor writes the bus configuration, starts the bus and takes its address from
 * the first line it prints. Both the keyring's environment and the probe that checks it are built
 * from that address, so an empty one stands for a bus that did not come up. The destructor ends
 * both children before the folder is removed.
 */
#include "tests/support/secret_service.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <signal.h>
#include <sys/prctl.h>

#include <chrono>

namespace {

std::unique_ptr<QProcess> child()
{
    auto process = std::make_unique<QProcess>();
    // The modifier runs in the child just before the program is loaded, and the setting survives
    // that load. The kernel then ends the daemon even when the test program is killed and no
    // destructor runs.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    return process;
}

// Asks politely first, then kills after three seconds. A null process, as for a keyring that was
// not requested, is accepted.
void stop(QProcess *process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(3000)) {
        process->kill();
        process->waitForFinished(3000);
    }
}

}  // namespace

SecretServiceSession::SecretServiceSession() : m_bus(child())
{
    const QString config = m_home.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // With unix:dir the daemon picks its own socket name in the folder, so the full address is
    // known only once it has been printed.
    file.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                   .arg(m_home.path())
                   .toUtf8());
    file.close();
    // Without forking, the daemon stays the direct child that stop() and the death signal act on.
    m_bus->start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=%1").arg(config),
                                                 QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    const QDeadlineTimer deadline(10000);
    // Output may arrive in pieces, so this waits for a whole line under one shared limit: if the
    // first piece takes 4 s, 6 s remain. A daemon that exits or fails to start ends the loop
    // early.
    while (!m_bus->canReadLine() && !deadline.hasExpired() && m_bus->waitForReadyRead(int(deadline.remainingTime())))
        ;
    m_address = QString::fromUtf8(m_bus->readLine()).trimmed();
}

SecretServiceSession::~SecretServiceSession()
{
    // The keyring is a client of the bus, so it goes first.
    stop(m_keyring.get());
    stop(m_bus.get());
}

void SecretServiceSession::useInThisProcess() const
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");  // the Secret Service, not KWallet
}

bool SecretServiceSession::startKeyring()
{
    // A repeated call starts nothing and probes once, without the waiting loop below.
    if (m_keyring)
        return keyringAnswers();
    if (m_address.isEmpty())
        return false;
    const QDir home(m_home.path());
    for (const QString &folder : {QStringLiteral("data"), QStringLiteral("config"), QStringLiteral("run")})
        home.mkpath(folder);
    QFile::setPermissions(home.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    m_keyring = child();
    m_keyring->setProcessEnvironment(environment);
    m_keyring->start(
        QStringLiteral("gnome-keyring-daemon"),
        {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!m_keyring->waitForStarted())
        return false;
    m_keyring->write("\n");  // the empty password of the new login keyring
    m_keyring->waitForBytesWritten();
    // The daemon reads the password up to the end of its input, so the channel has to be closed
    // before it can unlock.
    m_keyring->closeWriteChannel();

    const QDeadlineTimer deadline(20000);
    // A started process has not yet claimed its name on the bus, hence the polling. The limit is
    // checked between probes, so a slow last probe can run past it.
    while (!deadline.hasExpired() && m_keyring->state() == QProcess::Running) {
        if (keyringAnswers())
            return true;
        QThread::msleep(50);
    }
    return false;
}

bool SecretServiceSession::keyringAnswers() const
{
    // An error reply gives a non-zero exit code and a locked collection prints "boolean true", so
    // both count as not ready.
    QProcess probe;
    probe.start(QStringLiteral("dbus-send"),
                {QStringLiteral("--bus=%1").arg(m_address), QStringLiteral("--print-reply"),
                 QStringLiteral("--dest=org.freedesktop.secrets"),
                 QStringLiteral("/org/freedesktop/secrets/aliases/default"),
                 QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                 QStringLiteral("string:org.freedesktop.Secret.Collection"), QStringLiteral("string:Locked")});
    return probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0
           && probe.readAllStandardOutput().contains("boolean false");
}
