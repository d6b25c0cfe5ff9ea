#pragma once

#include "app/app_state.h"
#include "mail/imap_source.h"
#include "tests/support/dovecot.h"

#include <memory>

// Opens every IMAP account of the state trusting the private Dovecot's
// certificate authority, which outlives the state.
inline void trustDovecot(app::AppState &state, const testsupport::DovecotServer &server)
{
    state.setImapOpener([&server](QString host, quint16 port, QString user, QString password, QString folder) {
        mail::ImapAccount account;
        account.imap.host = host;
        account.imap.port = port;
        account.imap.extraAuthorities = server.authority();
        account.user = user;
        account.password = password;
        account.folder = folder;
        return std::make_unique<mail::ImapSource>(account);
    });
}
