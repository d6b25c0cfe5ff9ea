#include "ui/settings/mail_account_flow.h"

#include "app/storage/counts.h"

#include "ui/settings/imap_providers.h"

namespace ui {

namespace {

const QString imapKind = QStringLiteral("imap");
const QString outlookKind = QStringLiteral("outlook");

}  // namespace

MailAccountFlow::MailAccountFlow(const app::Settings &settings, bool second) : m_second(second)
{
    if (second) {
        m_kind = imapKind;
        m_form.provider = settings.mail2Provider;
        m_form.host = settings.mail2Host;
        m_form.port = QString::number(settings.mail2Port);
        m_form.email = settings.mail2User;
        m_storedFolder = settings.mail2Folder;
    } else {
        m_kind = settings.mailKind == QStringLiteral("none") ? outlookKind : settings.mailKind;
        m_form.provider = settings.imapProvider;
        m_form.host = settings.imapHost;
        m_form.port = QString::number(settings.imapPort);
        m_form.email = settings.imapUser;
        m_storedFolder = settings.imapFolder;
    }
}

void MailAccountFlow::untested()
{
    m_form.folders.clear();
    m_form.folder.clear();
    m_tested.reset();
    m_task.clear();
}

void MailAccountFlow::chooseKind(const QString &kind)
{
    if (m_second)
        return;
    m_kind = kind;
    untested();
}

void MailAccountFlow::chooseProvider(const QString &name)
{
    m_form.chooseProvider(name);
    untested();
}

void MailAccountFlow::edit(Field field, const QString &text)
{
    switch (field) {
    case Field::host:
        m_form.host = text;
        break;
    case Field::port:
        m_form.port = text;
        break;
    case Field::user:
        m_form.email = text;
        break;
    case Field::password:
        m_form.password = text;
        break;
    }
    untested();
}

ImapTry MailAccountFlow::imapTry() const
{
    return {m_form.host.trimmed(), app::portFromText(m_form.port), m_form.email.trimmed(), m_form.password};
}

void MailAccountFlow::imapListed(const ImapTry &tried, FolderList folders)
{
    m_tested = tried;
    m_form.folder = m_storedFolder;
    m_form.takeFolders(std::move(folders));
    if (m_form.folders.isEmpty())
        m_form.folder.clear();
    const qsizetype found = m_form.folders.size();
    m_task.succeeded(found == 1 ? QStringLiteral("Η σύνδεση πέτυχε: {0} φάκελος. Διαλέξτε τον φάκελο των παραγγελιών.")
                                : QStringLiteral("Η σύνδεση πέτυχε: {0} φάκελοι. Διαλέξτε τον φάκελο των παραγγελιών."),
                     {app::i18n::countText(found)});
}

void MailAccountFlow::microsoftListed(FolderList folders, const QString &account)
{
    m_form.folders = std::move(folders);
    m_form.folder = msFolderAfterSignIn(m_form.folders, QString());
    m_task.succeeded(QStringLiteral("Συνδεδεμένος: {0}. Διαλέξτε τον φάκελο των παραγγελιών."), {account});
}

void MailAccountFlow::outlookPicked(const std::optional<QString> &path)
{
    if (!path) {
        m_task.clear();
        return;
    }
    m_form.folders = {{*path, *path}};
    m_form.folder = *path;
    m_task.succeeded(QStringLiteral("Φάκελος του Outlook: {0}"), {*path});
}

bool MailAccountFlow::canSave() const
{
    return !m_form.folders.isEmpty() && !m_form.folder.isEmpty() && (m_kind != imapKind || m_tested);
}

std::optional<MailSave> MailAccountFlow::save(app::Settings stored) const
{
    if (!canSave())
        return std::nullopt;
    MailSave result{std::move(stored), std::nullopt};
    app::Settings &settings = result.settings;
    if (m_second) {
        settings.mail2 = true;
        settings.mail2Provider = m_form.provider;
        settings.mail2Host = m_tested->host;
        settings.mail2Port = m_tested->port;
        settings.mail2User = m_tested->user;
        settings.mail2Folder = m_form.folder;
        result.password = m_tested->password;
        return result;
    }
    settings.mailKind = m_kind;
    if (m_kind == outlookKind) {
        settings.outlookFolder = m_form.folder;
    } else if (m_kind == imapKind) {
        settings.imapProvider = m_form.provider;
        settings.imapHost = m_tested->host;
        settings.imapPort = m_tested->port;
        settings.imapUser = m_tested->user;
        settings.imapFolder = m_form.folder;
        result.password = m_tested->password;
    } else {
        settings.msFolderId = m_form.folder;
        settings.msFolderName = folderName(m_form.folders, m_form.folder);
    }
    return result;
}

app::Settings MailAccountFlow::secondRemoved(app::Settings stored)
{
    stored.mail2 = false;
    return stored;
}

}  // namespace ui
