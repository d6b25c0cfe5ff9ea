/*
 * Holds one shared progress text and emits changed only when the text really differs.
 */
#include "mail/sign_in_step.h"

namespace mail {

void SignInStep::set(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT changed(m_text);
}

SignInStep &msSignInStep()
{
    static SignInStep step;
    return step;
}

}  // namespace mail
