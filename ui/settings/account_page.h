#pragma once

// The page of the maker account: sign in (by password or Google), sign out,
// a forgotten password, deleting the account.
#include "ui/common/screen_operation.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace app {
class AppState;
}

namespace ui {

class AccountPage final : public QWidget {
    Q_OBJECT

public:
    explicit AccountPage(app::AppState &state, QWidget *parent = nullptr);

    QCoro::Task<> signIn();
    QCoro::Task<> forgotPassword();
    QCoro::Task<> deleteAccount();

private:
    // The form that fits the session now held; the typed texts stay.
    void refresh();
    // One account operation with the busy flag and the error line; true when it succeeded.
    QCoro::Task<bool> runAction(std::function<QCoro::Task<>()> action);

    app::AppState &m_state;
    ScreenOperation m_operation{this, [this] { refresh(); }};
    QString m_error;
    QPushButton *m_back;
    QLabel *m_title;
    QLabel *m_heading;
    QWidget *m_signedOut;
    QLineEdit *m_email;
    QLineEdit *m_password;
    QPushButton *m_signIn;
    QPushButton *m_google;
    QPushButton *m_forgot;
    QWidget *m_signedIn;
    QLabel *m_account;
    QPushButton *m_signOut;
    QPushButton *m_delete;
    QLabel *m_errorLine;
};

}  // namespace ui
