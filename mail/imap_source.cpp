/*
 * Runs each mailbox operation of one account on a single kept IMAP connection. A public call
 * passes one of the "On" methods to run(), which waits for its turn in the queue, gets a logged-in
 * client from connected() and may repeat the operation on a fresh one. The methods that need the
 * folder look for it and open it themselves, because a repeat may start on a connection where
 * nothing is open yet. The client and the found-folder flag are shared by all of this and touched
 * only while a turn is held. Sending goes over SMTP and does not use the queue.
 */
#include "mail/imap_source.h"

#include "mail/charsets_p.h"
#include "mail/imap_large_message_p.h"
#include "mail/imap_text_p.h"
#include "mail/mail_socket_p.h"
#include "mail/message_limits.h"
#include "mail/mime_header.h"
#include "mail/mime_message.h"
#include "mail/smtp_client.h"
#include "mail/smtp_message.h"

#include <QTime>

#include <algorithm>
#include <array>

namespace mail {

namespace {

struct SmtpRoute {
    const char *imapHost;
    const char *smtpHost;
    quint16 port;
};

// Looked up before the general rule in smtpFor(). Two entries differ from what that rule would
// give: imap.mail.me.com needs port 587, and imap.gmx.com sends through a host that does not begin
// with "smtp.".
constexpr std::array<SmtpRoute, 5> knownProviders = {{
    {"imap.gmail.com", "smtp.gmail.com", 465},
    {"imap.mail.yahoo.com", "smtp.mail.yahoo.com", 465},
    {"imap.mail.me.com", "smtp.mail.me.com", 587},
    {"imap.zoho.eu", "smtp.zoho.eu", 465},
    {"imap.gmx.com", "mail.gmx.com", 587},
}};

[[noreturn]] void throwBadId()
{
    throw platform::AppError(QStringLiteral("Το αναγνωριστικό του μηνύματος δεν είναι έγκυρο."));
}

// Called before run(), so a bad id fails without waiting for a turn or contacting the server. Zero
// and numbers above 4294967295 are refused too.
quint32 uidOf(const QString &id)
{
    // Anything but plain ASCII digits becomes '?', which no UID holds.
    const auto uid = parseUid(id.toLatin1());
    if (!uid)
        throwBadId();
    return *uid;
}

// An envelope's text: encoded words, or raw 8-bit bytes that some senders put in headers.
QString headerText(const QByteArray &value)
{
    // The raw bytes must become text first; the encoded words are then decoded within that text.
    return decodeHeader(decodeUnlabelled(value).text);
}

}  // namespace

std::pair<QString, quint16> smtpFor(const QString &imapHost)
{
    for (const SmtpRoute &route : knownProviders)
        if (imapHost == QLatin1String(route.imapHost))
            return {QString::fromLatin1(route.smtpHost), route.port};
    // "imap.example.org" gives "smtp.example.org" on 465. A host without that prefix, such as
    // "mail.example.org", is used for sending under its own name.
    if (imapHost.startsWith(QStringLiteral("imap.")))
        return {QStringLiteral("smtp.") + imapHost.mid(5), 465};
    return {imapHost, 465};
}

std::unique_ptr<ImapSource> createImap(QString host, quint16 port, QString user, QString password, QString folder,
                                       const platform::Clock &clock)
{
    ImapAccount account;
    // Copied rather than moved, because smtpFor() reads the host again below.
    account.imap.host = host;
    account.imap.port = port;
    account.imap.security = imapSecurityFor(port);
    const auto [smtpHost, smtpPort] = smtpFor(host);
    account.smtp.host = smtpHost;
    account.smtp.port = smtpPort;
    account.smtp.security = smtpSecurityFor(smtpPort);
    account.user = std::move(user);
    account.password = std::move(password);
    account.folder = std::move(folder);
    return std::make_unique<ImapSource>(std::move(account), clock);
}

// The clock is kept by reference, so it must outlive the source.
ImapSource::ImapSource(ImapAccount account, const platform::Clock &clock)
    : m_account(std::move(account))
    , m_clock(clock)
{}

ImapSource::~ImapSource() = default;

QString ImapSource::label() const
{
    return m_account.user + QStringLiteral(" · ") + m_account.folder;
}

// At most two attempts: a refusal (NO, BAD) fails at once; anything else drops
// the connection and tries once more on a new one.
template <typename T>
QCoro::Task<T> ImapSource::run(std::function<QCoro::Task<T>(ImapClient *)> operation)
{
    // Held until the coroutine ends, both attempts included, so no other operation can slip in
    // between them. The closed check comes after the wait because close() may have been called
    // meanwhile.
    const auto turn = co_await m_queue.turn();
    refuseWhenClosed();
    for (int attempt = 1;; ++attempt) {
        try {
            auto connecting = connected();
            ImapClient *client = co_await std::move(connecting);
            // Each attempt starts the operation from its beginning, so whatever is passed to run()
            // must be harmless to repeat, as marking a message seen twice is.
            auto task = operation(client);
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                co_return;
            } else {
                T result = co_await std::move(task);
                co_return result;
            }
        } catch (const ImapError &) {
            // The client is kept: the server answered properly, so the next operation can use the
            // same connection.
            throw;
        } catch (const MailLimitError &) {
            // Dropped already; a new connection would meet the same answer.
            m_client.reset();
            throw;
        } catch (const platform::AppError &) {
            // Without a client, connected() has to build a new one on the second pass. After a
            // second failure the next operation starts afresh as well.
            m_client.reset();
            if (attempt == 2)
                throw;
        }
    }
}

