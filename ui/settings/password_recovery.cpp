/*
 * Keeps the state of the recovery dialog, without sending anything itself. The caller puts begin()
 * and end() around a request and reports the outcome between them; only codeSent() moves on to the
 * code stage.
 */
#include "ui/settings/password_recovery.h"

#include "app/storage/translation.h"

namespace ui {

QList<PasswordRecovery::Action> PasswordRecovery::actions() const
{
    if (m_stage == Stage::email)
        return {Action::cancel, Action::sendCode};
    return {Action::cancel, Action::newCode, Action::saveAndSignIn};
}

std::optional<QString> PasswordRecovery::sendCodeRefusal(const QString &email)
{
    // Only an @ is looked for: "maria" is refused, "maria@" passes.
    if (!email.contains(u'@'))
        return app::i18n::tr(QStringLiteral("Γράψτε πρώτα το email σας."));
    return std::nullopt;
}

void PasswordRecovery::begin()
{
    m_busy = true;
    m_error.clear();
}

void PasswordRecovery::codeSent()
{
    m_stage = Stage::code;
    m_info = app::i18n::tr(QStringLiteral("Στάλθηκε κωδικός στο email σας. Ελέγξτε και τα ανεπιθύμητα."));
}

void PasswordRecovery::newCodeSent()
{
    m_info = app::i18n::tr(QStringLiteral("Στάλθηκε νέος κωδικός στο email σας."));
}

void PasswordRecovery::failed(QString message)
{
    // The stage stays, so the same step can be tried again.
    m_error = std::move(message);
}

void PasswordRecovery::end()
{
    m_busy = false;
}

}  // namespace ui
