/*
 * Starts the model server as a detached program and then asks its address over HTTP until it
 * answers or the attempts run out. The result is true for an answer, false when there is no
 * program or no answer, and an AppError when the program exists but cannot be started. The starter
 * made by ollamaStarter turns that error into false and lets calls made together share one start.
 * A local HTTP peer plays the server and counts the requests.
 */
#include "app/system/local_server.h"

#include "platform/errors.h"
#include "tests/support/coro.h"
#include "tests/support/fake_programs.h"
#include "tests/support/http_peer.h"
#include "tests/support/waits.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using testsupport::runTask;

namespace {

// Short pauses keep the waiting small: 30 attempts with 10 ms between them pause for about 0.3 s
// in all.
app::LocalServer serverAt(const testsupport::HttpPeer &peer, int attempts)
{
    app::LocalServer server;
    server.tagsUrl = peer.url(QStringLiteral("/api/tags"));
    server.attempts = attempts;
    server.pause = 10ms;
    server.attemptLimit = 500ms;
    return server;
}

TEST(StartOllama, StartsTheServerDetachedAndWaitsUntilItAnswers)
{
    testsupport::FakePrograms programs;
    programs.addRecorder(QStringLiteral("record"));
    // The fake server passes its own arguments and then two environment variables to the recorder,
    // so the one recorded list proves both: serve, 1, 1.
    programs.add(QStringLiteral("ollama"), "exec record \"$@\" \"$OLLAMA_VULKAN\" \"$OLLAMA_IGPU_ENABLE\"\n");
    testsupport::HttpPeer peer;
    // An error status and a dropped connection both mean «not yet». The third attempt gets a 200
    // and ends the wait, with 27 of the 30 unused.
    peer.enqueue(testsupport::PeerAnswer::reply(503));
    peer.enqueue(testsupport::PeerAnswer().drop());
    peer.enqueue(testsupport::PeerAnswer::reply(200, R"({"models":[]})"));
    EXPECT_TRUE(runTask(app::startOllama(serverAt(peer, 30))));
    ASSERT_EQ(peer.requests().size(), 3);
    EXPECT_EQ(peer.requests().back().method, "GET");
    EXPECT_EQ(peer.requests().back().path, QStringLiteral("/api/tags"));
    EXPECT_EQ(programs.awaitRecordedArguments(QStringLiteral("record")),
              (QStringList{QStringLiteral("serve"), QStringLiteral("1"), QStringLiteral("1")}));
}

TEST(StartOllama, IsFalseWithoutAProgramOrAnAnswer)
{
    testsupport::FakePrograms programs;
    testsupport::HttpPeer peer;
    {
        const QByteArray path = qgetenv("PATH");
        // Only the fake folder is searched, and no ollama has been added to it yet.
        qputenv("PATH", programs.folder().toUtf8());
        // Its attempts, had it made them, would have taken half a minute.
        app::LocalServer patient = serverAt(peer, 30);
        patient.pause = 1s;
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(runTask(app::startOllama(patient)));
        EXPECT_LT(clock.elapsed(), 5000) << "no program: false at once";
        EXPECT_TRUE(peer.requests().isEmpty());
        qputenv("PATH", path);
    }
    // The program now starts but ends at once. That alone is no failure to start, so all 3
    // attempts are still made before the result is false.
    programs.add(QStringLiteral("ollama"), "exit 0\n");
    EXPECT_FALSE(runTask(app::startOllama(serverAt(peer, 3))));
    EXPECT_EQ(peer.requests().size(), 3) << "every attempt asks once";
}

TEST(StartOllama, AFailureToStartRaisesButTheStarterReadsItAsNotStarted)
{
    testsupport::FakePrograms programs;
    programs.addUnstartable(QStringLiteral("ollama"));
    testsupport::HttpPeer peer;
    EXPECT_THROW(runTask(app::startOllama(serverAt(peer, 3))), platform::AppError);
    const auto starter = app::ollamaStarter(serverAt(peer, 3));
    EXPECT_FALSE(runTask(starter()));
    // Neither call reached the asking: a program that did not start is not waited for.
    EXPECT_TRUE(peer.requests().isEmpty());
}

}  // namespace

namespace {

TEST(StartOllama, StartsAskedForTogetherStartTheServerOnce)
{
    testsupport::FakePrograms programs;
    const QString runs = programs.folder() + QStringLiteral("/runs");
    // Each run appends a line, so a second start would leave «serve» twice instead of replacing
    // the first.
    programs.add(QStringLiteral("ollama"), "echo \"$1\" >> '" + runs.toUtf8() + "'\n");
    testsupport::HttpPeer peer;
    peer.enqueue(testsupport::PeerAnswer::reply(200, R"({"models":[]})"));
    const auto starter = app::ollamaStarter(serverAt(peer, 30));
    // A QCoro task begins running when it is called, so both starts are under way before either is
    // awaited. One answer is queued and one request expected, which the two must share.
    QCoro::Task<bool> first = starter();
    QCoro::Task<bool> second = starter();
    EXPECT_TRUE(runTask(std::move(first)));
    EXPECT_TRUE(runTask(std::move(second)));
    EXPECT_EQ(peer.requests().size(), 1);
    // The program runs detached: its run shows, and a second would have by the window's end.
    ASSERT_TRUE(QTest::qWaitFor([&runs] { return QFile::exists(runs); }, 10000));
    testsupport::quietWindow(200ms);
    QFile started(runs);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    EXPECT_EQ(started.readAll(), "serve\n");
}

}  // namespace