QCoro::Task<ImapClient *> ImapSource::connected()
{
    if (m_client && m_client->isConnected())
        co_return m_client.get();
    m_client.reset();
    // Thrown as an ImapError so that run() does not try again with the same missing settings.
    if (m_account.imap.host.isEmpty() || m_account.user.isEmpty())
        throw ImapError(QStringLiteral("Λείπουν τα στοιχεία email (διακομιστής, email)."));
    auto client = std::make_unique<ImapClient>(m_account.imap);
    bool refused = false;
    // Only a refusal is handled here. Other failures pass through to run(), which decides about a
    // second attempt.
    try {
        co_await client->connectAndLogin(m_account.user, m_account.password);
    } catch (const ImapError &) {
        refused = true;
    }
    // Refused, not dropped: trying again would only count as one more failed login.
    if (refused)
        throw ImapError(
            QStringLiteral("Ο διακομιστής δεν δέχτηκε το email/κωδικό.\nΓια Gmail, Yahoo και iCloud χρειάζεται "
                           "«κωδικός εφαρμογής», όχι ο κανονικός κωδικός."));
    // The flag holds for one connection, so the folder is looked for again on the new one. The
    // client is stored only after a successful login; a failed one leaves m_client empty.
    m_folderFound = false;
    m_client = std::move(client);
    co_return m_client.get();
}

QCoro::Task<> ImapSource::findFolder(ImapClient *client)
{
    // The folders are listed once per connection, not before every operation.
    if (m_folderFound)
        co_return;
    const QList<ImapFolder> all = co_await client->listFolders();
    m_folderFound = std::any_of(all.begin(), all.end(),
                                [this](const ImapFolder &folder) { return folder.path == m_account.folder; });
    // The flag stays false here, so the next operation lists the folders again and finds one
    // created in the meantime.
    if (!m_folderFound)
        throw ImapError(QStringLiteral("Δεν βρέθηκε ο φάκελος «{0}»."), {m_account.folder});
}

QCoro::Task<QList<MailHeader>> ImapSource::list(int days)
{
    co_return co_await run<QList<MailHeader>>([this, days](ImapClient *client) { return listOn(client, days); });
}

QCoro::Task<QList<MailHeader>> ImapSource::listOn(ImapClient *client, int days)
{
    co_await findFolder(client);
    // EXAMINE opens the folder read-only, so listing cannot change a message's flags.
    co_await client->examine(m_account.folder);
    // With days = 7 on 10 March, the search starts from 3 March.
    const QList<quint32> uids = co_await client->searchSince(m_clock.today().addDays(-days));
    // A FETCH needs at least one UID.
    if (uids.isEmpty())
        co_return {};
    const QList<ImapHeaders> fetched = co_await client->fetchHeaders(uids);
    // Taken once, so all messages without a usable date share the same time.
    const QDateTime now = m_clock.now();
    QList<MailHeader> headers;
    headers.reserve(fetched.size());
    for (const ImapHeaders &message : fetched) {
        MailHeader header;
        header.id = QString::number(message.uid);
        // Only the first sender is shown; without one, name and address stay empty.
        if (!message.from.isEmpty()) {
            header.fromEmail = message.from.first().email();
            header.fromName = headerText(message.from.first().displayName());
        }
        header.subject = headerText(message.subject);
        // An unreadable Date takes the arrival time, so the entry keeps its place at every refresh.
        const QDateTime sent = parseMailDate(message.date);
        header.date = toMinute(sent.isValid() ? sent : message.internalDate.isValid() ? message.internalDate : now);
        header.hasAttachments = message.hasAttachments;
        headers.append(std::move(header));
    }
    // Newest first. Messages with equal dates keep the order in which they were fetched.
    std::stable_sort(headers.begin(), headers.end(),
                     [](const MailHeader &a, const MailHeader &b) { return a.date > b.date; });
    co_return headers;
}

