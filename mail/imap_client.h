#pragma once

#include "mail/mail_server.h"
#include "platform/errors.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace mail {

class MailSocket;
struct ImapResponse;

// The server answered NO or BAD: it understood us and refused. Not a reason to
// reconnect and try again.
class ImapError : public platform::AppError {
public:
    using AppError::AppError;
};

// The security that IMAP uses on a port: STARTTLS on 143, TLS from the start elsewhere.
MailSecurity imapSecurityFor(quint16 port);

struct ImapFolder {
    QString path;  // decoded
    bool selectable = true;
};

// One address of an envelope, its texts as the server sent them (encoded words and 8-bit bytes undecoded).
struct ImapAddress {
    QByteArray name;
    QByteArray mailbox;
    QByteArray host;

    // The address; empty where the server put a placeholder for a missing part
    // (a From header with a name and no address), or what it holds is no address.
    QString email() const;
    // The display name; where the address is missing, what the header held
    // in its place (Dovecot puts a lone name there).
    QByteArray displayName() const;
};

// One part of a message as its BODYSTRUCTURE describes it, for reading a
// message too large to fetch whole.
struct ImapPart {
    QByteArray section;  // "2.1"; "1" is the body of a message that is not multipart
    bool multipart = false;
    QByteArray boundary;    // a multipart's delimiter
    QList<ImapPart> parts;  // a multipart's parts
    qint64 size = 0;        // a single part's bytes as sent (a multipart's: all of its parts)
    QString name;           // a single part's file name, else its media type
};

// A literal longer than largestMessageBytes: a message too large to fetch
// whole, or a server gone wrong. The connection has been dropped.
class ImapTooLargeError : public MailLimitError {
public:
    using MailLimitError::MailLimitError;
};

// What a listing fetches of one message.
struct ImapHeaders {
    quint32 uid = 0;
    QByteArray date;     // the Date header, undecoded; may be empty
    QByteArray subject;  // undecoded; may be empty
    QList<ImapAddress> from;
    QDateTime internalDate;
    bool hasAttachments = false;
};

// One signed-in IMAP4rev1 connection. One command runs at a time, and a second
// one started meanwhile is a programming fault (std::logic_error): callers take
// a turn of an ImapOperationQueue for each whole operation, so that one
// operation's SELECT and STORE never interleave with another's EXAMINE and FETCH.
// What a command gathers of the answers is bounded as they arrive: a line of
// at most 1 MiB, a literal of at most largestMessageBytes, all the answers of
// one command a little more than that; past a bound the connection is dropped
// and the command fails with MailLimitError.
class ImapClient {
public:
    explicit ImapClient(MailServer server);
    ~ImapClient();
    ImapClient(const ImapClient &) = delete;
    ImapClient &operator=(const ImapClient &) = delete;

    // Connects (upgrading with STARTTLS where asked) and logs in. The user and
    // password go as escaped quoted strings or literals; a line break in
    // either is refused before anything is sent.
    QCoro::Task<> connectAndLogin(QString user, QString password);
    bool isConnected() const;

    QCoro::Task<QList<ImapFolder>> listFolders();
    // Opens the folder read-only (reading never changes flags), or read-write.
    QCoro::Task<> examine(QString folder);
    QCoro::Task<> select(QString folder);

    QCoro::Task<QList<quint32>> searchSince(QDate day);
    // Envelope, arrival time and body structure of these messages. Only answers
    // for the asked UIDs that carry all of it are taken; updates that other
    // sessions cause are ignored.
    QCoro::Task<QList<ImapHeaders>> fetchHeaders(QList<quint32> uids);
    // The whole message, without setting \Seen; none when it is no longer in
    // the folder. ImapTooLargeError when it is larger than largestMessageBytes.
    QCoro::Task<std::optional<QByteArray>> fetchMessage(quint32 uid);
    // The message's parts; none when it is no longer in the folder.
    QCoro::Task<std::optional<ImapPart>> fetchParts(quint32 uid);
    // Sections of the message ("HEADER", "2.MIME", "2"), without setting
    // \Seen, by their names; a section the server did not send is missing.
    QCoro::Task<QHash<QByteArray, QByteArray>> fetchSections(quint32 uid, QList<QByteArray> sections);
    QCoro::Task<> markSeen(quint32 uid);
    // Says goodbye and closes; failures are of no interest then.
    QCoro::Task<> logout();

private:
    QCoro::Task<QList<ImapResponse>> command(QByteArray line);
    // A command whose pieces but the last end in a literal's "{n}".
    QCoro::Task<QList<ImapResponse>> command(QList<QByteArray> pieces);
    // The next answer; `gathered` counts what the command holds of them.
    QCoro::Task<ImapResponse> readResponse(qint64 &gathered);
    // Adds to what a command holds, failing past its bound.
    void gather(qint64 &gathered, qint64 bytes);

    MailServer m_server;
    std::unique_ptr<MailSocket> m_socket;
    int m_tag = 0;
    bool m_busy = false;
};

}  // namespace mail
