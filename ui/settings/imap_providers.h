#pragma once

// The IMAP providers offered by the settings screens, with their public servers.
#include "ui/settings/imap_form.h"

#include <QList>
#include <QString>

#include <optional>

namespace ui {

struct ImapProvider {
    QString name;
    QString host;  // empty for the last one, whose server the user types
    int port;
    QString hint;  // Greek, shown under the password
};

const QList<ImapProvider> &imapProviders();
const ImapProvider *imapProvider(const QString &name);

// The provider whose server the user types ("Άλλος …").
bool typesOwnServer(const QString &providerName);

// The folder held after a Microsoft sign-in found these folders: the held
// one when they hold it, else the first named inbox (any letter case, in
// English or Greek), else the first.
QString msFolderAfterSignIn(const FolderList &folders, const QString &held);

// The name of the folder id in the list; the id itself when the list lacks it.
QString folderName(const FolderList &folders, const QString &id);

}  // namespace ui
