#include "platform/http_exchange_p.h"

#include <QHostAddress>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {

namespace {

constexpr int maxRedirects = 5;

// What Qt may hold of an answer before we have taken it. Without a bound its
// network thread reads a fast sender into memory far ahead of the size check;
// and a stream's reader handles at most this much in one turn of the event loop.
constexpr qint64 readBufferBytes = 256 * 1024;

// A body that can be read only once, so that Qt cannot send its request again.
class OnceReadBody : public QIODevice {
public:
    explicit OnceReadBody(QByteArray bytes) : m_bytes(std::move(bytes)) { open(QIODevice::ReadOnly); }

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    bool seek(qint64) override { return false; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 most) override
    {
        const qint64 count = std::min(most, qint64(m_bytes.size()) - m_read);
        std::memcpy(data, m_bytes.constData() + m_read, size_t(count));
        m_read += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
};

bool isThisComputer(const QString &host)
{
    return host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

void checkAddress(const HttpRequest &request)
{
    const QUrl &url = request.url;
    if (!url.isValid() || url.host().isEmpty())
        throw TransportError(QStringLiteral("Η διεύθυνση της υπηρεσίας δεν είναι έγκυρη."));
    const QString scheme = url.scheme().toLower();
    const bool allowed =
        scheme == QStringLiteral("https")
        || (scheme == QStringLiteral("http") && (request.allowPlainHttp || isThisComputer(url.host())));
    if (!allowed)
        throw TransportError(QStringLiteral("Η υπηρεσία πρέπει να έχει ασφαλή διεύθυνση (https)."));
}

// Qt reports an answered 4xx or 5xx as an error too; those are answers for us.
bool isAnsweredStatus(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
           || error == QNetworkReply::ProtocolInvalidOperationError
           || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

std::exception_ptr timedOut()
{
    return std::make_exception_ptr(TimeoutError(QStringLiteral("Η υπηρεσία δεν απάντησε εγκαίρως.")));
}

QString interruptedText()
{
    return QStringLiteral("Η σύνδεση με την υπηρεσία διακόπηκε πριν ολοκληρωθεί η απάντηση.");
}

std::exception_ptr interrupted()
{
    return std::make_exception_ptr(CutShortError(interruptedText()));
}

std::exception_ptr tooLarge()
{
    return std::make_exception_ptr(OversizeError(QStringLiteral("Η απάντηση της υπηρεσίας είναι υπερβολικά μεγάλη.")));
}

// Qt's own error text is English and may hold the address: never shown. A
// connection that closes is an answer cut short once the answer has begun.
std::exception_ptr transportFailure(QNetworkReply::NetworkError error, bool answerBegun)
{
    switch (error) {
    case QNetworkReply::TimeoutError:
        return timedOut();
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return std::make_exception_ptr(UnreachableError(QStringLiteral("Δεν ήταν δυνατή η σύνδεση με την υπηρεσία.")));
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ContentReSendError:  // a request sent once, whose connection closed
        return answerBegun ? interrupted() : std::make_exception_ptr(TransportError(interruptedText()));
    case QNetworkReply::SslHandshakeFailedError:
        return std::make_exception_ptr(TransportError(QStringLiteral("Η ασφαλής σύνδεση με την υπηρεσία απέτυχε.")));
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::TooManyRedirectsError:
        return std::make_exception_ptr(
            TransportError(QStringLiteral("Η υπηρεσία παρέπεμψε σε άλλη διεύθυνση και η αίτηση σταμάτησε.")));
    default:
        return std::make_exception_ptr(TransportError(QStringLiteral("Η επικοινωνία με την υπηρεσία απέτυχε.")));
    }
}

void startLimit(QTimer &timer, const std::optional<std::chrono::milliseconds> &limit)
{
    if (!limit)
        return;
    // A coarse timer may fire a little early; a limit must not.
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(*limit);
}

}  // namespace

QByteArray headerValue(const HttpHeaders &headers, QByteArrayView name)
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

HttpExchange::HttpExchange(QNetworkAccessManager &manager, const HttpRequest &request)
    : m_method(request.method)
    , m_maxBodyBytes(request.limits.maxBodyBytes)
{
    checkAddress(request);
    QNetworkRequest outgoing(request.url);
    for (const auto &[name, value] : request.headers)
        outgoing.setRawHeader(name, value);
    outgoing.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    outgoing.setMaximumRedirectsAllowed(maxRedirects);
    if (request.sendOnce) {
        auto *body = new OnceReadBody(request.body);
        outgoing.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        outgoing.setHeader(QNetworkRequest::ContentLengthHeader, request.body.size());
        m_reply = manager.sendCustomRequest(outgoing, request.method, body);
        body->setParent(m_reply);
    } else {
        m_reply = manager.sendCustomRequest(outgoing, request.method, request.body);
    }

    const auto expire = [this] { stop(timedOut()); };
    QObject::connect(&m_deadline, &QTimer::timeout, &m_deadline, expire);
    QObject::connect(&m_headersWithin, &QTimer::timeout, &m_headersWithin, expire);
    QObject::connect(&m_idle, &QTimer::timeout, &m_idle, expire);
    startLimit(m_deadline, request.limits.deadline);
    startLimit(m_headersWithin, request.limits.headersWithin);
    startLimit(m_idle, request.limits.idle);

    QNetworkReply *reply = m_reply;
    // Qt starts the request from the event loop and only then listens for
    // the size: set any earlier, it would be lost and Qt would read on unbounded.
    QMetaObject::invokeMethod(
        &m_receiver, [reply] { reply->setReadBufferSize(readBufferBytes); }, Qt::QueuedConnection);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &m_receiver, [this] { onHeaders(); });
    QObject::connect(reply, &QNetworkReply::readyRead, &m_receiver, [this] { onData(); });
    QObject::connect(reply, &QNetworkReply::finished, &m_receiver, [this] { onFinished(); });
    QObject::connect(reply, &QNetworkReply::uploadProgress, &m_receiver, [this] { onActivity(); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &m_receiver, [this] { onActivity(); });
    QObject::connect(reply, &QNetworkReply::redirected, &m_receiver, [this] { onActivity(); });
}

HttpExchange::~HttpExchange()
{
    if (!m_reply)
        return;
    QObject::disconnect(m_reply, nullptr, &m_receiver, nullptr);
    if (m_reply->isRunning())
        m_reply->abort();
    m_reply->deleteLater();
}

void HttpExchange::throwIfFailed() const
{
    if (m_failure)
        std::rethrow_exception(m_failure);
}

void HttpExchange::onActivity()
{
    if (m_idle.isActive())
        m_idle.start();
}

void HttpExchange::onHeaders()
{
    onActivity();
    // A second head means that Qt sent the request again after the first
    // connection closed early; what came of the first answer is not to be mixed in.
    if (m_headersArrived) {
        stop(interrupted());
        return;
    }
    // A redirect that Qt follows is not yet the answer.
    if (!m_reply->hasRawHeader(QByteArrayLiteral("Location")))
        takeHead();
}

void HttpExchange::takeHead()
{
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (m_headersArrived || !status.isValid())
        return;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid())
        m_declaredLength = length.toLongLong();
    // Refused with its head, so that the answer never counts as begun.
    if (m_declaredLength && *m_declaredLength > m_maxBodyBytes) {
        stop(tooLarge());
        return;
    }
    m_headersArrived = true;
    m_headersWithin.stop();
    m_status = status.toInt();
    m_headers = m_reply->rawHeaderPairs();
    m_wakeup.wake();
}

void HttpExchange::onData()
{
    onActivity();
    const QByteArray chunk = m_reply->readAll();
    m_bodyBytes += chunk.size();
    if (m_bodyBytes > m_maxBodyBytes) {
        stop(tooLarge());
        return;
    }
    if (!chunk.isEmpty())
        m_received.append(chunk);
    m_wakeup.wake();
}

QByteArray HttpExchange::takeReceived()
{
    const QByteArrayList pieces = std::exchange(m_received, {});
    if (pieces.size() == 1)
        return pieces.first();
    qsizetype size = 0;
    for (const QByteArray &piece : pieces)
        size += piece.size();
    QByteArray joined;
    joined.reserve(size);
    for (const QByteArray &piece : pieces)
        joined.append(piece);
    return joined;
}

void HttpExchange::onFinished()
{
    if (m_finished)
        return;
    if (!m_failure) {
        takeHead();
        onData();
    }
    if (!m_failure) {
        const QNetworkReply::NetworkError error = m_reply->error();
        if (error != QNetworkReply::NoError && !(m_headersArrived && isAnsweredStatus(error)))
            m_failure = transportFailure(error, m_headersArrived);
        else if (isCutShort())
            m_failure = interrupted();
    }
    m_finished = true;
    m_deadline.stop();
    m_headersWithin.stop();
    m_idle.stop();
    m_wakeup.wake();
}

// Qt now and then reports a connection that closed in the middle of a body
// of stated length as a finished answer. A compressed body is stated in its
// compressed length, which we do not see.
bool HttpExchange::isCutShort() const
{
    return m_declaredLength && m_bodyBytes < *m_declaredLength && m_method != "HEAD"
           && !m_reply->hasRawHeader(QByteArrayLiteral("Content-Encoding"));
}

void HttpExchange::stop(std::exception_ptr failure)
{
    if (m_finished || m_failure)
        return;
    m_failure = std::move(failure);
    if (m_reply)
        m_reply->abort();
    // abort() normally finishes the reply at once; make sure the waiter hears of it either way.
    onFinished();
}

}  // namespace platform
