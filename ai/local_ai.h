#pragma once

#include "platform/http_client.h"
#include "platform/json.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

// The client of the local model server (Ollama) on this computer. Every failure
// is a CloudAiError with a Greek message.
namespace ai {

inline const QString visionModel = QStringLiteral("qwen2.5vl:7b");
inline const QString secondVisionModel = QStringLiteral("qwen3-vl:8b-instruct");
inline const QString assistantModel = QStringLiteral("qwen3:8b");

// Where the server listens and how long it may take. Tests point it at a peer.
struct LocalServerLimits {
    QUrl base = QUrl(QStringLiteral("http://127.0.0.1:11434"));
    std::chrono::milliseconds status = std::chrono::seconds(3);
    std::chrono::milliseconds warmUp = std::chrono::seconds(180);
    std::chrono::milliseconds chat = std::chrono::seconds(600);
    // A streamed answer must begin within the first, may pause the second and
    // ends within the third, as a plain answer does.
    std::chrono::milliseconds streamStart = std::chrono::seconds(120);
    std::chrono::milliseconds streamPause = std::chrono::seconds(600);
    std::chrono::milliseconds streamWhole = std::chrono::seconds(600);
};

struct LocalStatus {
    bool running = false;
    QStringList models;
};

// Whether the name, or the name with ":latest", is among the installed models.
bool hasModel(const QStringList &installed, const QString &name);
// The first installed vision model, else the default one.
QString pickVisionModel(const QStringList &installed);

class LocalAi {
public:
    // Starts the server when it does not answer: true when it now answers.
    using Starter = std::function<QCoro::Task<bool>()>;
    // Called with the whole answer so far each time it grows.
    using OnText = std::function<void(const QString &)>;

    explicit LocalAi(LocalServerLimits limits = {});
    ~LocalAi();
    LocalAi(const LocalAi &) = delete;
    LocalAi &operator=(const LocalAi &) = delete;

    void setStarter(Starter starter) { m_starter = std::move(starter); }

    // Never fails: a server that does not answer is not running.
    QCoro::Task<LocalStatus> status();
    // Loads the model ahead of its first request; never fails.
    QCoro::Task<> warmUp(QString model);
    // One chat request (body: the whole "/api/chat" object); the reply object.
    // A server that cannot be reached is started once and asked again; a
    // request that reached it is never sent again, whatever befell its answer.
    QCoro::Task<platform::Json> chat(platform::Json body);
    // The same streamed; the reply has the shape of chat()'s. A stream that
    // cannot begin (no server, no head in time, a refusing status) falls back
    // to chat().
    QCoro::Task<platform::Json> chatStream(platform::Json body, OnText onText);
    // The models still to pull; CloudAiError when the server is not running.
    QCoro::Task<QStringList> missing();

private:
    QUrl urlOf(const QString &path) const;
    platform::HttpRequest chatRequest(const platform::Json &body) const;
    // Runs the starter; a failing or missing one counts as "not started".
    QCoro::Task<bool> start();
    QCoro::Task<platform::Json> readStream(platform::HttpStream stream, OnText onText);

    LocalServerLimits m_limits;
    std::unique_ptr<platform::HttpClient> m_client;
    Starter m_starter;
};

}  // namespace ai
