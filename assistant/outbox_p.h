#pragma once

#include "ai/privacy.h"
#include "assistant/assistant_state.h"
#include "platform/json.h"

#include <QCoroTask>
#include <QString>

#include <utility>

namespace ai {

// A text of ours that may go to the model. Only the outbox makes one, and the
// provider formats take no other text of ours, so nothing reaches a provider
// without having passed it.
class OutgoingText {
public:
    const QString &text() const { return m_text; }

private:
    friend class Outbox;
    explicit OutgoingText(QString text) : m_text(std::move(text)) {}

    QString m_text;
};

// The way out to the model. For a cloud provider every question and every
// tool result, a failed tool's message too, is refused while the company
// allows only local AI, else redacted and logged as it is sent; the local
// model's texts stay on this computer and pass as they are.
class Outbox {
public:
    Outbox(AssistantState &state, QString provider, const Privacy &privacy);

    bool cloud() const { return m_cloud; }

    QCoro::Task<OutgoingText> question(QString text);
    // The result object of a tool, as JSON text.
    QCoro::Task<OutgoingText> toolResult(QString tool, platform::Json result);
    // "Σφάλμα: " and the message of a tool that failed.
    QCoro::Task<OutgoingText> toolFailure(QString tool, QString message);

private:
    // A text goes as it stands, any other value as its JSON text; for a cloud
    // provider redacted text by text first, so that no mask or name can cut
    // through the JSON around it.
    QCoro::Task<OutgoingText> pass(QString kind, platform::Json content);

    AssistantState &m_state;
    QString m_provider;
    bool m_cloud;
    const Privacy &m_privacy;
};

}  // namespace ai
