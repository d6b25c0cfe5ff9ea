#pragma once

// The form of one IMAP account on a settings screen, over the copy of the
// settings that the screen edits.
#include "app/storage/settings.h"

#include <QList>
#include <QString>

#include <utility>

namespace ui {

using FolderList = QList<std::pair<QString, QString>>;  // (folder id, folder name)

// The members of the settings that hold one IMAP account.
struct ImapAccount {
    QString app::Settings::*provider;
    QString app::Settings::*host;
    int app::Settings::*port;
    QString app::Settings::*user;
    QString app::Settings::*folder;
};

inline constexpr ImapAccount firstImapAccount{&app::Settings::imapProvider, &app::Settings::imapHost,
                                              &app::Settings::imapPort, &app::Settings::imapUser,
                                              &app::Settings::imapFolder};
// The second account, read as well while the setting mail2 is on.
inline constexpr ImapAccount secondImapAccount{&app::Settings::mail2Provider, &app::Settings::mail2Host,
                                               &app::Settings::mail2Port, &app::Settings::mail2User,
                                               &app::Settings::mail2Folder};

// The folder held after a connection test found these folders: the held one
// when they hold it, else the first, else "INBOX".
QString folderAfterTest(const FolderList &found, const QString &held);

// What the form of one IMAP account holds beside the settings it edits.
struct ImapForm {
    ImapAccount account;
    QString port;        // as typed
    QString password;    // empty: the stored one stays
    FolderList folders;  // filled by a connection test
    QString status;

    // The account's port as its field shows it.
    ImapForm(ImapAccount account, const app::Settings &settings);

    // The provider's host (when the table gives one) and port go into the fields.
    void chooseProvider(app::Settings &settings, const QString &name);
    // A connection test found these folders; the held folder follows them.
    void takeFolders(app::Settings &settings, FolderList found);
    // Editing a field after a test makes the account untested again, so that
    // the folders and the success shown belong to what is in the fields.
    void edited();
    // The account's provider, server and address as they are stored: from the
    // edited settings into the target, trimmed, with the port as typed.
    void storeInto(app::Settings &target, const app::Settings &edited) const;
};

}  // namespace ui
