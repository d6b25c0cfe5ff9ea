#pragma once

#include <QCoroTask>
#include <QUrl>

#include <chrono>
#include <functional>

// Starting the local AI server (Ollama) when it does not answer.
namespace app {

struct LocalServer {
    // Its model list, which answers once the server is up.
    QUrl tagsUrl = QUrl(QStringLiteral("http://127.0.0.1:11434/api/tags"));
    int attempts = 30;
    std::chrono::milliseconds pause{500};
    std::chrono::milliseconds attemptLimit{2000};
};

// Starts the installed server program detached (it outlives this program) and
// waits until the server answers: true then, false when no program is
// installed or the server never answers. Only a failure to start the program
// raises.
QCoro::Task<bool> startOllama(LocalServer server = {});

// What start-up installs as the local AI client's starter: startOllama, with a
// failure to start read as "not started", and a start asked for while one runs
// joining it.
std::function<QCoro::Task<bool>()> ollamaStarter(LocalServer server = {});

}  // namespace app
