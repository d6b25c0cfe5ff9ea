#pragma once

// The forgotten-password dialog of the maker account: first the address, then
// the e-mailed code with the new password.
#include <QList>
#include <QString>

#include <optional>

namespace ui {

class PasswordRecovery {
public:
    enum class Stage { email, code };
    enum class Action { cancel, sendCode, newCode, saveAndSignIn };

    Stage stage() const { return m_stage; }
    bool busy() const { return m_busy; }
    const QString &info() const { return m_info; }
    const QString &error() const { return m_error; }

    // The buttons of the stage, left to right; all disabled while busy.
    QList<Action> actions() const;
    bool emailEditable() const { return m_stage == Stage::email && !m_busy; }
    bool codeEditable() const { return m_stage == Stage::code && !m_busy; }

    // Why no code is asked for this address, in the display language; none
    // when it may be sent.
    static std::optional<QString> sendCodeRefusal(const QString &email);

    // Every step: begun (busy, the old error gone), then its outcome, then ended.
    void begin();
    void codeSent();
    void newCodeSent();
    void failed(QString message);
    void end();

private:
    Stage m_stage = Stage::email;
    bool m_busy = false;
    QString m_info;
    QString m_error;
};

}  // namespace ui
