/*
 * Applies a provider choice, test results and typed values to one IMAP account. The fields are
 * reached through the member pointers of ImapAccount, so the same code serves both accounts. The
 * port stays text while it is typed and becomes a number in storeInto.
 */
#include "ui/settings/imap_form.h"

#include "ui/settings/imap_providers.h"

namespace ui {

namespace {

const QString inbox = QStringLiteral("INBOX");

}  // namespace

QString folderAfterTest(const FolderList &found, const QString &held)
{
    for (const auto &[id, name] : found)
        if (id == held)
            return held;
    return found.isEmpty() ? inbox : found.first().first;
}

ImapForm::ImapForm(ImapAccount account, const app::Settings &settings)
    : account(account)
    , port(QString::number(settings.*account.port))
{}

void ImapForm::chooseProvider(app::Settings &settings, const QString &name)
{
    settings.*account.provider = name;
    if (const ImapProvider *known = imapProvider(name)) {
        // An empty host in the table keeps the host already entered; the port is replaced either
        // way.
        if (!known->host.isEmpty())
            settings.*account.host = known->host;
        port = QString::number(known->port);
    }
    edited();
}

void ImapForm::takeFolders(app::Settings &settings, FolderList found)
{
    folders = std::move(found);
    // Reads folders, not found, which the line above has moved from.
    settings.*account.folder = folderAfterTest(folders, settings.*account.folder);
}

void ImapForm::edited()
{
    status.clear();
}

void ImapForm::storeInto(app::Settings &target, const app::Settings &edited) const
{
    target.*account.provider = edited.*account.provider;
    target.*account.host = (edited.*account.host).trimmed();
    target.*account.port = app::portFromText(port);
    target.*account.user = (edited.*account.user).trimmed();
}

}  // namespace ui
