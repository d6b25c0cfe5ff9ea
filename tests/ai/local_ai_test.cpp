/*
 * Drives the client of a local Ollama server against a scripted loopback peer: status, plain and
 * streamed chat, missing models and warm-up. A typical test queues the peer's answers, runs a call
 * to its end, then compares the result or the Greek failure message and the requests the peer
 * recorded. Answers have to be queued before the call that uses them. A server that is down is
 * played by DownServer, whose starter may or may not open a peer on the port the client already
 * points to.
 */
#include "ai/local_ai.h"

#include "platform/errors.h"
#include "tests/ai/cloud_peer.h"
#include "tests/support/coro.h"
#include "tests/support/peak_memory.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace std::chrono_literals;
using testsupport::failureOf;
using testsupport::HttpPeer;
using testsupport::PeerAnswer;
using testsupport::runTask;

namespace {

// Limits long enough for a busy machine; the cases that stall on purpose take
// the short one, so that they do not wait long for it.
constexpr std::chrono::milliseconds stallLimit = 300ms;

// One number serves the status, the chat and both stream waits. The limit on a whole stream keeps
// its default; the test that needs another sets it on the result.
ai::LocalServerLimits serverAt(const QUrl &base, std::chrono::milliseconds limit = 5s)
{
    ai::LocalServerLimits limits;
    limits.base = base;
    limits.status = limit;
    limits.chat = limit;
    limits.streamStart = limit;
    limits.streamPause = limit;
    return limits;
}

// Also the marker by which limitFor and the bounds test recognise a case that is meant to run out
// of time.
const QString tooSlow = QStringLiteral("Το τοπικό AI άργησε πολύ να απαντήσει.");

// Chosen from the expected message, so a table row needs no limit of its own: tooSlow gives 300
// ms, any other text 5 s.
std::chrono::milliseconds limitFor(const QString &expectedFailure)
{
    return expectedFailure == tooSlow ? stallLimit : 5s;
}

// Holds no "stream" key. A plain chat sends it as it is, while chatStream adds the key, so the
// recorded body tells which way a request went.
const platform::Json chatBody = {{"model", "qwen2.5vl:7b"}, {"messages", platform::Json::array()}};

// A whole answer in the shape Ollama gives when it does not stream, with the text under
// message.content.
PeerAnswer reply(const char *content)
{
    return jsonReply({{"message", {{"role", "assistant"}, {"content", content}}}});
}

TEST(LocalAi, StatusListsTheInstalledModelsAndNeverFails)
{
    HttpPeer peer;
    ai::LocalAi local(serverAt(peer.url(QString())));
    peer.enqueue(jsonReply({{"models", platform::Json::array({{{"name", "qwen3:8b"}}, {{"name", "llava:latest"}}})}}));
    const ai::LocalStatus up = runTask(local.status());
    EXPECT_TRUE(up.running);
    EXPECT_EQ(up.models, (QStringList{QStringLiteral("qwen3:8b"), QStringLiteral("llava:latest")}));
    EXPECT_EQ(peer.requests().front().target, "/api/tags");
    // A second client with the short limit, because one of the three answers below stalls and
    // would otherwise hold the test for 5 s.
    ai::LocalAi impatient(serverAt(peer.url(QString()), stallLimit));
    // An error status, silence and a body that is not JSON all read as not running; the call
    // reports this instead of failing.
    for (PeerAnswer down : {PeerAnswer::reply(500), PeerAnswer().stall(), PeerAnswer::reply(200, "not json")}) {
        peer.enqueue(down);
        EXPECT_FALSE(runTask(impatient.status()).running);
    }
}

TEST(LocalAi, ModelNamesCountWithOrWithoutLatest)
{
    EXPECT_TRUE(ai::hasModel({QStringLiteral("qwen3:8b")}, QStringLiteral("qwen3:8b")));
    // A ":latest" after the full name is ignored, but the tag itself has to match: "qwen3:latest"
    // does not count as "qwen3:8b".
    EXPECT_TRUE(ai::hasModel({QStringLiteral("qwen3:8b:latest")}, QStringLiteral("qwen3:8b")));
    EXPECT_FALSE(ai::hasModel({QStringLiteral("qwen3:latest")}, QStringLiteral("qwen3:8b")));
    // With nothing installed the default name is given. A lone qwen3-vl is used as it is, but
    // qwen2.5vl:7b wins when both are there, and its ":latest" is left off.
    EXPECT_EQ(ai::pickVisionModel({}), QStringLiteral("qwen2.5vl:7b"));
    EXPECT_EQ(ai::pickVisionModel({QStringLiteral("qwen3-vl:8b-instruct")}), QStringLiteral("qwen3-vl:8b-instruct"));
    EXPECT_EQ(ai::pickVisionModel({QStringLiteral("qwen3-vl:8b-instruct"), QStringLiteral("qwen2.5vl:7b:latest")}),
              QStringLiteral("qwen2.5vl:7b"));
}

TEST(LocalAi, APlainChatPostsTheBodyAndGivesTheReply)
{
    HttpPeer peer;
    ai::LocalAi local(serverAt(peer.url(QString())));
    peer.enqueue(reply("2 κιβ MIXER"));
    const platform::Json answer = runTask(local.chat(chatBody));
    EXPECT_EQ(answer["message"]["content"], "2 κιβ MIXER");
    const auto &request = peer.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/api/chat");
    EXPECT_EQ(request.header("content-type"), "application/json");
    // Compared whole, so nothing was added to the body on the way.
    EXPECT_EQ(bodyOf(request), chatBody);
}

// A server that is down until its starter brings it up, on the same port.
class DownServer {
public:
    // Points to the port before anything listens there, so a client can be built first and needs
    // no new address once the starter has run.
    ai::LocalServerLimits limits() const { return serverAt(loopback(m_port)); }

