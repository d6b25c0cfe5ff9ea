#include "tests/support/secret_service.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <signal.h>
#include <sys/prctl.h>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<QProcess> child()
{
    auto process = std::make_unique<QProcess>();
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    return process;
}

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
    const QString config = m_home.filePath(u"bus.conf"_s);
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(uR"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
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
)"_s.arg(m_home.path()).toUtf8());
    file.close();
    m_bus->start(u"dbus-daemon"_s, {u"--config-file=%1"_s.arg(config), u"--nofork"_s, u"--print-address=1"_s});
    const QDeadlineTimer deadline(10000);
    while (!m_bus->canReadLine() && !deadline.hasExpired() && m_bus->waitForReadyRead(int(deadline.remainingTime())))
        ;
    m_address = QString::fromUtf8(m_bus->readLine()).trimmed();
}

SecretServiceSession::~SecretServiceSession()
{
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
    if (m_keyring)
        return keyringAnswers();
    if (m_address.isEmpty())
        return false;
    const QDir home(m_home.path());
    for (const QString &folder : {u"data"_s, u"config"_s, u"run"_s})
        home.mkpath(folder);
    QFile::setPermissions(home.filePath(u"run"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_address);
    environment.insert(u"HOME"_s, home.path());
    environment.insert(u"XDG_DATA_HOME"_s, home.filePath(u"data"_s));
    environment.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
    environment.insert(u"XDG_RUNTIME_DIR"_s, home.filePath(u"run"_s));
    m_keyring = child();
    m_keyring->setProcessEnvironment(environment);
    m_keyring->start(u"gnome-keyring-daemon"_s, {u"--foreground"_s, u"--unlock"_s, u"--components=secrets"_s});
    if (!m_keyring->waitForStarted())
        return false;
    m_keyring->write("\n");  // the empty password of the new login keyring
    m_keyring->waitForBytesWritten();
    m_keyring->closeWriteChannel();

    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && m_keyring->state() == QProcess::Running) {
        if (keyringAnswers())
            return true;
        QThread::msleep(50);
    }
    return false;
}

bool SecretServiceSession::keyringAnswers() const
{
    QProcess probe;
    probe.start(u"dbus-send"_s,
                {u"--bus=%1"_s.arg(m_address), u"--print-reply"_s, u"--dest=org.freedesktop.secrets"_s,
                 u"/org/freedesktop/secrets/aliases/default"_s, u"org.freedesktop.DBus.Properties.Get"_s,
                 u"string:org.freedesktop.Secret.Collection"_s, u"string:Locked"_s});
    return probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0
        && probe.readAllStandardOutput().contains("boolean false");
}
