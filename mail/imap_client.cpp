/*
 * Runs IMAP commands over one MailSocket. Each public operation builds a command, passes it to
 * command() and picks what it needs from the untagged answers that come back. command() numbers
 * the command, sends its pieces and calls readResponse() until the answer with its own tag
 * arrives; readResponse() joins a line with its literals, and ImapParser splits the result into
 * values for the helpers at the top. connectAndLogin() has to run first because it makes the
 * socket, and the UID commands need a folder opened by examine() or select().
 */
#include "mail/imap_client.h"

#include "mail/imap_response_p.h"
#include "mail/imap_text_p.h"
#include "mail/mail_socket_p.h"
#include "mail/message_limits.h"
#include "mail/mime_header.h"
#include "mail/mime_header_p.h"
#include "platform/transport_errors.h"

#include <QSet>

#include <stdexcept>

namespace mail {

namespace {

// Dovecot refuses a 66 KB set with BAD; a few kilobytes pass everywhere.
constexpr qsizetype maxSetBytes = 4000;

// A line of an answer: far longer than any server writes, for a subject or a
// long list of UIDs.
constexpr qsizetype maxImapLineBytes = 1024 * 1024;

// What one command may gather of the answers: its largest literal and the
// lines around it, with room to spare. Each answer counts a little more than
// its bytes for what holding it costs, so that a flood of tiny answers is
// bounded too.
constexpr qint64 maxAnswerBytes = largestMessageBytes + 14 * 1024 * 1024;
// Added to the bytes of the line and its literals: a line of 20 bytes counts as 148.
constexpr qint64 answerOverhead = 128;

// Deeper than a body structure of real mail; the parser stops deeper still.
constexpr int maxPartDepth = 32;

// What servers put in an envelope for a part of an address the header lacks.
bool isPlaceholder(const QByteArray &part)
{
    // Compared whole and in exact case, so a mailbox that merely contains one of these words is
    // kept.
    static const QList<QByteArray> placeholders = {"MISSING_MAILBOX", "MISSING_DOMAIN", ".MISSING-HOST-NAME.",
                                                   ".SYNTAX-ERROR.", "INVALID_ADDRESS"};
    return placeholders.contains(part);
}

// Raised by command() for a tagged answer other than OK. The separate type lets connectAndLogin()
// tell a refused STARTTLS from a broken connection.
[[noreturn]] void throwRefused()
{
    throw ImapError(QStringLiteral("Ο διακομιστής email αρνήθηκε την εντολή."));
}

// "* 12 FETCH (...)": the item list, when the answer is a FETCH.
std::optional<ImapValue> fetchItems(const ImapResponse &response)
{
    // Message data comes untagged; a tagged status or a "+" cannot be a FETCH.
    if (response.tag() != "*")
        return std::nullopt;
    ImapParser parser(response);
    // The sequence number is read only to step past it. Callers identify the message by the UID
    // inside the list, since sequence numbers shift when messages are removed.
    const auto number = parser.next();
    const auto word = parser.next();
    if (!number || !word || !word->isAtom("FETCH"))
        return std::nullopt;
    auto items = parser.next();
    if (!items || !items->isList())
        return std::nullopt;
    return items;
}

// The value after the item name, such as the list after ENVELOPE.
const ImapValue *item(const ImapValue &items, QByteArrayView name)
{
    // Names and values alternate, so in (UID 7 FLAGS ()) the names sit at 0 and 2. A last name
    // without a value is not matched. The pointer returned points into the list passed in and is
    // valid only as long as that list is.
    for (qsizetype i = 0; i + 1 < items.items.size(); i += 2)
        if (items.items.at(i).isAtom(name))
            return &items.items.at(i + 1);
    return nullptr;
}

// Empty when the item is missing or is not a bare atom, so an answer that cannot be tied to a
// message is skipped by the callers.
std::optional<quint32> uidOf(const ImapValue &items)
{
    const ImapValue *uid = item(items, "UID");
    return uid && uid->kind == ImapValue::Kind::Atom ? parseUid(uid->text) : std::nullopt;
}

// A body part is disposed as an attachment where its extension data holds
// ("attachment" params); parameter lists never have a list or NIL in that place.
bool namesAttachment(const ImapValue &part, int depth = 0)
{
    // The whole tree is searched because the place of the disposition differs between kinds of
    // parts. Nesting beyond 32 counts as no attachment.
    if (!part.isList() || depth > 32)
        return false;
    const auto &items = part.items;
    // Matches ("attachment" NIL) and ("attachment" ("filename" "x.pdf")), but not the parameter
    // pair ("name" "attachment"), whose first string differs.
    if (items.size() == 2 && items.at(0).kind == ImapValue::Kind::String
        && items.at(0).text.compare("attachment", Qt::CaseInsensitive) == 0
        && (items.at(1).isList() || items.at(1).kind == ImapValue::Kind::Nil))
        return true;
    return std::any_of(items.begin(), items.end(),
                       [depth](const ImapValue &inner) { return namesAttachment(inner, depth + 1); });
}

// An envelope field of NIL has no items and gives an empty list.
QList<ImapAddress> addresses(const ImapValue &list)
{
    QList<ImapAddress> out;
    for (const ImapValue &address : list.items) {
        // A group's start and end markers carry no host.
        if (address.items.size() < 4 || address.items.at(3).kind == ImapValue::Kind::Nil)
            continue;
        // An address is (name route mailbox host); the route at index 1 is obsolete and is left
        // out.
        out.append({address.items.at(0).bytes(), address.items.at(2).bytes(), address.items.at(3).bytes()});
    }
    return out;
}

// Gives headers only when one answer carries all four items. A FETCH that just reports changed
// flags gives nothing, and fetchHeaders() passes over it.
std::optional<ImapHeaders> headersOf(const ImapValue &items)
{
    const auto uid = uidOf(items);
    const ImapValue *envelope = item(items, "ENVELOPE");
    const ImapValue *arrived = item(items, "INTERNALDATE");
    const ImapValue *structure = item(items, "BODYSTRUCTURE");
    if (!uid || !envelope || !envelope->isList() || envelope->items.size() < 3 || !arrived || !structure)
        return std::nullopt;
    ImapHeaders headers;
    headers.uid = *uid;
    // The envelope starts with date, subject and from, hence the minimum of three items above. A
    // NIL among them becomes empty bytes.
    headers.date = envelope->items.at(0).bytes();
    headers.subject = envelope->items.at(1).bytes();
    headers.from = addresses(envelope->items.at(2));
    headers.internalDate = parseInternalDate(arrived->bytes());
    headers.hasAttachments = namesAttachment(*structure);
    return headers;
}

// The value of a parameter list ("name" "x.pdf" "charset" "utf-8"), any case.
QByteArray parameter(const ImapValue &list, QByteArrayView name)
{
    // A part without parameters has NIL here instead of a list.
    if (!list.isList())
        return {};
    for (qsizetype i = 0; i + 1 < list.items.size(); i += 2)
        if (list.items.at(i).bytes().compare(name, Qt::CaseInsensitive) == 0)
            return list.items.at(i + 1).bytes();
    return {};
}

// A single part's file name from its disposition or its type, else its media type.
QString partName(const ImapValue &part)
{
    // Reads indexes 0 to 2 without a check; partOf() calls it only after making sure of seven
    // items.
    const auto &items = part.items;
    QByteArray name;
    // A parameter list such as ("charset" "utf-8") also has two items with a string first. Its
    // second item is no list, so parameter() returns nothing and the search goes on.
    for (const ImapValue &item : items) {
        // The disposition: ("attachment" ("filename" "x.pdf")).
        if (item.isList() && item.items.size() == 2 && item.items.at(0).kind == ImapValue::Kind::String)
            name = parameter(item.items.at(1), "filename");
        if (!name.isEmpty())
            break;
    }
    if (name.isEmpty())
        name = parameter(items.at(2), "name");
    if (!name.isEmpty())
        return decodeHeader(QString::fromUtf8(name));
    // "TEXT" and "PLAIN" become "text/plain".
    return QString::fromUtf8(items.at(0).bytes() + '/' + items.at(1).bytes()).toLower();
}

// Turns a BODYSTRUCTURE value into a tree of parts, calling itself for the parts of a multipart.
// The section is the number under which fetchSections() can ask for the part.
std::optional<ImapPart> partOf(const ImapValue &value, QByteArray section, int depth)
{
    if (!value.isList() || value.items.isEmpty() || depth > maxPartDepth)
        return std::nullopt;
    const auto &items = value.items;
    ImapPart part;
    part.section = section;
    // A multipart starts with the lists of its parts, a single part with the string of its media
    // type.
    if (items.at(0).isList()) {
        part.multipart = true;
        qsizetype at = 0;
        for (; at < items.size() && items.at(at).isList(); ++at) {
            // The parts of the outermost multipart are "1", "2" and so on, without a prefix; those
            // of a multipart at "2" are "2.1", "2.2".
            const QByteArray inner = (depth == 0 ? QByteArray() : section + '.') + QByteArray::number(at + 1);
            std::optional<ImapPart> child = partOf(items.at(at), inner, depth + 1);
            // One unreadable part fails the whole structure, so no part goes missing unnoticed.
            if (!child)
                return std::nullopt;
            part.size += child->size;
            part.parts.append(std::move(*child));
        }
        // After the subtype, the extension data's parameters.
        if (at + 1 < items.size())
            part.boundary = parameter(items.at(at + 1), "boundary");
        return part;
    }
    // A single part lists type, subtype, parameters, id, description, encoding and size, so the
    // size is at index 6. An attached message starts the same way and is taken as one part with
    // its whole size.
    if (items.size() < 7 || items.at(6).kind != ImapValue::Kind::Atom)
        return std::nullopt;
    bool counted = false;
    part.size = items.at(6).text.toLongLong(&counted);
    // A size that is no number or is negative would upset the sums above it and the budget in
    // planLargeMessage().
    if (!counted || part.size < 0)
        return std::nullopt;
    part.name = partName(value);
    return part;
}

// The item of that name in the first FETCH answer for the UID that holds it.
std::optional<ImapValue> fetchedItem(const QList<ImapResponse> &answers, quint32 uid, QByteArrayView name)
{
    for (const ImapResponse &answer : answers) {
        const auto items = fetchItems(answer);
        // Without a UID the optional is empty, which differs from every number, so the answer is
        // skipped.
        if (!items || uidOf(*items) != uid)
            continue;
        // An answer for the right UID may hold just its flags; the search then goes on to the next
        // one.
        if (const ImapValue *value = item(*items, name))
            return *value;
    }
    return std::nullopt;
}

// Counts an answer as readResponse() does, so that fetchHeaders() can hold its sum against the
// same bound.
qint64 sizeOf(const ImapResponse &answer)
{
    qint64 size = answer.line.size() + answerOverhead;
    for (const QByteArray &literal : answer.literals)
        size += literal.size();
    return size;
}

// "BODY[2.MIME]": the section, when the item is one.
std::optional<QByteArray> sectionOf(const ImapValue &name)
{
    // "BODY[2.MIME]" has 12 characters: 5 before the section and 1 after it leave the 6 of
    // "2.MIME". "BODY[]" gives an empty section, not none.
    if (name.kind != ImapValue::Kind::Atom || !name.text.startsWith("BODY[") || !name.text.endsWith(']'))
        return std::nullopt;
    return name.text.mid(5, name.text.size() - 6);
}

// The pieces of a command: every piece but the last ends in a literal's "{n}"
// and waits for the server's go-ahead.
class CommandBuilder {
public:
    // The start carries no tag; command() puts that in front of the first piece.
    explicit CommandBuilder(QByteArray start) : m_current(std::move(start)) {}

