/*
 * Starts the Ollama program found on this computer and polls its model list until it answers with
 * status 200 or the attempts run out. startOllama lets a failed launch raise, while ollamaStarter
 * gives callers a plain yes or no and puts concurrent calls onto one SharedJob. startOllama takes
 * the settings by value because it reads them again after each pause.
 */
#include "app/system/local_server.h"

#include "app/storage/shared_job_p.h"

#include "platform/child_process.h"
#include "platform/http_client.h"
#include "platform/system_kind.h"

#include <QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>

namespace app {

namespace {

// Where its installer puts it on Windows; elsewhere it is found on the search path.
std::optional<QString> installedProgram()
{
    if (!platform::onWindows()) {
        const QString found = QStandardPaths::findExecutable(QStringLiteral("ollama"));
        return found.isEmpty() ? std::nullopt : std::optional<QString>(found);
    }
    const QString localData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString program = QDir(localData).filePath(QStringLiteral("Programs/Ollama/ollama.exe"));
    // An empty data location would make the path relative to the working directory, so it counts
    // as not installed.
    return !localData.isEmpty() && QFileInfo(program).isFile() ? std::optional<QString>(program) : std::nullopt;
}

QCoro::Task<bool> answers(platform::HttpClient &client, const LocalServer &server)
{
    platform::HttpRequest request;
    request.url = server.tagsUrl;
    request.limits.deadline = server.attemptLimit;
    // The default address is plain http on the loopback interface, so the request has to permit
    // it.
    request.allowPlainHttp = true;
    try {
        QCoro::Task<platform::HttpResponse> asking = client.send(std::move(request));
        const platform::HttpResponse response = co_await std::move(asking);
        co_return response.status == 200;
    } catch (const platform::AppError &) {
        // A failed request means only that the server is not up yet; the loop in startOllama asks
        // again.
        co_return false;
    }
}

QCoro::Task<bool> startedOrNot(LocalServer server)
{
    try {
        QCoro::Task<bool> starting = startOllama(server);
        co_return co_await std::move(starting);
    } catch (const platform::AppError &) {
        co_return false;
    }
}

}  // namespace

QCoro::Task<bool> startOllama(LocalServer server)
{
    const std::optional<QString> program = installedProgram();
    if (!program)
        co_return false;
    platform::startDetached({*program,
                             {QStringLiteral("serve")},
                             {{QStringLiteral("OLLAMA_VULKAN"), QStringLiteral("1")},
                              {QStringLiteral("OLLAMA_IGPU_ENABLE"), QStringLiteral("1")}}});
    platform::HttpClient client;
    // Each round pauses first, since a program launched just now needs a moment. With the
    // defaults, 30 rounds of a 500 ms pause and a request of up to 2000 ms bound the wait at about
    // 75 seconds, or about 15 when each request fails at once.
    for (int attempt = 0; attempt < server.attempts; ++attempt) {
        QCoro::Task<> pausing = QCoro::sleepFor(server.pause);
        co_await std::move(pausing);
        QCoro::Task<bool> asking = answers(client, server);
        const bool up = co_await std::move(asking);
        if (up)
            co_return true;
    }
    co_return false;
}

std::function<QCoro::Task<bool>()> ollamaStarter(LocalServer server)
{
    // Two readings that find the server down start it once and both wait for that start.
    auto starts = std::make_shared<SharedJob<bool>>();
    // Not a coroutine itself: its copy of the settings must not be what a suspended start reads.
    return [server, starts] { return starts->run([server] { return startedOrNot(server); }); };
}

}  // namespace app