    // Starts the server with the answers given, or (none) starts nothing yet says so.
    ai::LocalAi::Starter starter(std::optional<std::vector<PeerAnswer>> answers, bool result = true)
    {
        // Captures this, so the DownServer has to outlive every use of the starter. The answers
        // are copied in, and a coroutine reaches its captures through the lambda, which therefore
        // has to stay alive while a start is running.
        return [this, answers, result]() -> QCoro::Task<bool> {
            ++m_starts;
            if (answers) {
                m_peer.emplace(m_port);
                for (const PeerAnswer &answer : *answers)
                    m_peer->enqueue(answer);
            }
            co_return result;
        };
    }

    int starts() const { return m_starts; }
    // Valid only after a starter with answers has run; until then the optional is empty.
    const testsupport::HttpPeer &peer() const { return *m_peer; }

private:
    // Picked once at construction, because limits() and the peer opened later have to agree on it.
    quint16 m_port = closedPort();
    std::optional<testsupport::HttpPeer> m_peer;
    int m_starts = 0;
};

TEST(LocalAi, AServerThatIsDownIsStartedAndAskedOnceMore)
{
    DownServer server;
    ai::LocalAi local(server.limits());
    local.setStarter(server.starter(std::vector<PeerAnswer>{reply("ok")}));
    EXPECT_EQ(runTask(local.chat(chatBody))["message"]["content"], "ok");
    EXPECT_EQ(server.starts(), 1);
    // The first attempt met a closed port and was never recorded. The one request seen here is the
    // repeat after the start, and it carries the same body.
    ASSERT_EQ(server.peer().requests().size(), 1);
    EXPECT_EQ(bodyOf(server.peer().requests().front()), chatBody);
}

TEST(LocalAi, AServerThatStaysDownSaysWhy)
{
    const QString notRunning =
        QStringLiteral("Το τοπικό AI (Ollama) δεν τρέχει. Ανοίξτε το Ollama ή εγκαταστήστε το από https://ollama.com.");
    DownServer server;
    ai::LocalAi local(server.limits());
    EXPECT_EQ(failureOf(local.chat(chatBody)), notRunning) << "no starter";
    // Reports success but opens no port, so the repeated attempt fails too, and the message
    // changes from "not running" to "not answering".
    local.setStarter(server.starter(std::nullopt));
    EXPECT_EQ(failureOf(local.chat(chatBody)), QStringLiteral("Το τοπικό AI (Ollama) δεν απαντάει."));
    // A starter that gives false counts like having none, so the first message returns.
    local.setStarter(server.starter(std::nullopt, false));
    EXPECT_EQ(failureOf(local.chat(chatBody)), notRunning);
    local.setStarter([]() -> QCoro::Task<bool> { throw platform::AppError(QStringLiteral("spawn failed")); });
    EXPECT_EQ(failureOf(local.chat(chatBody)), notRunning) << "a start that fails is no start";
}

TEST(LocalAi, StatusesAndBadRepliesOfAPlainChat)
{
    // Its 200th character is a surrogate pair, which the cut keeps whole.
    const QString longBody = QString(199, u'e') + QStringLiteral("🍋") + QString(100, u'e');
    // A 404 that says a model is not found becomes the command to pull it; any other 404 shows its
    // status and text. That text is cut after 200 characters: 199 letters and one surrogate pair
    // make 201 UTF-16 units, hence left(201).
    const struct {
        PeerAnswer answer;
        QString message;
    } cases[] = {
        {PeerAnswer::reply(404, R"({"error":"model 'qwen2.5vl:7b' not found"})"),
         QStringLiteral("Λείπει το μοντέλο qwen2.5vl:7b. Κατεβάστε το: ollama pull qwen2.5vl:7b")},
        {PeerAnswer::reply(404, "no route"), QStringLiteral("Τοπικό AI: 404 no route")},
        {PeerAnswer::reply(500, longBody.toUtf8()), QStringLiteral("Τοπικό AI: 500 ") + longBody.left(201)},
        {PeerAnswer::reply(200, "Internal Server Error"), QStringLiteral("Η απάντηση του τοπικού AI δεν διαβάζεται.")},
        {PeerAnswer().stall(), tooSlow},
    };
    for (const auto &[answer, message] : cases) {
        HttpPeer peer;
        ai::LocalAi local(serverAt(peer.url(QString()), limitFor(message)));
        peer.enqueue(answer);
        EXPECT_EQ(failureOf(local.chat(chatBody)), message);
        // A server that has answered, or was merely too slow, is not asked again.
        EXPECT_EQ(peer.requests().size(), 1);
    }
}

// Sends each piece as a chunk of its own with a 20 ms pause after it, so that the client tends to
// read the pieces apart. A piece need not be a whole line.
PeerAnswer streamOf(std::initializer_list<QByteArray> lines)
{
    PeerAnswer answer;
    answer.head(200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}});
    for (const QByteArray &line : lines)
        answer.chunk(line).wait(20ms);
    // Ends the HTTP body properly. When such an answer still counts as interrupted, the reason is
    // the missing "done" line and not the connection.
    answer.lastChunk();
    return answer;
}