    CommandBuilder &string(const QByteArray &bytes)
    {
        // Where quotedString() gives nothing, the text goes as a literal. The current piece closes
        // with the byte count, and the raw bytes open the next piece, to which later arguments are
        // added.
        if (const auto quoted = quotedString(bytes)) {
            m_current += ' ' + *quoted;
            return *this;
        }
        m_pieces.append(m_current + " {" + QByteArray::number(bytes.size()) + '}');
        m_current = bytes;
        return *this;
    }
    CommandBuilder &word(const QByteArray &text)
    {
        m_current += ' ' + text;
        return *this;
    }
    // The piece in progress is added last, so there is at least one.
    QList<QByteArray> pieces() const { return m_pieces + QList<QByteArray>{m_current}; }

private:
    QList<QByteArray> m_pieces;
    QByteArray m_current;
};

}  // namespace

MailSecurity imapSecurityFor(quint16 port)
{
    return port == 143 ? MailSecurity::StartTls : MailSecurity::Tls;
}

QString ImapAddress::email() const
{
    // Without a host the mailbox is tested alone, and isMailAddress() decides whether it passes as
    // an address.
    if (mailbox.isEmpty() || isPlaceholder(mailbox) || isPlaceholder(host))
        return {};
    const QString address = QString::fromUtf8(host.isEmpty() ? mailbox : mailbox + '@' + host);
    return isMailAddress(address) ? address : QString();
}

QByteArray ImapAddress::displayName() const
{
    // With a usable address the name is returned even when empty, so the mailbox does not stand in
    // for it. A placeholder is not shown as a name either.
    if (!name.isEmpty() || !email().isEmpty() || isPlaceholder(mailbox))
        return name;
    return mailbox;
}

ImapClient::ImapClient(MailServer server) : m_server(std::move(server))
{}

// Defined here because the header only declares MailSocket, and unique_ptr needs the complete type
// to delete it.
ImapClient::~ImapClient() = default;

bool ImapClient::isConnected() const
{
    return m_socket && m_socket->isOpen();
}

QCoro::Task<> ImapClient::connectAndLogin(QString user, QString password)
{
    refuseLineBreaks(user);
    refuseLineBreaks(password);
    m_socket = std::make_unique<MailSocket>(m_server);
    co_await m_socket->open();
    // The greeting comes unasked and has no tag, so it is read here without command(), with a
    // count of its own.
    m_socket->startCommand();
    qint64 gathered = 0;
    const ImapResponse greeting = co_await readResponse(gathered);
    ImapParser parser(greeting);
    const auto status = parser.next();
    if (greeting.tag() != "*" || !status || status->isAtom("BYE"))
        throw platform::TransportError(QStringLiteral("Ο διακομιστής email δεν δέχεται συνδέσεις αυτή τη στιγμή."));
    if (m_server.security == MailSecurity::StartTls) {
        // A refusal ends the login rather than letting it go on unencrypted. It becomes a
        // TransportError because the connection is unusable, not the user's password.
        try {
            co_await command(QByteArrayLiteral("STARTTLS"));
        } catch (const ImapError &) {
            throw platform::TransportError(
                QStringLiteral("Ο διακομιστής email δεν προσφέρει ασφαλή σύνδεση (STARTTLS)."));
        }
        // Text sent before the upgrade could pose as answers after it.
        if (m_socket->hasUnread())
            throw platform::TransportError(QStringLiteral("Η ασφαλής σύνδεση με τον διακομιστή email απέτυχε."));
        // Has to finish before LOGIN is built and sent, as that carries the password.
        co_await m_socket->startTls();
    }
    const QList<QByteArray> login =
        CommandBuilder(QByteArrayLiteral("LOGIN")).string(user.toUtf8()).string(password.toUtf8()).pieces();
    auto loggingIn = command(login);
    co_await std::move(loggingIn);
}

QCoro::Task<QList<ImapFolder>> ImapClient::listFolders()
{
    // The pattern "*" matches folders at every level below the empty reference.
    const QList<ImapResponse> answers = co_await command(QByteArrayLiteral("LIST \"\" \"*\""));
    QList<ImapFolder> folders;
    for (const ImapResponse &answer : answers) {
        if (answer.tag() != "*")
            continue;
        ImapParser parser(answer);
        const auto word = parser.next();
        // The order is flags, delimiter, name; the delimiter is read only to reach the name.
        const auto flags = parser.next();
        const auto delimiter = parser.next();
        const auto name = parser.next();
        if (!word || !word->isAtom("LIST") || !flags || !flags->isList() || !delimiter || !name)
            continue;
        // Such a folder stays in the list, marked as not selectable, since it can still be the
        // parent of others.
        const bool noSelect = std::any_of(flags->items.begin(), flags->items.end(), [](const ImapValue &flag) {
            return flag.isAtom("\\Noselect") || flag.isAtom("\\NonExistent");
        });
        folders.append({decodeFolderName(name->bytes()), !noSelect});
    }
    co_return folders;
}

QCoro::Task<> ImapClient::examine(QString folder)
{
    // Takes the decoded path that listFolders() gives and encodes it again for the server.
    const QList<QByteArray> examining =
        CommandBuilder(QByteArrayLiteral("EXAMINE")).string(encodeFolderName(folder)).pieces();
    co_await command(examining);
}

QCoro::Task<> ImapClient::select(QString folder)
{
    // markSeen() needs the folder opened this way; EXAMINE allows no change of flags.
    const QList<QByteArray> selecting =
        CommandBuilder(QByteArrayLiteral("SELECT")).string(encodeFolderName(folder)).pieces();
    co_await command(selecting);
}

// The server compares whole days of arrival and ignores the time, so the result can hold messages
// from any hour of that day on.
QCoro::Task<QList<quint32>> ImapClient::searchSince(QDate day)
{
    const QByteArray search = "UID SEARCH SINCE " + imapDate(day);
    const QList<ImapResponse> answers = co_await command(search);
    QList<quint32> uids;
    for (const ImapResponse &answer : answers) {
        if (answer.tag() != "*")
            continue;
        ImapParser parser(answer);
        const auto word = parser.next();
        if (!word || !word->isAtom("SEARCH"))
            continue;
        // Ends with the line. A search without matches has no numbers, and the list stays empty.
        while (const auto number = parser.next())
            if (const auto uid = parseUid(number->bytes()))
                uids.append(*uid);
    }
    co_return uids;
}

QCoro::Task<QList<ImapHeaders>> ImapClient::fetchHeaders(QList<quint32> uids)
{
    // Servers may add FETCH answers nobody asked for and may repeat a message. A UID is marked as
    // taken only after a complete answer, so a partial one does not block a later full one.
    const QSet<quint32> asked(uids.begin(), uids.end());
    QSet<quint32> taken;
    QList<ImapHeaders> fetched;
    // What is kept of all the commands is bounded as one command's answers are.
    qint64 kept = 0;
    for (const QByteArray &set : uidSets(uids, maxSetBytes)) {
        const QByteArray fetch = "UID FETCH " + set + " (UID INTERNALDATE ENVELOPE BODYSTRUCTURE)";
        const QList<ImapResponse> answers = co_await command(fetch);
        for (const ImapResponse &answer : answers) {
            const auto items = fetchItems(answer);
            const auto headers = items ? headersOf(*items) : std::nullopt;
            if (!headers || !asked.contains(headers->uid) || taken.contains(headers->uid))
                continue;
            taken.insert(headers->uid);
            // command() starts a new count for each set, so this sum is what limits the list
            // across sets.
            gather(kept, sizeOf(answer));
            fetched.append(*headers);
        }
    }
    // May be shorter than the request: a message that is gone gets no answer.
    co_return fetched;
}

QCoro::Task<std::optional<QByteArray>> ImapClient::fetchMessage(quint32 uid)
{
    const QByteArray fetch = "UID FETCH " + QByteArray::number(uid) + " (UID BODY.PEEK[])";
    const QList<ImapResponse> answers = co_await command(fetch);
    // Asked for as BODY.PEEK[], the item is answered under the name BODY[].
    const std::optional<ImapValue> body = fetchedItem(answers, uid, "BODY[]");
    if (!body || body->kind != ImapValue::Kind::String)
        co_return std::nullopt;
    co_return body->text;
}

QCoro::Task<std::optional<ImapPart>> ImapClient::fetchParts(quint32 uid)
{
    const QByteArray fetch = "UID FETCH " + QByteArray::number(uid) + " (UID BODYSTRUCTURE)";
    const QList<ImapResponse> answers = co_await command(fetch);
    const std::optional<ImapValue> structure = fetchedItem(answers, uid, "BODYSTRUCTURE");
    if (!structure)
        co_return std::nullopt;
    // The "1" serves a message of one part; for a multipart, the numbers of its parts are built
    // without it.
    std::optional<ImapPart> parts = partOf(*structure, "1", 0);
    if (!parts)
        throw platform::TransportError(QStringLiteral("Ο διακομιστής email έστειλε απάντηση που δεν διαβάζεται."));
    co_return parts;
}

QCoro::Task<QHash<QByteArray, QByteArray>> ImapClient::fetchSections(quint32 uid, QList<QByteArray> sections)
{
    const QByteArray start = "UID FETCH " + QByteArray::number(uid) + " (UID";
    QHash<QByteArray, QByteArray> fetched;
    qsizetype next = 0;
    while (next < sections.size()) {
        QByteArray fetch = start;
        // Takes at least one section before testing the length, so each round moves on even with a
        // very long name.
        do
            fetch += " BODY.PEEK[" + sections.at(next++) + ']';
        while (next < sections.size() && fetch.size() + sections.at(next).size() < maxSetBytes);
        const QList<ImapResponse> answers = co_await command(fetch + ')');
        for (const ImapResponse &answer : answers) {
            const auto items = fetchItems(answer);
            if (!items || uidOf(*items) != uid)
                continue;
            // The UID pair has no section name and is passed over. A section asked for as
            // BODY.PEEK[2.MIME] comes back as BODY[2.MIME] and is stored under "2.MIME"; one
            // answered with NIL is stored empty.
            for (qsizetype i = 0; i + 1 < items->items.size(); i += 2)
                if (const auto section = sectionOf(items->items.at(i)))
                    fetched.insert(*section, items->items.at(i + 1).bytes());
        }
    }
    co_return fetched;
}

QCoro::Task<> ImapClient::markSeen(quint32 uid)
{
    // +FLAGS adds \Seen and leaves the message's other flags alone.
    const QByteArray store = "UID STORE " + QByteArray::number(uid) + " +FLAGS (\\Seen)";
    co_await command(store);
}

QCoro::Task<> ImapClient::logout()
{
    if (!isConnected())
        co_return;
    try {
        co_await command(QByteArrayLiteral("LOGOUT"));
    } catch (const platform::AppError &) {}
    // Also reached after a refused LOGOUT. From here on command() fails until connectAndLogin()
    // makes a new socket.
    m_socket.reset();
}

QCoro::Task<QList<ImapResponse>> ImapClient::command(QByteArray line)
{
    const QList<QByteArray> pieces{line};
    co_return co_await command(pieces);
}

QCoro::Task<QList<ImapResponse>> ImapClient::command(QList<QByteArray> pieces)
{
    // Tested before the flag and its guard are set, so the failing second call does not clear the
    // flag of the command still running.
    if (m_busy)
        throw std::logic_error("two IMAP commands at once on one connection");
    if (!m_socket)
        throw platform::TransportError(QStringLiteral("Η σύνδεση με τον διακομιστή email διακόπηκε."));
    m_busy = true;
    // Clears the flag on every way out, exceptions included; otherwise one failed command would
    // block the connection for good.
    struct Done {
        bool &busy;
        ~Done() { busy = false; }
    } done{m_busy};

    // Counts up from A1, so each command can recognise its own final answer.
    const QByteArray tag = 'A' + QByteArray::number(++m_tag);
    m_socket->startCommand();
    QList<ImapResponse> untagged;
    qint64 gathered = 0;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // Only the first piece carries the tag. A later piece starts with the bytes of the literal
        // just announced.
        m_socket->write((i == 0 ? tag + ' ' : QByteArray()) + pieces.at(i) + "\r\n");
        if (i + 1 == pieces.size())
            break;
        // The literal may go out only after "+". A tagged answer here means that the command was
        // refused, and the bytes would then be read as a new command.
        for (;;) {
            ImapResponse answer = co_await readResponse(gathered);
            if (answer.tag() == "+")
                break;
            if (answer.tag() == tag)
                throwRefused();
            untagged.append(std::move(answer));
        }
    }
    for (;;) {
        ImapResponse answer = co_await readResponse(gathered);
        if (answer.tag() != tag) {
            untagged.append(std::move(answer));
            continue;
        }
        ImapParser parser(answer);
        const auto status = parser.next();
        // NO and BAD both end here. The answer has been read to its end, so the connection can
        // take another command.
        if (!status || !status->isAtom("OK"))
            throwRefused();
        co_return untagged;
    }
}

