/*
 * Reads and sends mail through Microsoft Graph on coroutines. Reads end in getUrl, which takes a
 * bearer token from accessToken, makes one GET and turns an error status into an exception; small
 * free functions then shape the JSON into rows, texts and files. Sending goes its own way, with a
 * token renewed for that one request. Tokens enter the object through keep, after a browser
 * sign-in or a renewal, so a source built without a refresh token has to go through signIn before
 * it can list, read or send. The mailbox's folder id decides what is listed, and signIn fills in
 * its account.
 */
#include "mail/microsoft_source.h"

#include "mail/html_text.h"
#include "mail/microsoft_answers_p.h"
#include "mail/sign_in_step.h"

namespace mail {

namespace {

// The margin before expiry at which a token already counts as used up. It is longer than the
// default 60-second read limit, so a token handed out here does not run out during the read that
// carries it.
constexpr qint64 renewBeforeSeconds = 120;
// Checked after a whole page has been added, so it ends the paging and does not trim the rows.
// With pages of 100 the twentieth page brings the count to 2000 and is the last one fetched.
constexpr qsizetype maxHeaders = 2000;
// Keeps a long error page from filling the message shown to the user.
constexpr qsizetype errorBodyCharacters = 300;

// The order matters: readingScopes takes the first five, so Mail.Send has to stay last.
// offline_access is what makes the service hand out a refresh token along with the access token.
QStringList signInScopes()
{
    return {QStringLiteral("openid"),    QStringLiteral("profile"),   QStringLiteral("offline_access"),
            QStringLiteral("User.Read"), QStringLiteral("Mail.Read"), QStringLiteral("Mail.Send")};
}

// Everything but Mail.Send, so a renewed reading token cannot send mail; sendOrder asks for that
// right separately.
QStringList readingScopes()
{
    return signInScopes().mid(0, 5);
}

// Escapes an id so that it stays one path segment: "a/b=" becomes "a%2Fb%3D", where a bare slash
// would address a different resource.
QString encodedSegment(const QString &id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QUrlQuery queryOf(const QList<std::pair<QString, QString>> &items)
{
    QUrlQuery query;
    query.setQueryItems(items);
    return query;
}

QDateTime receivedOf(const platform::Json &message, const QDateTime &now, const QTimeZone &zone)
{
    // A date that is missing or does not parse falls back to the time of the listing, so each row
    // has a valid time to show.
    const QDateTime received = QDateTime::fromString(platform::textAt(message, "receivedDateTime"), Qt::ISODateWithMs);
    return toMinute(received.isValid() ? received : now, zone);
}

std::pair<QString, QString> senderOf(const platform::Json &message)
{
    // A message may have no sender, or a null one; both cases give an empty address and name
    // instead of an error.
    const auto from = message.find("from");
    if (from == message.end() || !from->is_object())
        return {};
    const auto address = from->find("emailAddress");
    if (address == from->end())
        return {};
    return {platform::textAt(*address, "address"), platform::textAt(*address, "name")};
}

const platform::Json &valuesOf(const platform::Json &answer)
{
    // Static because a reference is returned: the empty array must outlive the call. Otherwise the
    // reference points into the answer, which the caller has to keep alive while it loops.
    static const platform::Json none = platform::Json::array();
    const auto values = answer.find("value");
    return values != answer.end() && values->is_array() ? *values : none;
}

// What a listing takes of one page: its messages as rows and the link to the next.
struct ListedPage {
    QList<MailHeader> headers;
    QUrl next;
};

ListedPage listedPage(const platform::Json &page, const QDateTime &now, const QTimeZone &zone)
{
    ListedPage listed;
    for (const platform::Json &message : valuesOf(page)) {
        const auto sender = senderOf(message);
        listed.headers.append(MailHeader{platform::textAt(message, "id"), sender.first, sender.second,
                                         platform::textAt(message, "subject"), receivedOf(message, now, zone),
                                         platform::flagAt(message, "hasAttachments")});
    }
    // A link that fails strict parsing becomes an invalid URL, which ends the paging in list just
    // as an absent link does.
    listed.next = QUrl(platform::textAt(page, "@odata.nextLink"), QUrl::StrictMode);
    return listed;
}

// What reading takes of a message: its sender, subject and text.
struct GraphMessage {
    std::pair<QString, QString> sender;
    QString subject;
    QString content;
    bool hasAttachments = false;
};

// read asks Graph for plain text, but the answer's own contentType decides: only a body marked
// "html" is converted. A message without a body gives empty content.
GraphMessage graphMessage(const platform::Json &message)
{
    const auto body = message.find("body");
    QString content = body != message.end() ? platform::textAt(*body, "content") : QString();
    if (body != message.end() && platform::textAt(*body, "contentType") == QStringLiteral("html"))
        content = htmlToText(content);
    return {senderOf(message), platform::textAt(message, "subject"), std::move(content),
            platform::flagAt(message, "hasAttachments")};
}

// The files among a message's attachments, as (name, bytes).
QList<std::pair<QString, QByteArray>> fileAttachments(const platform::Json &answer)
{
    QList<std::pair<QString, QByteArray>> files;
    for (const platform::Json &file : valuesOf(answer)) {
        // The same list can hold attached messages and links to cloud files; those carry no
        // contentBytes, so they are passed over.
        if (platform::textAt(file, "@odata.type") != QStringLiteral("#microsoft.graph.fileAttachment"))
            continue;
        const auto bytes = QByteArray::fromBase64Encoding(platform::textAt(file, "contentBytes").toLatin1());
        files.append({platform::textAt(file, "name"), bytes ? *bytes : QByteArray()});
    }
    return files;
}

}  // namespace

// The clock is held by reference and must outlive the source. The HTTP client is created here and
// belongs to the source alone.
MicrosoftSource::MicrosoftSource(QString clientId, std::optional<QString> refreshToken,
                                 std::function<void(QString)> onRefreshToken, MicrosoftMailbox mailbox,
                                 MicrosoftService service, const platform::Clock &clock)
    : m_clientId(std::move(clientId))
    , m_refreshToken(std::move(refreshToken))
    , m_onRefreshToken(std::move(onRefreshToken))
    , m_mailbox(std::move(mailbox))
    , m_service(std::move(service))
    , m_clock(clock)
    , m_http(std::make_unique<platform::HttpClient>())
{}

MicrosoftSource::~MicrosoftSource() = default;

// Before the account is known this reads "Microsoft · Εισερχόμενα" with the default folder; after
// signIn the address takes the first place.
QString MicrosoftSource::label() const
{
    return (m_mailbox.account.isEmpty() ? QStringLiteral("Microsoft") : m_mailbox.account) + QStringLiteral(" · ")
           + m_mailbox.folderName;
}

// The result refers to this source's clock and HTTP client, so the source must stay alive until
// the token coroutine that receives it has finished.
TokenService MicrosoftSource::tokenService()
{
    return TokenService{m_service, m_clock, *m_http};
}

// Takes over a token answer. An answer without a refresh token leaves the stored one in place,
// since the service need not send a new one each time.
void MicrosoftSource::keep(const TokenAnswer &answer)
{
    m_accessToken = answer.accessToken;
    m_expiry = answer.expiry;
    // The callback runs only when the refresh token really changed, which spares the owner a
    // needless save. The member is set first, so the source already holds the new value when the
    // callback runs.
    if (answer.refreshToken && answer.refreshToken != m_refreshToken) {
        m_refreshToken = answer.refreshToken;
        if (m_onRefreshToken)
            m_onRefreshToken(*answer.refreshToken);
    }
}

// Gives the cached token while it has more than 120 seconds left and otherwise renews it. With 121
// seconds to go the cached one is returned; with exactly 120 a new one is requested.
QCoro::Task<QString> MicrosoftSource::accessToken()
{
    if (m_accessToken && m_expiry && m_clock.now().secsTo(*m_expiry) > renewBeforeSeconds) {
        // A copy: co_return of a named member would move the token out of the source.
        QString token = *m_accessToken;
        co_return token;
    }
    if (!m_refreshToken)
        throw platform::AppError(QStringLiteral("Χρειάζεται σύνδεση: Ρυθμίσεις → «Σύνδεση με Microsoft»."));
    // A network that fails is not an expired sign-in: its own message says so.
    bool refused = false;
    // Timeouts and transport errors pass through unchanged. Any other AppError from the renewal is
    // taken as a refusal and replaced below by the message that asks for a new sign-in.
    TokenAnswer answer;
    try {
        QCoro::Task<TokenAnswer> renewing =
            loopbackRefresh(tokenService(), m_clientId, *m_refreshToken, readingScopes());
        answer = co_await std::move(renewing);
    } catch (const platform::TimeoutError &) {
        throw;
    } catch (const platform::TransportError &) {
        throw;
    } catch (const platform::AppError &) {
        refused = true;
    }
    if (refused)
        throw platform::AppError(
            QStringLiteral("Η σύνδεση με τη Microsoft έληξε. Ρυθμίσεις → «Σύνδεση με Microsoft»."));
    // Stored only after the renewal succeeded, so a failed attempt leaves the earlier tokens as
    // they were.
    keep(answer);
    co_return answer.accessToken;
}

// The path is relative to the configured Graph base, and ids inside it must already have gone
// through encodedSegment. Paging links are complete addresses and go straight to getUrl.
QCoro::Task<platform::HttpResponse> MicrosoftSource::get(QString path, QUrlQuery query, bool textBody)
{
    QUrl url = endpointUrl(m_service.graph, path);
    url.setQuery(query);
    QCoro::Task<platform::HttpResponse> getting = getUrl(std::move(url), textBody);
    co_return co_await std::move(getting);
}

QCoro::Task<platform::Json> MicrosoftSource::getJson(QString path, QUrlQuery query)
{
    // An error status has already thrown inside get, so jsonAnswer receives only answers below
    // 400.
    QCoro::Task<platform::HttpResponse> getting = get(std::move(path), std::move(query));
    platform::HttpResponse response = co_await std::move(getting);
    QCoro::Task<platform::Json> reading = jsonAnswer(std::move(response));
    co_return co_await std::move(reading);
}

QCoro::Task<platform::HttpResponse> MicrosoftSource::getUrl(QUrl url, bool textBody)
{
    // Asked for again on each request, so a long listing that outlasts its token gets a fresh one
    // between two pages.
    QCoro::Task<QString> token = accessToken();
    const QString access = co_await std::move(token);
    platform::HttpRequest request;
    request.url = std::move(url);
    request.headers = {{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + access.toUtf8()}};
    if (textBody)
        request.headers.append({QByteArrayLiteral("Prefer"), QByteArrayLiteral("outlook.body-content-type=\"text\"")});
    request.limits.deadline = m_service.requestLimit;
    QCoro::Task<platform::HttpResponse> sending = m_http->send(std::move(request));
    platform::HttpResponse response = co_await std::move(sending);
    // The body is decoded before it is shortened, so the cut counts characters and cannot fall
    // inside a multi-byte UTF-8 sequence.
    if (response.status >= 400)
        throw platform::AppError(
            QStringLiteral("Microsoft: {0} {1}"),
            {QString::number(response.status), QString::fromUtf8(response.body).left(errorBodyCharacters)});
    co_return response;
}

// The bearer token goes with a paging link, so it is followed only to Graph's
// own origin (https, as the HTTP helper demands of every address off this computer).
bool MicrosoftSource::onGraphHost(const QUrl &link) const
{
    // QUrl gives port -1 when none is written, so a link that spells out ":443" does not match a
    // base that leaves the port off.
    return link.isValid() && link.scheme() == m_service.graph.scheme() && link.host() == m_service.graph.host()
           && link.port() == m_service.graph.port();
}

QCoro::Task<QList<MailHeader>> MicrosoftSource::list(int days)
{
    // The text is in UTC and carries no zone of its own, so the "Z" is added by hand. With days =
    // 7 the filter starts at the same UTC time one week back.
    const QString start =
        m_clock.now().toUTC().addDays(-days).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral("Z");
    QCoro::Task<platform::HttpResponse> first =
        get(QStringLiteral("/me/mailFolders/") + encodedSegment(m_mailbox.folderId) + QStringLiteral("/messages"),
            queryOf({{QStringLiteral("$select"), QStringLiteral("id,receivedDateTime,from,subject,hasAttachments")},
                     {QStringLiteral("$filter"), QStringLiteral("receivedDateTime ge ") + start},
                     {QStringLiteral("$orderby"), QStringLiteral("receivedDateTime desc")},
                     {QStringLiteral("$top"), QStringLiteral("100")}}));
    platform::HttpResponse response = co_await std::move(first);
    // Read once before the loop, so rows without a usable date get the same time on whichever page
    // they stand.
    const QDateTime now = m_clock.now();
    const QTimeZone zone = m_clock.timeZone();
    QList<MailHeader> headers;
    for (;;) {
        // A page's rows are made where it is parsed: thousands of them would hold the screen.
        QCoro::Task<ListedPage> reading =
            readAnswer(std::move(response), [now, zone](platform::Json page) { return listedPage(page, now, zone); });
        ListedPage page = co_await std::move(reading);
        headers.append(std::move(page.headers));
        // Rows arrive newest first, so stopping at the limit leaves out the oldest. A missing link
        // or one that leads elsewhere also ends the loop, and the rows gathered so far are
        // returned.
        if (headers.size() >= maxHeaders || page.next.isEmpty() || !onGraphHost(page.next))
            break;
        // The link already contains the filter, the order and the position, so no query is added
        // to it.
        QCoro::Task<platform::HttpResponse> following = getUrl(page.next, false);
        response = co_await std::move(following);
    }
    co_return headers;
}

QCoro::Task<MailRead> MicrosoftSource::read(QString id)
{
    const QString path = QStringLiteral("/me/messages/") + encodedSegment(id);
    QCoro::Task<platform::HttpResponse> getting =
        get(path,
            queryOf({{QStringLiteral("$select"), QStringLiteral("subject,from,receivedDateTime,body,hasAttachments")}}),
            true);
    platform::HttpResponse response = co_await std::move(getting);
    // Where the answers are parsed, a long HTML body becomes text and the files' base64 their bytes.
    QCoro::Task<GraphMessage> reading = readAnswer(std::move(response), graphMessage);
    const GraphMessage message = co_await std::move(reading);
    Attachments attachments;
    // The second request is made only when the message says it has attachments, which saves a
    // round trip for plain mail.
    if (message.hasAttachments) {
        QCoro::Task<platform::HttpResponse> listing = get(path + QStringLiteral("/attachments"), {});
        platform::HttpResponse listed = co_await std::move(listing);
        QCoro::Task<QList<std::pair<QString, QByteArray>>> decoding = readAnswer(std::move(listed), fileAttachments);
        const QList<std::pair<QString, QByteArray>> files = co_await std::move(decoding);
        // Each add is awaited before the next begins, so the files go in in the order Graph listed
        // them.
        for (const auto &[name, bytes] : files) {
            QCoro::Task<> adding = attachments.add(name, bytes);
            co_await std::move(adding);
        }
    }
    co_return readMessage(message.sender.first, message.sender.second, message.subject, message.content, attachments);
}

QCoro::Task<> MicrosoftSource::sendOrder(QString to, QString subject, QString body, QString fileName, QByteArray bytes)
{
    // A cached access token is not enough here, because sending always starts with a renewal.
    if (!m_refreshToken)
        throw platform::AppError(QStringLiteral("Χρειάζεται σύνδεση με Microsoft."));
    // The token is asked for with Mail.Send alone and stays local: passing it to keep would put it
    // in place of the cached reading token. A failed renewal reaches the caller with its own
    // error.
    QCoro::Task<TokenAnswer> renewing =
        loopbackRefresh(tokenService(), m_clientId, *m_refreshToken, {QStringLiteral("Mail.Send")});
    const TokenAnswer token = co_await std::move(renewing);
    platform::Json recipient = platform::Json::object();
    recipient["emailAddress"]["address"] = platform::toUtf8(to);
    platform::Json attachment = platform::Json::object();
    attachment["@odata.type"] = "#microsoft.graph.fileAttachment";
    attachment["name"] = platform::toUtf8(fileName);
    // Base64 turns 3 bytes into 4 characters, so the request grows by about a third over the file.
    attachment["contentBytes"] = bytes.toBase64().toStdString();
    platform::Json message = platform::Json::object();
    message["message"]["subject"] = platform::toUtf8(subject);
    message["message"]["body"]["contentType"] = "Text";
    message["message"]["body"]["content"] = platform::toUtf8(body);
    // Graph expects lists here, so the single recipient and the single file are each wrapped in an
    // array.
    message["message"]["toRecipients"] = platform::Json::array({recipient});
    message["message"]["attachments"] = platform::Json::array({attachment});
    message["saveToSentItems"] = true;
    platform::HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = endpointUrl(m_service.graph, QStringLiteral("/me/sendMail"));
    request.headers = {{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token.accessToken.toUtf8()},
                       {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    request.body = platform::encodeJson(message);
    request.limits.deadline = m_service.sendLimit;
    QCoro::Task<platform::HttpResponse> sending = m_http->send(std::move(request));
    const platform::HttpResponse response = co_await std::move(sending);
    // Any status below 400 counts as sent; the body of the answer is not read.
    if (response.status >= 400)
        throw platform::AppError(QStringLiteral("Microsoft: {0}"), {QString::number(response.status)});
}

QCoro::Task<QList<std::pair<QString, QString>>> MicrosoftSource::folders()
{
    QList<std::pair<QString, QString>> all;
    // The list lives in this coroutine, and the walk writes to it through the pointer, so the walk
    // must be awaited before the list is returned.
    QCoro::Task<> walking = walkFolders(QStringLiteral("/me/mailFolders"), QString(), &all);
    co_await std::move(walking);
    co_return all;
}

// Goes depth first: a folder is added, then its whole subtree, then its next sibling. A folder
// "Orders" with a child "New" gives "Orders" and then "Orders/New", because the label with a slash
// becomes the prefix one level down.
QCoro::Task<> MicrosoftSource::walkFolders(QString path, QString prefix, QList<std::pair<QString, QString>> *into)
{
    QCoro::Task<platform::Json> listing =
        getJson(path, queryOf({{QStringLiteral("$top"), QStringLiteral("200")},
                               {QStringLiteral("$select"), QStringLiteral("id,displayName,childFolderCount")}}));
    // Stays alive across the awaits inside the loop, which runs over a reference into it.
    const platform::Json level = co_await std::move(listing);
    for (const platform::Json &folder : valuesOf(level)) {
        const QString id = platform::textAt(folder, "id");
        const QString label = prefix + platform::textAt(folder, "displayName");
        into->append({id, label});
        const auto children = folder.find("childFolderCount");
        // Only a folder that reports children costs another request; a missing or non-numeric
        // count is treated as none.
        if (children != folder.end() && children->is_number() && children->get<double>() > 0) {
            QCoro::Task<> walking =
                walkFolders(QStringLiteral("/me/mailFolders/") + encodedSegment(id) + QStringLiteral("/childFolders"),
                            label + QStringLiteral("/"), into);
            co_await std::move(walking);
        }
    }
}

QCoro::Task<QString> MicrosoftSource::signIn()
{
    // Checked before the browser step starts, since no sign-in can succeed without a client id.
    if (m_clientId.isEmpty())
        throw platform::AppError(QStringLiteral("Λείπει το Application (client) ID της εφαρμογής στη Microsoft."));
    QCoro::Task<TokenAnswer> signingIn = loopbackSignIn(tokenService(), m_clientId, signInScopes());
    const TokenAnswer answer = co_await std::move(signingIn);
    // Must come before the request for "/me", which takes its bearer token from the state set
    // here.
    keep(answer);
    msSignInStep().set(QStringLiteral("Στοιχεία λογαριασμού…"));
    QCoro::Task<platform::Json> reading = getJson(
        QStringLiteral("/me"), queryOf({{QStringLiteral("$select"), QStringLiteral("mail,userPrincipalName")}}));
    const platform::Json me = co_await std::move(reading);
    QString account = platform::textAt(me, "mail");
    // Accounts without a mailbox address can leave "mail" empty; the sign-in name then serves
    // instead.
    if (account.isEmpty())
        account = platform::textAt(me, "userPrincipalName");
    m_mailbox.account = account;
    co_return account;
}

// Leaves the service and the clock at the constructor's defaults: the public Microsoft addresses
// and the system clock.
std::unique_ptr<MicrosoftSource> createMicrosoft(QString clientId, std::optional<QString> refreshToken,
                                                 std::function<void(QString)> onRefreshToken, MicrosoftMailbox mailbox)
{
    return std::make_unique<MicrosoftSource>(std::move(clientId), std::move(refreshToken), std::move(onRefreshToken),
                                             std::move(mailbox));
}

}  // namespace mail
