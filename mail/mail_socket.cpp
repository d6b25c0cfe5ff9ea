/*
 * Lets coroutines read lines and counted bytes from a mail server's socket as if the calls
 * blocked. A reader that lacks data suspends in waitForActivity(); the socket's signals and one
 * timer call wake(), and the resumed loop checks its condition again. Received text collects in
 * m_buffer, where m_start marks how far it has been read. open() comes first, then startTls()
 * where the connection begins plain, and startCommand() before each command, since it sets the
 * time limits the reads run under.
 */
#include "mail/mail_socket_p.h"

#include "platform/transport_errors.h"

#include <QSslConfiguration>

#include <algorithm>

namespace mail {

namespace {

// Below this much read text the buffer is not compacted.
constexpr qsizetype compactFrom = 64 * 1024;

// What Qt may hold of received bytes that we have not taken: beyond it the
// server waits, however fast it sends.
constexpr qint64 readBufferBytes = 1024 * 1024;

[[noreturn]] void throwTimedOut()
{
    throw platform::TimeoutError(QStringLiteral("Ο διακομιστής email δεν απάντησε εγκαίρως."));
}

// Read once: the system keeps a few hundred files of them.
const QList<QSslCertificate> &systemAuthorities()
{
    static const QList<QSslCertificate> authorities = QSslConfiguration::systemCaCertificates();
    return authorities;
}

}  // namespace

void refuseLineBreaks(const QString &credential)
{
    // Mail commands end at a line break, so one inside a credential would cut the command short
    // and turn the rest into another.
    if (credential.contains(QLatin1Char('\r')) || credential.contains(QLatin1Char('\n'))
        || credential.contains(QChar(0)))
        throw platform::AppError(QStringLiteral("Το email ή ο κωδικός περιέχει αλλαγή γραμμής, που δεν επιτρέπεται."));
}

QString answerTooLarge()
{
    return QStringLiteral("Ο διακομιστής email έστειλε απάντηση υπερβολικά μεγάλη για να διαβαστεί.");
}

MailSocket::MailSocket(MailServer server) : m_server(std::move(server))
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Any authority added, even an empty list, stops Qt from looking the
    // system's up in its hashed folder (Debian's only form of them), so the
    // system's are added with the extras and never otherwise.
    if (!m_server.extraAuthorities.isEmpty())
        tls.addCaCertificates(systemAuthorities() + m_server.extraAuthorities);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    m_socket.setSslConfiguration(tls);
    m_socket.setReadBufferSize(readBufferBytes);

    const auto wakeUp = [this] { wake(); };
    const auto active = [this] {
        noteActivity();
        wake();
    };
    connect(&m_socket, &QSslSocket::readyRead, this, active);
    connect(&m_socket, &QSslSocket::bytesWritten, this, active);
    // Changes of state wake the reader without extending its deadline; only bytes moving either
    // way do that.
    connect(&m_socket, &QSslSocket::connected, this, wakeUp);
    connect(&m_socket, &QSslSocket::encrypted, this, wakeUp);
    connect(&m_socket, &QSslSocket::disconnected, this, wakeUp);
    connect(&m_socket, &QSslSocket::errorOccurred, this, wakeUp);
    // Not ignored, so Qt ends the handshake; we only remember why.
    connect(&m_socket, &QSslSocket::sslErrors, this, [this] {
        m_certificateRefused = true;
        wake();
    });
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    // Running out of time wakes the reader like any signal; waitForActivity() then finds the
    // expired deadline and throws.
    connect(&m_timer, &QTimer::timeout, this, wakeUp);
}

MailSocket::~MailSocket()
{
    // Disconnected first, so that the signals of abort() do not reach an object being destroyed.
    m_socket.disconnect(this);
    m_socket.abort();
}

QCoro::Task<> MailSocket::open()
{
    // Covers the whole of open(), the TLS handshake included, because noteActivity() changes
    // nothing before the first command.
    m_deadline.setRemainingTime(m_server.connectLimit, Qt::PreciseTimer);
    if (m_server.security == MailSecurity::Tls)
        m_socket.connectToHostEncrypted(m_server.host, m_server.port);
    else
        m_socket.connectToHost(m_server.host, m_server.port);
    for (;;) {
        const bool ready = m_server.security == MailSecurity::Tls ? m_socket.isEncrypted()
                                                                  : m_socket.state() == QAbstractSocket::ConnectedState;
        if (ready)
            co_return;
        // A failed handshake may also leave the socket unconnected. It is told apart here so that
        // throwIfBroken() can report the certificate or the handshake instead of a failed
        // connection.
        const bool refused = m_certificateRefused || m_socket.error() == QAbstractSocket::SslHandshakeFailedError;
        if (!refused && m_socket.state() == QAbstractSocket::UnconnectedState)
            throw platform::TransportError(QStringLiteral("Δεν ήταν δυνατή η σύνδεση με τον διακομιστή email."));
        throwIfBroken();
        co_await waitForActivity();
    }
}

QCoro::Task<> MailSocket::startTls()
{
    // Call it once the server has agreed to the upgrade. It sets no deadline of its own and waits
    // under the one already running.
    m_socket.startClientEncryption();
    while (!m_socket.isEncrypted()) {
        throwIfBroken();
        co_await waitForActivity();
    }
}

void MailSocket::startCommand()
{
    m_inCommand = true;
    // Fixed for the whole command, while activity keeps renewing the other deadline. With the
    // default limits, a server sending a byte every 50 seconds never reaches the 60 seconds of
    // inactivity but is stopped after five minutes.
    m_commandEnds.setRemainingTime(m_server.commandLimit, Qt::PreciseTimer);
    noteActivity();
}

void MailSocket::noteActivity()
{
    if (m_inCommand)
        m_deadline.setRemainingTime(m_server.inactivityLimit, Qt::PreciseTimer);
}

