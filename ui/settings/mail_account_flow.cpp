/*
 * Keeps the choices of the mail account page and decides when they may be saved. Edits go into a
 * private copy of the settings and into the form, and drop the last test; a listing fills the
 * folders and picks one. save then writes the chosen account's values over the settings handed to
 * it, so values this page does not own come from the caller and not from the copy made at opening.
 */
#include "ui/settings/mail_account_flow.h"

#include "app/storage/counts.h"

#include "ui/settings/imap_providers.h"
#include "ui/settings/mail_kinds_p.h"

namespace ui {

namespace {

app::Settings shownSettings(app::Settings settings)
{
    // With no account set up yet the page starts on Outlook. This changes the page's copy only.
    if (settings.mailKind == QStringLiteral("none"))
        settings.mailKind = outlookKind;
    return settings;
}

}  // namespace

MailAccountFlow::MailAccountFlow(const app::Settings &settings, bool second)
    : m_second(second)
    , m_settings(shownSettings(settings))
    , m_form(second ? secondImapAccount : firstImapAccount, settings)
{}

const QString &MailAccountFlow::kind() const
{
    // The second account is always IMAP, whatever mailKind says about the main one.
    return m_second ? imapKind : m_settings.mailKind;
}

void MailAccountFlow::untested()
{
    // Without folders and a chosen folder canSave is false, so a change of kind, provider or field
    // calls for a new connection before saving.
    m_form.folders.clear();
    m_folder.clear();
    m_tested.reset();
    m_task.clear();
}

void MailAccountFlow::chooseKind(const QString &kind)
{
    if (m_second)
        return;
    m_settings.mailKind = kind;
    untested();
}

void MailAccountFlow::chooseProvider(const QString &name)
{
    m_form.chooseProvider(m_settings, name);
    untested();
}

void MailAccountFlow::edit(Field field, const QString &text)
{
    const ImapAccount &account = m_form.account;
    switch (field) {
    case Field::host:
        m_settings.*account.host = text;
        break;
    case Field::port:
        m_form.port = text;
        break;
    case Field::user:
        m_settings.*account.user = text;
        break;
    case Field::password:
        m_form.password = text;
        break;
    }
    untested();
}

ImapTry MailAccountFlow::imapTry() const
{
    return {host().trimmed(), app::portFromText(m_form.port), user().trimmed(), m_form.password};
}

void MailAccountFlow::imapListed(const ImapTry &tried, FolderList folders)
{
    m_tested = tried;
    m_form.folders = std::move(folders);
    // The stored folder stays chosen while the server lists it.
    const QString &stored = m_settings.*m_form.account.folder;
    // folderAfterTest answers "INBOX" for an empty list. The check keeps the folder empty instead,
    // so nothing the server did not list can be saved.
    m_folder = m_form.folders.isEmpty() ? QString() : folderAfterTest(m_form.folders, stored);
    const qsizetype found = m_form.folders.size();
    m_task.succeeded(found == 1 ? QStringLiteral("Η σύνδεση πέτυχε: {0} φάκελος. Διαλέξτε τον φάκελο των παραγγελιών.")
                                : QStringLiteral("Η σύνδεση πέτυχε: {0} φάκελοι. Διαλέξτε τον φάκελο των παραγγελιών."),
                     {app::i18n::countText(found)});
}

void MailAccountFlow::microsoftListed(FolderList folders, const QString &account)
{
    m_form.folders = std::move(folders);
    m_folder = msFolderAfterSignIn(m_form.folders, QString());
    m_task.succeeded(QStringLiteral("Συνδεδεμένος: {0}. Διαλέξτε τον φάκελο των παραγγελιών."), {account});
}

void MailAccountFlow::outlookPicked(const std::optional<QString> &path)
{
    // A closed dialog clears the status but keeps the folders and the choice from before.
    if (!path) {
        m_task.clear();
        return;
    }
    // The path serves as both id and name of a list of one, so the folder box and canSave work as
    // they do for the other kinds.
    m_form.folders = {{*path, *path}};
    m_folder = *path;
    m_task.succeeded(QStringLiteral("Φάκελος του Outlook: {0}"), {*path});
}

bool MailAccountFlow::canSave() const
{
    // An IMAP account also needs a recorded test, because save reads m_tested without checking it
    // again.
    return !m_form.folders.isEmpty() && !m_folder.isEmpty() && (kind() != imapKind || m_tested);
}

std::optional<MailSave> MailAccountFlow::save(app::Settings stored) const
{
    if (!canSave())
        return std::nullopt;
    MailSave result{std::move(stored), std::nullopt};
    app::Settings &settings = result.settings;
    if (m_second)
        settings.mail2 = true;
    else
        settings.mailKind = kind();
    if (kind() == imapKind) {
        const ImapAccount &account = m_form.account;
        settings.*account.provider = provider();
        // Host, port and user come from the successful test, already trimmed and converted, and
        // not from the fields.
        settings.*account.host = m_tested->host;
        settings.*account.port = m_tested->port;
        settings.*account.user = m_tested->user;
        settings.*account.folder = m_folder;
        result.password = m_tested->password;
    } else if (kind() == outlookKind) {
        settings.outlookFolder = m_folder;
    } else {
        settings.msFolderId = m_folder;
        // The name is stored beside the id; folderName falls back to the id when the list lacks
        // it.
        settings.msFolderName = folderName(m_form.folders, m_folder);
    }
    return result;
}

app::Settings MailAccountFlow::secondRemoved(app::Settings stored)
{
    stored.mail2 = false;
    return stored;
}

}  // namespace ui