TEST(LocalAi, AStreamedAnswerGrowsPieceByPiece)
{
    HttpPeer peer;
    ai::LocalAi local(serverAt(peer.url(QString())));
    // The pieces hold an empty line, one JSON line split in the middle of a word, and a last line
    // without a line end after "done". The client has to join chunks and split at line ends, not
    // take a chunk for a line.
    peer.enqueue(streamOf({R"({"message":{"role":"assistant","content":"Κα"}})"
                           "\n",
                           "\n", R"({"message":{"role":"assistant","content":"λημ)",
                           R"(έρα"}})"
                           "\n",
                           R"({"message":{"content":"","tool_calls":[{"function":{"name":"find"}}]},"done":true})"
                           "\n",
                           R"({"message":{"content":"dropped without a line end"}})"}));
    QStringList seen;
    const platform::Json answer =
        runTask(local.chatStream(chatBody, [&seen](const QString &text) { seen.append(text); }));
    // Each call gets the whole text so far, not the new piece. The line with empty content brings
    // tool calls but no further call, and the text after "done" is left out.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Κα"), QStringLiteral("Καλημέρα")}));
    EXPECT_EQ(answer["message"]["content"], "Καλημέρα");
    EXPECT_EQ(answer["message"]["role"], "assistant");
    EXPECT_EQ(answer["message"]["tool_calls"][0]["function"]["name"], "find");
    EXPECT_EQ(bodyOf(peer.requests().front())["stream"], true);

    peer.enqueue(streamOf({R"({"message":{"content":"Γεια"}})"
                           "\n",
                           R"({"done":true})"
                           "\n"}));
    // An empty callback is allowed. Without tool calls the key is absent, not an empty array.
    EXPECT_FALSE(runTask(local.chatStream(chatBody, {}))["message"].contains("tool_calls"));
}