QCoro::Task<ImapResponse> ImapClient::readResponse(qint64 &gathered)
{
    ImapResponse response;
    response.line = co_await m_socket->readLine(maxImapLineBytes);
    gather(gathered, response.line.size() + answerOverhead);
    for (;;) {
        // A line that ends in {n} (or {n+}) goes on after n bytes of literal.
        const QByteArray &line = response.line;
        if (!line.endsWith('}'))
            co_return response;
        // In a line ending in "BODY[] {12}" the slice below drops both braces and leaves "12".
        const qsizetype open = line.lastIndexOf('{');
        if (open < 0)
            co_return response;
        QByteArrayView count = QByteArrayView(line).sliced(open + 1, line.size() - open - 2);
        if (count.endsWith('+'))
            count.chop(1);
        const std::optional<quint32> size = parseDecimal(count);
        // Tells two failures of parseDecimal() apart: "{abc}" is ordinary text that ends the line,
        // while "{99999999999}" is a count too large for 32 bits and is refused below.
        const bool digits =
            !count.isEmpty() && std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!size && !digits)
            co_return response;
        if (!size || *size > largestMessageBytes) {
            // The announced bytes are still to come and would be taken for answers if the
            // connection were kept.
            m_socket->abort();
            throw ImapTooLargeError(answerTooLarge());
        }
        // Counted before reading, so a literal past the bound is refused without being held in
        // memory.
        gather(gathered, *size);
        response.literals.append(co_await m_socket->readBytes(*size));
        const QByteArray rest = co_await m_socket->readLine(maxImapLineBytes);
        gather(gathered, rest.size());
        // The "{n}" stays in the line, where ImapParser finds it and takes the matching literal.
        response.line += rest;
    }
}

// The counter belongs to the caller: one for each command in command(), one over all sets in
// fetchHeaders(). A sum of exactly maxAnswerBytes still passes.
void ImapClient::gather(qint64 &gathered, qint64 bytes)
{
    gathered += bytes;
    if (gathered > maxAnswerBytes)
        m_socket->refuseAnswer();
}

}  // namespace mail
