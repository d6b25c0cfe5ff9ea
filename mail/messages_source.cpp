/*
 * Polls a message relay over HTTP, turns its JSON into inbox rows and reads single messages by id.
 * list() asks for what arrived since a moment, has polled() parse the answer, and keeps the
 * messages in m_messages. read() looks there, so an id opens only after a list() has brought it; a
 * message with media costs one more request for the file. Requests go through get(), which adds
 * the key and turns failures into Greek errors. polled() works on its arguments alone, and the
 * coroutines change the members.
 */
#include "mail/messages_source.h"

#include "engine/format_error.h"
#include "mail/service_fields_p.h"
#include "mail/text_lines.h"
#include "platform/http_reply.h"

#include <algorithm>
#include <chrono>

namespace mail {

namespace {

constexpr qint64 dayMilliseconds = 86'400'000;
constexpr qsizetype maxSubject = 80;
// 1970 to the end of 9999: what a clock can mean.
constexpr double latestMilliseconds = 253'402'300'799'999.0;

[[noreturn]] void throwUnreadable()
{
    throw engine::FormatError(QStringLiteral("Η υπηρεσία Viber/WhatsApp έδωσε απάντηση που δεν διαβάζεται."));
}

QString who(const platform::Json &message)
{
    const QString service = platform::textAt(message, "source");
    QString name = service == QStringLiteral("viber")      ? QStringLiteral("Viber")
                   : service == QStringLiteral("whatsapp") ? QStringLiteral("WhatsApp")
                                                           : QString();
    const QString displayName = platform::textAt(message, "name");
    return name + QStringLiteral(": ") + (displayName.isEmpty() ? platform::textAt(message, "from") : displayName);
}

// The first 80 UTF-16 units, one fewer where the cut would split a surrogate pair.
QString cutSubject(const QString &line)
{
    if (line.size() <= maxSubject)
        return line;
    // Index 79 is the last unit kept. When it holds the first half of an emoji whose second half
    // is at 80, the cut falls at 79 and the emoji is dropped whole.
    const qsizetype cut = line.at(maxSubject - 1).isHighSurrogate() ? maxSubject - 1 : maxSubject;
    return line.left(cut);
}

// Lines are trimmed before the cut, so leading spaces do not use up the 80 units. Without a line
// that has text, the file's name stands in, and then a fixed text.
QString subjectOf(const platform::Json &message)
{
    for (const QString &line : splitLines(platform::textAt(message, "text"))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            return cutSubject(trimmed);
    }
    const QString file = platform::textAt(message, "file");
    return file.isEmpty() ? QStringLiteral("(φωτογραφία)") : file;
}

// A date the relay gave in milliseconds since 1970, when it is one.
std::optional<QDateTime> arrivalOf(const platform::Json &message)
{
    const auto date = message.find("date");
    if (date == message.end() || !date->is_number())
        return std::nullopt;
    const double milliseconds = date->get<double>();
    // Negated so that a NaN, which fails both comparisons, is refused too. The check must precede
    // the cast below: converting a double beyond the range of qint64 is undefined behaviour.
    if (!(milliseconds >= 0 && milliseconds <= latestMilliseconds))
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(milliseconds), QTimeZone::utc());
}

// What a poll gave: the dated messages as rows, newest first, and by id.
struct Polled {
    QList<MailHeader> headers;
    QHash<QString, platform::Json> messages;
    int undated = 0;
};

// Runs where the reply is read: a backlog of thousands of messages would hold
// the screen while they become rows.
Polled polled(const QByteArray &body, const QTimeZone &zone)
{
    std::optional<platform::Json> answer;
    try {
        answer = platform::parseReplyNow(body);
    } catch (const platform::OversizeError &) {
        throw platform::AppError(
            QStringLiteral("Η απάντηση της υπηρεσίας Viber/WhatsApp ήταν υπερβολικά μεγάλη και δεν διαβάστηκε."));
    }
    if (!answer || !answer->is_object())
        throwUnreadable();
    const auto messages = answer->find("messages");
    // A missing "messages" is taken as an empty poll; one that is not an array makes the whole
    // answer unreadable.
    if (messages != answer->end() && !messages->is_array())
        throwUnreadable();
    Polled poll;
    if (messages != answer->end()) {
        for (platform::Json &message : *messages) {
            // One entry that is no object fails the whole poll, while an object without a usable
            // date is just counted and left out.
            if (!message.is_object())
                throwUnreadable();
            const auto arrival = arrivalOf(message);
            if (!arrival) {
                ++poll.undated;
                continue;
            }
            // The id and the row are taken before the message is moved into the hash; after the
            // move its fields are gone.
            const QString id = platform::textAt(message, "id");
            poll.headers.append(MailHeader{id, platform::textAt(message, "from"), who(message), subjectOf(message),
                                           toMinute(*arrival, zone), platform::flagAt(message, "media")});
            poll.messages.emplace(id, std::move(message));
        }
    }
    // Dates are cut to the minute, so messages can tie; the stable sort leaves those in the
    // relay's order.
    std::stable_sort(poll.headers.begin(), poll.headers.end(),
                     [](const MailHeader &a, const MailHeader &b) { return a.date > b.date; });
    return poll;
}

}  // namespace

