#pragma once

#include "assistant/assistant_state.h"
#include "assistant/outbox_p.h"
#include "platform/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ai {

struct ToolCall {
    QString id;
    QString name;
    platform::Json args;
};

// What the model answered to one request.
struct ModelTurn {
    QList<ToolCall> calls;
    QString text;
    // An answer that ends the question whatever the rest says.
    std::optional<QString> fixed;
};

// One provider's request format. The history it builds is always one the
// provider takes: no tool call is left without its result, and no empty
// reply is kept. Of our own texts it takes only what passed the outbox.
class Dialect {
public:
    using OnText = AssistantTransport::OnText;

    virtual ~Dialect() = default;
    virtual void addQuestion(platform::Json &history, const OutgoingText &question) const = 0;
    virtual QCoro::Task<platform::Json> send(platform::Json history, OnText onPartial) = 0;
    // Appends the model's reply to the history.
    virtual ModelTurn take(platform::Json &history, const platform::Json &response) const = 0;
    virtual void addResults(platform::Json &history, const QList<ToolCall> &calls,
                            const std::vector<OutgoingText> &results) const = 0;
};

struct DialectSetup {
    std::shared_ptr<AssistantTransport> transport;
    QString provider;
    QString key;
    QString model;
    std::function<bool()> think;
};

std::unique_ptr<Dialect> makeDialect(DialectSetup setup);

}  // namespace ai
