/*
 * Runs a Python SMTP server as a child process and reads back the messages it stores as numbered
 * files in a temporary folder. The constructor picks the port and starts the script without
 * waiting, and isRunning() then waits for its "ready" line. A test should call that before it
 * connects.
 */
#include "tests/support/smtp_peer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>

#include <signal.h>
#include <sys/prctl.h>

namespace testsupport {

SmtpPeer::SmtpPeer(Mode mode, const TestCertificates &certificates, QString user, QString password)
{
    {
        // Port 0 lets the system choose a free port. The probe closes at the end of this block,
        // which releases the number for the script to bind.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
    }
    const QString modeName = mode == Mode::Plain      ? QStringLiteral("plain")
                             : mode == Mode::StartTls ? QStringLiteral("starttls")
                                                      : QStringLiteral("tls");
    m_process = std::make_unique<QProcess>();
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // The script's errors show up in the test output, while its standard output stays readable
    // here for the "ready" line.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString script = qEnvironmentVariable("BREVANTO_SOURCE_DIR") + QStringLiteral("/tests/support/smtp_peer.py");
    m_process->start(QStringLiteral("/usr/bin/python3"),
                     {script, QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--mode"), modeName,
                      QStringLiteral("--cert"), certificates.certificatePath(), QStringLiteral("--key"),
                      certificates.keyPath(), QStringLiteral("--user"), user, QStringLiteral("--password"), password,
                      QStringLiteral("--out"), m_out.path()});
}

bool SmtpPeer::isRunning() const
{
    // Reading the line consumes it, so the result is kept for later calls, a failure included.
    if (!m_running) {
        const QDeadlineTimer deadline(20000);
        while (!m_process->canReadLine() && !deadline.hasExpired()
               && m_process->waitForReadyRead(int(deadline.remainingTime())))
            ;
        m_running = m_process->readLine().trimmed() == "ready";
    }
    return *m_running;
}

SmtpPeer::~SmtpPeer()
{
    // Closing the input comes first and leaves the script five seconds to end by itself before it
    // is killed.
    m_process->closeWriteChannel();
    if (!m_process->waitForFinished(5000))
        m_process->kill();
    m_process->waitForFinished(3000);
}

QJsonObject SmtpPeer::message(int number) const
{
    QFile file(QDir(m_out.path()).filePath(QStringLiteral("%1.json").arg(number)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A file that does not parse as a JSON object also gives an empty result.
    return QJsonDocument::fromJson(file.readAll()).object();
}

QByteArray SmtpPeer::rawMessage(int number) const
{
    QFile file(QDir(m_out.path()).filePath(QStringLiteral("%1.eml").arg(number)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace testsupport
