#pragma once

// The mail account page's states without widgets: idle, connecting, failed or
// folders listed, saved. Connecting only tests; the save stores what the last
// successful test used, and any edit after it makes the account untested again.
#include "app/storage/settings.h"
#include "ui/common/task_status.h"
#include "ui/settings/imap_form.h"

#include <QString>

#include <optional>

namespace ui {

// What an IMAP test is run with, and what its success lets the save store.
struct ImapTry {
    QString host;  // trimmed
    int port = app::defaultImapPort;
    QString user;      // trimmed
    QString password;  // as typed

    bool operator==(const ImapTry &) const = default;
};

struct MailSave {
    app::Settings settings;
    std::optional<QString> password;  // the account's IMAP password to store
};

class MailAccountFlow {
public:
    enum class Field { host, port, user, password };

    MailAccountFlow(const app::Settings &settings, bool second);

    bool second() const { return m_second; }
    // "outlook", "microsoft" or "imap".
    const QString &kind() const;
    const QString &provider() const { return m_settings.*m_form.account.provider; }
    const QString &host() const { return m_settings.*m_form.account.host; }
    const QString &port() const { return m_form.port; }
    const QString &user() const { return m_settings.*m_form.account.user; }
    const QString &password() const { return m_form.password; }
    // The folders of the last connection, and the one chosen among them.
    const FolderList &folders() const { return m_form.folders; }
    const QString &folder() const { return m_folder; }
    TaskStatus &task() { return m_task; }
    const TaskStatus &task() const { return m_task; }

    void chooseKind(const QString &kind);
    void chooseProvider(const QString &name);
    void edit(Field field, const QString &text);
    void chooseFolder(const QString &id) { m_folder = id; }

    ImapTry imapTry() const;
    void imapListed(const ImapTry &tried, FolderList folders);
    void microsoftListed(FolderList folders, const QString &account);
    // None: Outlook's dialog was closed without a choice.
    void outlookPicked(const std::optional<QString> &path);

    bool canSave() const;
    // The settings the save writes; none while no folder is chosen.
    std::optional<MailSave> save(app::Settings stored) const;
    // The second account switched off; its password is emptied beside this.
    static app::Settings secondRemoved(app::Settings stored);

private:
    void untested();

    bool m_second;
    app::Settings m_settings;  // the page's copy, which its fields edit
    ImapForm m_form;
    QString m_folder;
    std::optional<ImapTry> m_tested;
    TaskStatus m_task;
};

}  // namespace ui