TEST(LocalAi, AStreamThatCannotBeginFallsBackToAPlainChat)
{
    HttpPeer peer;
    ai::LocalAi local(serverAt(peer.url(QString())));
    // The first answer refuses the stream; the second is for the plain chat that follows it.
    peer.enqueue(PeerAnswer::reply(500, "busy"));
    peer.enqueue(reply("plain"));
    EXPECT_EQ(runTask(local.chatStream(chatBody, {}))["message"]["content"], "plain");
    ASSERT_EQ(peer.requests().size(), 2);
    // The repeat says false outright, whereas a plain chat of the same body leaves the key out.
    EXPECT_EQ(bodyOf(peer.requests()[1])["stream"], false);
}

TEST(LocalAi, AFailureInsideTheStreamIsAFailureNeverAPartialAnswer)
{
    // Each case sends one good piece first, so the stream has begun, and then breaks in its own
    // way: an error line, a line that is not JSON, silence, a dropped connection, and a proper end
    // without "done". The last two share a message, since both mean that the answer is not whole.
    const struct {
        PeerAnswer answer;
        QString message;
    } cases[] = {
        {streamOf({R"({"message":{"content":"Μισ"}})"
                   "\n",
                   R"({"error":"model runner has unexpectedly stopped"})"
                   "\n"}),
         QStringLiteral("Τοπικό AI: model runner has unexpectedly stopped")},
        {streamOf({R"({"message":{"content":"Μισ"}})"
                   "\n",
                   "not json\n"}),
         QStringLiteral("Η απάντηση του τοπικού AI δεν διαβάζεται.")},
        {PeerAnswer()
             .head(200, {{"Transfer-Encoding", "chunked"}})
             .chunk(R"({"message":{"content":"Μισ"}})"
                    "\n")
             .stall(),
         tooSlow},
        {PeerAnswer()
             .head(200, {{"Transfer-Encoding", "chunked"}})
             .chunk(R"({"message":{"content":"Μισ"}})"
                    "\n")
             .drop(),
         QStringLiteral("Η απάντηση του τοπικού AI διακόπηκε.")},
        {streamOf({R"({"message":{"content":"Μισ"}})"
                   "\n"}),
         QStringLiteral("Η απάντηση του τοπικού AI διακόπηκε.")},
    };
    for (const auto &[answer, message] : cases) {
        HttpPeer peer;
        ai::LocalAi local(serverAt(peer.url(QString()), limitFor(message)));
        peer.enqueue(answer);
        EXPECT_EQ(failureOf(local.chatStream(chatBody, {})), message);
        EXPECT_EQ(peer.requests().size(), 1) << "no fallback once the stream began";
    }
}

