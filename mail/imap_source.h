#pragma once

#include "mail/imap_client.h"
#include "mail/imap_operation_queue.h"
#include "mail/mail_source.h"
#include "platform/clock.h"

#include <QByteArray>
#include <QDateTime>

#include <functional>
#include <memory>
#include <utility>

namespace mail {

struct ImapAccount {
    MailServer imap;
    MailServer smtp;
    QString user;
    QString password;
    QString folder;  // the full path as the server lists it, decoded
};

// The SMTP server and port of an IMAP host (the host compared as written).
std::pair<QString, quint16> smtpFor(const QString &imapHost);

// The inbox of one IMAP folder. One connection, opened by the first operation
// and kept; each operation runs whole, after the one before it. A message too
// large to read whole is read in the parts that fit, with a note for each
// part left out.
class ImapSource : public MailSource {
public:
    explicit ImapSource(ImapAccount account, const platform::Clock &clock = platform::systemClock());
    ~ImapSource() override;

    QString label() const override;
    QCoro::Task<QList<MailHeader>> list(int days) override;
    QCoro::Task<MailRead> read(QString id) override;
    QCoro::Task<> markOpened(QString id) override;
    QCoro::Task<> sendOrder(QString to, QString subject, QString body, QString fileName, QByteArray bytes) override;
    QCoro::Task<> close() override;
    // The folders the user can pick, as (id, label) pairs of full paths: INBOX first.
    QCoro::Task<QList<std::pair<QString, QString>>> folders();

private:
    template <typename T>
    QCoro::Task<T> run(std::function<QCoro::Task<T>(ImapClient *)> operation);
    QCoro::Task<ImapClient *> connected();
    QCoro::Task<> findFolder(ImapClient *client);
    QCoro::Task<QList<MailHeader>> listOn(ImapClient *client, int days);
    QCoro::Task<QByteArray> readOn(ImapClient *client, quint32 uid);
    // A message too large to read whole, read in the parts that fit.
    struct PartlyRead {
        QByteArray message;
        Notes notes;
    };
    QCoro::Task<PartlyRead> readInPartsOn(ImapClient *client, quint32 uid);
    QCoro::Task<> markOn(ImapClient *client, quint32 uid);
    QCoro::Task<QList<std::pair<QString, QString>>> foldersOn(ImapClient *client);

    ImapAccount m_account;
    const platform::Clock &m_clock;
    std::unique_ptr<ImapClient> m_client;
    bool m_folderFound = false;
    ImapOperationQueue m_queue;
};

// A source of the account; nothing is contacted before the first operation.
std::unique_ptr<ImapSource> createImap(QString host, quint16 port, QString user, QString password, QString folder,
                                       const platform::Clock &clock = platform::systemClock());

}  // namespace mail
