#pragma once

// The phone and tablet page that chooses and connects the inbox orders are
// read from (the main account) or the IMAP account read beside it (the second).
// Connecting only tests and lists folders; the save writes and reconnects.
#include "ui/common/form_field.h"
#include "ui/common/screen_operation.h"
#include "ui/settings/mail_account_flow.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace app {
class AppState;
}

namespace ui {

class MailAccountPage final : public QWidget {
    Q_OBJECT

public:
    MailAccountPage(app::AppState &state, bool second, QWidget *parent = nullptr);

    static void open(QWidget *context, app::AppState &state, bool second);

    // How long the Microsoft sign-in may take as a whole.
    static constexpr std::chrono::seconds microsoftLimit{420};

    // Each lists the account's folders; true when it did.
    QCoro::Task<bool> connectImap();
    QCoro::Task<bool> connectMicrosoft();
    QCoro::Task<bool> pickOutlook();
    QCoro::Task<> save();
    QCoro::Task<> removeSecond();

private:
    using Step = std::function<QCoro::Task<>(QPointer<MailAccountPage>)>;
    // One task with the busy flag and the status line; true when it succeeded.
    QCoro::Task<bool> run(QString greekStatus, Step step);
    // Stores the password (when given) and the settings, reconnects and closes.
    QCoro::Task<> store(std::optional<QString> password, app::Settings settings);
    static QCoro::Task<> storeSettings(app::AppState *state, bool second, std::optional<QString> password,
                                       app::Settings settings);
    static QCoro::Task<> listImap(QPointer<MailAccountPage> self, app::AppState *state, ImapTry tried);
    static QCoro::Task<> listMicrosoft(QPointer<MailAccountPage> self, app::AppState *state);
    static QCoro::Task<> listOutlook(QPointer<MailAccountPage> self);

    void chooseKind(const QString &kind);
    void refresh();
    void showFolders();

    app::AppState &m_state;
    MailAccountFlow m_flow;
    ScreenOperation m_operation{this, [this] { refresh(); }};
    FolderList m_shownFolders;
    QLabel *m_title;
    QPushButton *m_back;
    QLabel *m_secondIntro;
    QPushButton *m_remove;
    QWidget *m_segments;
    QList<QPushButton *> m_segmentButtons;
    QWidget *m_outlookPart;
    QLabel *m_outlookText;
    QLabel *m_outlookNow;
    QPushButton *m_pickOutlook;
    QWidget *m_microsoftPart;
    QLabel *m_microsoftText;
    QPushButton *m_signIn;
    QWidget *m_imapPart;
    QLabel *m_providerCaption;
    QComboBox *m_provider;
    QWidget *m_serverRow;
    FormField m_host;
    FormField m_port;
    FormField m_user;
    FormField m_password;
    QPushButton *m_connect;
    QProgressBar *m_progress;
    QLabel *m_status;
    QWidget *m_folderPart;
    QLabel *m_folderCaption;
    QComboBox *m_folder;
    QPushButton *m_save;
};

}  // namespace ui