// A server that answers without end, cuts its answer or drips it: each ends
// with what befell it, within the limits, in bounded memory, and the request
// is never sent a second time (a server that has it is not started again).
TEST(LocalAi, AnAnswerPastItsBoundsEndsWithWhatBefellItAndIsNotSentAgain)
{
    // 2000 complete lines in one chunk, so that the endless stream reaches its size bound soon and
    // a read brings many lines to parse.
    const QByteArray piece = QByteArray(R"({"message":{"content":"λ"}})"
                                        "\n")
                                 .repeated(2000);
    const QString tooLarge = QStringLiteral("Η απάντηση του τοπικού AI ήταν υπερβολικά μεγάλη και δεν διαβάστηκε.");
    const QString cut = QStringLiteral("Η απάντηση του τοπικού AI διακόπηκε.");
    const auto streamed = [](PeerAnswer answer) {
        return answer.head(200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}});
    };
    // The cut answer announces 100 bytes and sends only a few, which is how the client can tell it
    // from a short reply that is merely bad JSON.
    const struct {
        const char *what;
        bool stream;
        PeerAnswer answer;
        QString message;
    } cases[] = {
        {"a plain answer without end", false, PeerAnswer().head(200).repeat(QByteArray(64 * 1024, ' ')), tooLarge},
        {"a plain answer cut short", false,
         PeerAnswer().head(200, {{"Content-Length", "100"}}).send(R"({"message":)").wait(20ms).drop(), cut},
        {"a stream without end", true, streamed(PeerAnswer()).repeat(PeerAnswer::framedChunk(piece)), tooLarge},
        {"a stream that drips", true,
         streamed(PeerAnswer())
             .repeat(PeerAnswer::framedChunk(R"({"message":{"content":"."}})"
                                             "\n"),
                     50ms),
         tooSlow},
    };
    for (const auto &[what, stream, answer, message] : cases) {
        HttpPeer peer;
        // Wide limits, so that the endless answers end by their size and not by the clock.
        ai::LocalServerLimits limits = serverAt(peer.url(QString()), 20s);
        // Short enough for the drip, which keeps within every pause, to end soon.
        limits.streamWhole = message == tooSlow ? 1s : 20s;
        ai::LocalAi local(limits);
        int starts = 0;
        // Ready to report a start, so that a failure mistaken for a server that is down would show
        // in the count.
        local.setStarter([&starts]() -> QCoro::Task<bool> {
            ++starts;
            co_return true;
        });
        peer.enqueue(answer);
        // Reset for each case, so that the peak read below is not that of an earlier one.
        testsupport::resetPeakMemory();
        testsupport::StallWatch stalls;
        qsizetype shown = 0;
        const QString failure = stream ? failureOf(local.chatStream(chatBody, [&](const QString &) { ++shown; }))
                                       : failureOf(local.chat(chatBody));
        EXPECT_EQ(failure, message) << what;
        EXPECT_EQ(peer.requests().size(), 1) << what;
        EXPECT_EQ(starts, 0) << what;
        EXPECT_LT(testsupport::peakMemoryBytes(), testsupport::mostPeakMemory) << what;
        // The streams showed text before they failed; the plain chats pass no callback, so their
        // count stays 0.
        EXPECT_EQ(shown > 0, stream) << what;
        // Even a flood of input may not hold the thread for half a second at a stretch; the factor
        // allows for slower sanitizer builds.
        EXPECT_LT(stalls.longestMs(), 500 * testsupport::sanitizerSlowdown) << what;
    }
}

TEST(LocalAi, MissingModelsAreTheOnesStillToPull)
{
    HttpPeer peer;
    ai::LocalAi local(serverAt(peer.url(QString())));
    const auto installed = [](std::initializer_list<const char *> names) {
        platform::Json models = platform::Json::array();
        for (const char *name : names)
            models.push_back({{"name", name}});
        return jsonReply({{"models", models}});
    };
    // The other vision model fills the same need, so qwen2.5vl:7b is not missing here. With an
    // empty list both defaults are.
    peer.enqueue(installed({"qwen3-vl:8b-instruct", "qwen3:8b"}));
    EXPECT_TRUE(runTask(local.missing()).isEmpty());
    peer.enqueue(installed({}));
    EXPECT_EQ(runTask(local.missing()), (QStringList{QStringLiteral("qwen2.5vl:7b"), QStringLiteral("qwen3:8b")}));

    DownServer server;
    ai::LocalAi down(server.limits());
    // Unlike status(), this call fails when the server is down. Given a starter, it starts the
    // server once and then reads the list from it.
    EXPECT_EQ(failureOf(down.missing()),
              QStringLiteral("Το τοπικό AI (Ollama) δεν τρέχει ή δεν είναι εγκατεστημένο (https://ollama.com)."));
    down.setStarter(server.starter(std::vector<PeerAnswer>{installed({"qwen2.5vl:7b"})}));
    EXPECT_EQ(runTask(down.missing()), QStringList{QStringLiteral("qwen3:8b")});
    EXPECT_EQ(server.starts(), 1);
}

TEST(LocalAi, AWarmUpLoadsTheModelAndNeverFails)
{
    HttpPeer peer;
    ai::LocalAi local(serverAt(peer.url(QString())));
    peer.enqueue(PeerAnswer::reply(500));
    runTask(local.warmUp(QStringLiteral("qwen2.5vl:7b")));
    ASSERT_EQ(peer.requests().size(), 1);
    EXPECT_EQ(peer.requests().front().target, "/api/generate");
    // No prompt is sent: Ollama then only loads the model, and keep_alive holds it in memory for
    // 30 minutes.
    EXPECT_EQ(bodyOf(peer.requests().front()), (platform::Json{{"model", "qwen2.5vl:7b"}, {"keep_alive", "30m"}}));
    // Nothing listens and no starter is set; the call still has to end without throwing.
    ai::LocalAi down(serverAt(loopback(closedPort())));
    runTask(down.warmUp(QStringLiteral("qwen2.5vl:7b")));
}

}  // namespace
