#pragma once

#include "ai/privacy.h"
#include "assistant/assistant_state.h"
#include "assistant/assistant_tools.h"
#include "platform/errors.h"
#include "platform/json.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace ai {

class Dialect;
class Outbox;
class OutgoingText;

// A question the screen gave up on; nothing more was sent and no tool ran.
class AskCancelled : public platform::AppError {
public:
    AskCancelled() : AppError(QStringLiteral("Η ερώτηση ακυρώθηκε.")) {}
};

// One conversation with a language model about the open order, the catalog and
// the mail list, in the format of its provider: "claude", "openai", "gemini" or
// "local" (any other id is served as Claude). Every provider but "local" is a
// cloud one: what it is sent passes the privacy filter and is logged.
class Assistant {
public:
    using OnText = std::function<void(const QString &)>;

    // Senders of the mail list get their pseudonyms at once, in list order.
    Assistant(std::unique_ptr<AssistantState> state, std::shared_ptr<AssistantTransport> transport, QString provider,
              QString key, QString model);
    ~Assistant();
    Assistant(const Assistant &) = delete;
    Assistant &operator=(const Assistant &) = delete;

    // The answer. onStep hears each tool's label before it runs; onPartial, for
    // the local model, the empty text as a request starts and then the answer
    // so far. The clients' failures are the answer; any other failure, and a
    // cancellation, is raised, and the history is as it was before.
    QCoro::Task<QString> ask(QString question, OnText onPartial, OnText onStep);
    // From now on the question under way sends nothing, runs no tool and calls
    // neither function again.
    void cancel() { m_cancelled = true; }

    // What the last question changed, for the line after its answer.
    QString changesNote() const;
    // A new conversation; pseudonyms, short ids and the chosen model stay.
    void reset();

    const platform::Json &history() const { return m_history; }
    const QString &provider() const { return m_provider; }
    bool cloud() const;

    static const QString &systemPrompt();
    // What the screen shows while a tool runs.
    static QString stepLabel(const QString &tool);

private:
    QCoro::Task<QString> converse(QString question, OnText onPartial, OnText onStep);
    // One tool call: its result, or its failure, as the model gets it.
    QCoro::Task<OutgoingText> result(QString name, platform::Json args, OnText onStep);
    void checkNotCancelled() const;

    std::unique_ptr<AssistantState> m_state;
    QString m_provider;
    Privacy m_privacy;
    std::unique_ptr<Outbox> m_outbox;
    AssistantTools m_tools;
    platform::Json m_history = platform::Json::array();
    std::unique_ptr<Dialect> m_dialect;
    bool m_cancelled = false;
};

}  // namespace ai