QCoro::Task<MailRead> ImapSource::read(QString id)
{
    const quint32 uid = uidOf(id);
    std::optional<QByteArray> whole;
    // The whole message is tried first. Only the too-large error is swallowed, so "whole" is empty
    // below for that reason alone. The second run() takes a turn of its own, and another operation
    // may come between the two.
    try {
        QCoro::Task<QByteArray> reading =
            run<QByteArray>([this, uid](ImapClient *client) { return readOn(client, uid); });
        whole = co_await std::move(reading);
    } catch (const ImapTooLargeError &) {}
    if (whole) {
        // Parsing starts after run() has given up its turn, so it does not hold up the operations
        // in the queue.
        QCoro::Task<MailRead> parsing = parseMessage(*whole);
        co_return co_await std::move(parsing);
    }
    QCoro::Task<PartlyRead> readingParts =
        run<PartlyRead>([this, uid](ImapClient *client) { return readInPartsOn(client, uid); });
    const PartlyRead partly = co_await std::move(readingParts);
    QCoro::Task<MailRead> parsing = parseMessage(partly.message);
    MailRead read = co_await std::move(parsing);
    // The notes on the parts left out follow those of the parser.
    read.notes += partly.notes;
    co_return read;
}

QCoro::Task<QByteArray> ImapSource::readOn(ImapClient *client, quint32 uid)
{
    co_await findFolder(client);
    co_await client->examine(m_account.folder);
    const std::optional<QByteArray> message = co_await client->fetchMessage(uid);
    // An ImapError, because asking again on a new connection would not bring the message back.
    if (!message)
        throw ImapError(QStringLiteral("Το μήνυμα δεν υπάρχει πια στον φάκελο."));
    co_return *message;
}

QCoro::Task<ImapSource::PartlyRead> ImapSource::readInPartsOn(ImapClient *client, quint32 uid)
{
    co_await findFolder(client);
    co_await client->examine(m_account.folder);
    const std::optional<ImapPart> parts = co_await client->fetchParts(uid);
    if (!parts)
        throw ImapError(QStringLiteral("Το μήνυμα δεν υπάρχει πια στον φάκελο."));
    // Chooses the sections from the described structure, before any of their bytes are fetched.
    LargeMessagePlan plan = planLargeMessage(*parts, largestMessageBytes);
    const QHash<QByteArray, QByteArray> sections = co_await client->fetchSections(uid, plan.sections);
    qint64 fetched = 0;
    for (const QByteArray &bytes : sections)
        fetched += bytes.size();
    // A server whose parts are larger than it said is not read further.
    if (fetched > largestMessageBytes)
        throw MailLimitError(answerTooLarge());
    // The result is one message again, which read() parses just like a whole one.
    co_return PartlyRead{assembleLargeMessage(*parts, sections), std::move(plan.notes)};
}

QCoro::Task<> ImapSource::markOpened(QString id)
{
    const quint32 uid = uidOf(id);
    co_await run<void>([this, uid](ImapClient *client) { return markOn(client, uid); });
}

QCoro::Task<> ImapSource::markOn(ImapClient *client, quint32 uid)
{
    co_await findFolder(client);
    // SELECT rather than EXAMINE: a folder opened read-only would not let the flag be stored.
    co_await client->select(m_account.folder);
    co_await client->markSeen(uid);
}

QCoro::Task<QList<std::pair<QString, QString>>> ImapSource::folders()
{
    co_return co_await run<QList<std::pair<QString, QString>>>(
        [this](ImapClient *client) { return foldersOn(client); });
}

QCoro::Task<QList<std::pair<QString, QString>>> ImapSource::foldersOn(ImapClient *client)
{
    const QList<ImapFolder> all = co_await client->listFolders();
    QStringList paths;
    for (const ImapFolder &folder : all)
        if (folder.selectable)
            paths.append(folder.path);
    // IMAP treats the name INBOX alike in any letter case.
    const auto isInbox = [](const QString &path) { return path.toUpper() == QStringLiteral("INBOX"); };
    std::sort(paths.begin(), paths.end(), [&](const QString &a, const QString &b) {
        // When just one of the two is the inbox it goes first; otherwise plain string order
        // decides, which keeps the comparison consistent for std::sort.
        if (isInbox(a) != isInbox(b))
            return isInbox(a);
        return a < b;
    });
    QList<std::pair<QString, QString>> pairs;
    // The id is the full path, the form that findFolder() compares with the account's folder.
    for (const QString &path : std::as_const(paths))
        pairs.append({path, path});
    co_return pairs;
}

// Stays outside run(), so a long IMAP operation does not delay it and the retry there cannot send
// an order twice. The account's user serves as login and as sender.
QCoro::Task<> ImapSource::sendOrder(QString to, QString subject, QString body, QString fileName, QByteArray bytes)
{
    OrderMail mail;
    mail.from = m_account.user;
    mail.to = to;
    mail.subject = subject;
    mail.body = body;
    mail.fileName = fileName;
    mail.workbook = bytes;
    const QByteArray message = buildOrderMail(mail, m_clock.now());
    auto sending = sendMail(m_account.smtp, m_account.user, m_account.password, m_account.user, to, message);
    co_await std::move(sending);
}

QCoro::Task<> ImapSource::close()
{
    // At once, so that operations still waiting for their turn refuse as well.
    markClosed();
    // Waits for the running operation to end, since that still uses the client destroyed below.
    const auto turn = co_await m_queue.turn();
    if (m_client)
        co_await m_client->logout();
    m_client.reset();
}

}  // namespace mail
