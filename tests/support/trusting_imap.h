#pragma once

// Opens a state's IMAP accounts with the authority of the tests' own server
// trusted, so that its certificate passes the real check.
#include "app/state_services.h"
#include "mail/imap_source.h"

#include <QList>
#include <QSslCertificate>

namespace testsupport {

inline app::ImapOpener trustingImapOpener(QList<QSslCertificate> authority)
{
    return [authority](QString host, quint16 port, QString user, QString password, QString folder,
                       const platform::Clock &clock) {
        mail::ImapAccount account;
        account.imap.host = host;
        account.imap.port = port;
        account.imap.extraAuthorities = authority;
        account.user = user;
        account.password = password;
        account.folder = folder;
        return std::make_unique<mail::ImapSource>(account, clock);
    };
}

}  // namespace testsupport