void MailSocket::write(const QByteArray &bytes)
{
    // Only queues the bytes; Qt sends them from the event loop, while a later read is waiting.
    m_socket.write(bytes);
}

QCoro::Task<QByteArray> MailSocket::readLine(qsizetype longest)
{
    // Counted from m_start, which fill() may move.
    qsizetype searched = 0;
    for (;;) {
        // Starts after the bytes already searched, so a long line that arrives in pieces is not
        // scanned again from its beginning.
        const qsizetype end = m_buffer.indexOf('\n', m_start + searched);
        if (end >= 0) {
            qsizetype length = end - m_start;
            // A bare LF ends a line too. The length check keeps an empty line from looking at the
            // byte before its start.
            if (length > 0 && m_buffer.at(end - 1) == '\r')
                --length;
            if (length > longest)
                refuseAnswer();
            QByteArray line = m_buffer.mid(m_start, length);
            consume(end + 1 - m_start);
            co_return line;
        }
        // With longest = 10, eleven bytes without an LF may still be a full line and its CR; a
        // twelfth is refused without waiting for the end.
        searched = m_buffer.size() - m_start;
        // One byte more for the CR of the line end.
        if (searched > longest + 1)
            refuseAnswer();
        co_await fill();
    }
}

QCoro::Task<QByteArray> MailSocket::readBytes(qsizetype count)
{
    // Taken straight from the socket into their own buffer, so that a large
    // literal is copied once and never regrown.
    QByteArray bytes(count, Qt::Uninitialized);
    // Reading lines may already have drawn in the first of these bytes. With 30 of 100 in the
    // buffer, the socket has to supply only 70.
    qsizetype have = std::min(count, m_buffer.size() - m_start);
    std::copy_n(m_buffer.constData() + m_start, have, bytes.data());
    consume(have);
    while (have < count) {
        // Waiting bytes are taken before the state is checked, so data that came just before the
        // server hung up is still delivered.
        if (m_socket.bytesAvailable() > 0) {
            // read() returns -1 on an error, which must not move the position back.
            have += std::max<qint64>(m_socket.read(bytes.data() + have, count - have), 0);
            continue;
        }
        throwIfBroken();
        co_await waitForActivity();
    }
    co_return bytes;
}

void MailSocket::refuseAnswer()
{
    // The unread rest would otherwise be taken for the answer to the next command.
    m_socket.abort();
    throw MailLimitError(answerTooLarge());
}

bool MailSocket::hasUnread() const
{
    return m_buffer.size() > m_start || m_socket.bytesAvailable() > 0;
}

bool MailSocket::isOpen() const
{
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

void MailSocket::abort()
{
    m_socket.abort();
}

QCoro::Task<> MailSocket::fill()
{
    for (;;) {
        if (m_socket.bytesAvailable() > 0) {
            // Compacts only when at least half of the buffer has been read, so no more bytes are
            // moved than dropped: at 70 of 100 KB read, 30 KB move.
            if (m_start >= compactFrom && m_start * 2 >= m_buffer.size()) {
                m_buffer.remove(0, m_start);
                m_start = 0;
            }
            m_buffer += m_socket.readAll();
            co_return;
        }
        throwIfBroken();
        co_await waitForActivity();
    }
}

void MailSocket::consume(qsizetype count)
{
    // The count must not exceed what is unread. A fully read buffer is cleared at once, which
    // spares most of the compacting.
    m_start += count;
    if (m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    }
}

QCoro::Task<> MailSocket::waitForActivity()
{
    throwIfOverTime();
    // Waits for the nearer of the two limits. One that never expires reports -1, which min() would
    // take for the shortest, so it is left out.
    qint64 wait = m_deadline.remainingTime();
    if (!m_commandEnds.isForever())
        wait = std::min(wait, m_commandEnds.remainingTime());
    m_timer.start(std::chrono::milliseconds(wait));
    co_await Activity{*this};
    // Otherwise the old timeout could wake a later wait too early.
    m_timer.stop();
    throwIfOverTime();
}

void MailSocket::throwIfOverTime()
{
    // Checked first, so when both limits have passed the command's total time is the one reported.
    if (m_commandEnds.hasExpired()) {
        m_socket.abort();
        throw MailLimitError(QStringLiteral("Ο διακομιστής email άργησε υπερβολικά να ολοκληρώσει την απάντησή του."));
    }
    if (m_deadline.hasExpired())
        throwTimedOut();
}

void MailSocket::wake()
{
    if (!m_waiting)
        return;
    // Resumed from the event loop, not inside the socket's signal, because the coroutine may abort
    // the socket or destroy this object. The exchange empties m_waiting, so a second signal before
    // then cannot resume it twice, and Qt drops the call if this object is gone by that time.
    QMetaObject::invokeMethod(
        this, [waiting = std::exchange(m_waiting, {})] { waiting.resume(); }, Qt::QueuedConnection);
}

void MailSocket::throwIfBroken() const
{
    // Goes from the most specific cause to the most general, as a refused certificate can also
    // show up as a failed handshake and a closed socket.
    if (m_certificateRefused)
        throw platform::TransportError(
            QStringLiteral("Το πιστοποιητικό του διακομιστή email δεν είναι έγκυρο· η σύνδεση σταμάτησε."));
    if (m_socket.error() == QAbstractSocket::SslHandshakeFailedError)
        throw platform::TransportError(QStringLiteral("Η ασφαλής σύνδεση με τον διακομιστή email απέτυχε."));
    if (m_socket.state() == QAbstractSocket::UnconnectedState)
        throw platform::TransportError(QStringLiteral("Η σύνδεση με τον διακομιστή email διακόπηκε."));
}

}  // namespace mail
