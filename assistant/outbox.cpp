/*
 * Turns a question, a tool result or a tool failure into the text that may go to the model. The
 * public methods only choose the log label and the content; pass does the rest. For a cloud
 * provider it checks the setting, redacts, encodes, logs and only then returns, so the log holds
 * the redacted text and a log that throws keeps the text from being sent.
 */
#include "assistant/outbox_p.h"

#include "ai/cloud_ai.h"
#include "ai/providers.h"

namespace ai {

Outbox::Outbox(AssistantState &state, QString provider, const Privacy &privacy)
    : m_state(state)
    , m_provider(std::move(provider))
    , m_cloud(m_provider != localProvider)
    , m_privacy(privacy)
{}

QCoro::Task<OutgoingText> Outbox::question(QString text)
{
    QCoro::Task<OutgoingText> passing = pass(QStringLiteral("βοηθός · ερώτηση"), platform::toUtf8(text));
    co_return co_await std::move(passing);
}

QCoro::Task<OutgoingText> Outbox::toolResult(QString tool, platform::Json result)
{
    QCoro::Task<OutgoingText> passing = pass(QStringLiteral("βοηθός · ") + tool, std::move(result));
    co_return co_await std::move(passing);
}

QCoro::Task<OutgoingText> Outbox::toolFailure(QString tool, QString message)
{
    QCoro::Task<OutgoingText> passing =
        pass(QStringLiteral("βοηθός · ") + tool, platform::toUtf8(QStringLiteral("Σφάλμα: ") + message));
    co_return co_await std::move(passing);
}

QCoro::Task<OutgoingText> Outbox::pass(QString kind, platform::Json content)
{
    if (m_cloud) {
        // Asked for each text, so a setting switched on in mid-conversation stops the next one.
        if (m_state.localOnly())
            throw CloudAiError(localOnlyRefusal);
        content = m_privacy.redactJson(content);
    }
    // A string goes out bare, without JSON quotes; an object becomes text such as {"rows":2}.
    QString text = content.is_string() ? platform::fromUtf8(content.get_ref<const std::string &>())
                                       : QString::fromUtf8(platform::encodeJson(content));
    if (m_cloud) {
        QCoro::Task<> logging = m_state.logAi(m_provider, std::move(kind), text);
        co_await std::move(logging);
    }
    co_return OutgoingText(std::move(text));
}

}  // namespace ai