// The clock is held by reference and must outlive the source.
MessagesSource::MessagesSource(QString baseUrl, QString key, const platform::Clock &clock,
                               std::chrono::milliseconds requestLimit)
    : m_baseUrl(std::move(baseUrl))
    , m_key(std::move(key))
    , m_clock(clock)
    , m_requestLimit(requestLimit)
    , m_http(std::make_unique<platform::HttpClient>())
{
    while (m_baseUrl.endsWith(u'/'))
        m_baseUrl.chop(1);
}

MessagesSource::~MessagesSource() = default;

QString MessagesSource::label() const
{
    return QStringLiteral("Viber / WhatsApp");
}

// The key travels in the query, so the address is never put into a message.
QCoro::Task<platform::HttpResponse> MessagesSource::get(QString path, QList<std::pair<QString, QString>> query)
{
    // The key goes first and takes the "?"; the rest follow with "&", as in "/poll?key=K&since=0".
    // Names and values are encoded here, but `path` is appended as it is, so the caller must
    // encode it.
    query.prepend({QStringLiteral("key"), m_key});
    QByteArray address = QUrl(m_baseUrl).toEncoded() + path.toUtf8();
    for (qsizetype i = 0; i < query.size(); ++i)
        address += (i == 0 ? "?" : "&") + QUrl::toPercentEncoding(query.at(i).first) + '='
                   + QUrl::toPercentEncoding(query.at(i).second);
    platform::HttpRequest request;
    request.url = QUrl::fromEncoded(address, QUrl::StrictMode);
    request.limits.deadline = m_requestLimit;
    platform::HttpResponse response;
    bool unanswered = false;
    try {
        QCoro::Task<platform::HttpResponse> sending = m_http->send(std::move(request));
        response = co_await std::move(sending);
    } catch (const platform::AppError &) {
        // The connection's own error text is dropped for one common message; an answer that did
        // come is judged by its status below.
        unanswered = true;
    }
    if (unanswered)
        throw platform::AppError(QStringLiteral("Η υπηρεσία Viber/WhatsApp δεν απαντά (internet;)."));
    if (response.status == 403)
        throw platform::AppError(QStringLiteral("Λάθος κλειδί για την υπηρεσία Viber/WhatsApp (Ρυθμίσεις)."));
    if (response.status >= 400)
        throw platform::AppError(QStringLiteral("Viber/WhatsApp: σφάλμα {0}"), {QString::number(response.status)});
    co_return response;
}

QCoro::Task<QList<MailHeader>> MessagesSource::list(int days)
{
    // Computed in 64 bits: 25 days are already 2,160,000,000 ms, past a 32-bit int.
    const qint64 since = m_clock.now().toMSecsSinceEpoch() - qint64(days) * dayMilliseconds;
    QCoro::Task<platform::HttpResponse> polling =
        get(QStringLiteral("/poll"), {{QStringLiteral("since"), QString::number(since)}});
    const platform::HttpResponse response = co_await std::move(polling);
    const qsizetype bytes = response.body.size();
    // The body and the zone are captured by value, so the work needs neither this object nor its
    // clock on whatever thread it runs.
    QCoro::Task<Polled> reading =
        platform::readReply(bytes, [body = response.body, zone = m_clock.timeZone()] { return polled(body, zone); });
    Polled poll = co_await std::move(reading);
    // Moved, not copied: copies of thousands of messages would hold the screen too.
    for (auto message = poll.messages.begin(); message != poll.messages.end(); ++message)
        m_messages.emplace(message.key(), std::move(message.value()));
    // Reached once a poll has been read in full; a failed one throws earlier and leaves the old
    // messages and notes as they were.
    m_errors.clear();
    if (poll.undated == 1)
        m_errors.append(base::UserText(QStringLiteral("1 μήνυμα χωρίς έγκυρη ημερομηνία δεν εμφανίζεται.")));
    else if (poll.undated > 1)
        m_errors.append(base::UserText(QStringLiteral("{0} μηνύματα χωρίς έγκυρη ημερομηνία δεν εμφανίζονται."),
                                       {QString::number(poll.undated)}));
    co_return std::move(poll.headers);
}

QCoro::Task<MailRead> MessagesSource::read(QString id)
{
    const auto cached = m_messages.constFind(id);
    if (cached == m_messages.constEnd())
        throw platform::AppError(QStringLiteral("Το μήνυμα δεν είναι πια διαθέσιμο. Ανανέωσε τη λίστα."));
    // A copy, because the download below suspends: a list() in the meantime can add to m_messages,
    // and the iterator would no longer hold.
    const platform::Json message = *cached;
    Attachments attachments;
    if (platform::flagAt(message, "media")) {
        const QString file = platform::textAt(message, "file");
        // The id becomes one path segment: "a/b" is sent as "a%2Fb".
        QCoro::Task<platform::HttpResponse> downloading =
            get(QStringLiteral("/media/") + QString::fromLatin1(QUrl::toPercentEncoding(id)), {});
        const platform::HttpResponse media = co_await std::move(downloading);
        QCoro::Task<> adding = attachments.add(file.isEmpty() ? QStringLiteral("file") : file, media.body);
        co_await std::move(adding);
    }
    co_return readMessage(platform::textAt(message, "from"), platform::textAt(message, "name"), who(message),
                          platform::textAt(message, "text"), attachments);
}

// The request limit stays at the constructor's default of 30 seconds.
std::unique_ptr<MessagesSource> createMessages(QString baseUrl, QString key, const platform::Clock &clock)
{
    return std::make_unique<MessagesSource>(std::move(baseUrl), std::move(key), clock);
}

}  // namespace mail
