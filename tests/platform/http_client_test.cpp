/*
 * Drives HttpClient and HttpStream against local servers that play scripted answers, and checks
 * what arrives, what is refused and how long a failure takes. A test queues an answer on its
 * HttpPeer before it sends the request, runs the coroutine to its end with runTask, and may then
 * read from the peer what was really sent. failureOf does the same for requests that must fail,
 * returning the message and the time. The limits in HttpLimits are set so that just one of them
 * can end a given request, which is what makes the error type and the timing telling.
 */
#include "platform/http_client.h"

#include "tests/support/coro.h"
#include "tests/support/http_peer.h"
#include "tests/support/peak_memory.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTcpServer>

#include <gtest/gtest.h>
#include <zlib.h>

using namespace std::chrono_literals;
using testsupport::HttpPeer;
using testsupport::PeerAnswer;

namespace {

// The method is left at its default, which reaches the server as GET.
platform::HttpRequest get(const QUrl &url, platform::HttpLimits limits = {})
{
    platform::HttpRequest request;
    request.url = url;
    request.limits = std::move(limits);
    return request;
}

// Sets the inactivity limit alone; the other limits keep their defaults, the size cap among them.
platform::HttpLimits idleFor(std::chrono::milliseconds idle)
{
    platform::HttpLimits limits;
    limits.idle = idle;
    return limits;
}

// The failure of a request, with the time it took.
template <class Error, class T>
std::pair<QString, qint64> failureOf(QCoro::Task<T> task)
{
    // The clock starts once the task has been made, so the measured time can fall slightly short
    // of the limit. The lower bounds in the tests lie 10 ms under it, such as 240 for 250 ms.
    QElapsedTimer clock;
    clock.start();
    try {
        testsupport::runTask(std::move(task));
        ADD_FAILURE() << "the request did not fail";
    } catch (const Error &error) {
        // Just the expected type is caught: an error of an unrelated type leaves this function and
        // fails the test, so callers check the class as well as the message.
        return {error.message(), clock.elapsed()};
    }
    return {};
}

// A body of ten bytes, one every 60 ms: never idle long, yet slow as a whole.
PeerAnswer trickle()
{
    PeerAnswer answer;
    answer.head(200, {{"Content-Length", "10"}});
    for (int i = 0; i < 10; ++i)
        answer.wait(60ms).send("x");
    return answer;
}

quint16 closedPort()
{
    // Port 0 lets the system pick a free port. The probe stops listening when it goes out of
    // scope, so a connection to the returned port is refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

TEST(HttpClient, SendsTheRequestAsGivenAndTakesEveryStatusAsAnAnswer)
{
    HttpPeer peer;
    peer.enqueue(PeerAnswer::reply(201, "{\"ok\":true}", {{"X-Answer", "ναι"}}));
    peer.enqueue(PeerAnswer::reply(404, "model not found"));
    // The length is given because the body starts with a zero byte, at which a plain C string
    // would end.
    peer.enqueue(PeerAnswer::reply(500, QByteArray("\0\xff", 2)));
    platform::HttpClient client;

    // The query is already percent-encoded and must not be encoded again: %3A has to reach the
    // server as a colon, not as the text "%3A".
    platform::HttpRequest post = get(peer.url(QStringLiteral("/api/chat?model=qwen3%3A8b&q=a%20b")));
    post.method = "POST";
    post.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer t"}};
    post.body = QStringLiteral("{\"text\":\"Καλημέρα\"}").toUtf8();
    const platform::HttpResponse created = testsupport::runTask(client.send(post));
    EXPECT_EQ(created.status, 201);
    // The header was sent as X-Answer, so the lookup ignores case.
    EXPECT_EQ(created.header("x-answer"), "ναι");
    EXPECT_EQ(created.body, "{\"ok\":true}");

    const platform::HttpResponse missing = testsupport::runTask(client.send(get(peer.url())));
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, "model not found");
    const platform::HttpResponse broken = testsupport::runTask(client.send(get(peer.url())));
    EXPECT_EQ(broken.status, 500);
    EXPECT_EQ(broken.body, QByteArray("\0\xff", 2));

    // Stops the test here if a request is missing, since the lines below index into the list.
    ASSERT_EQ(peer.requests().size(), 3);
    const testsupport::RecordedRequest &sent = peer.requests()[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, QStringLiteral("/api/chat"));
    EXPECT_EQ(sent.query.queryItemValue(QStringLiteral("model"), QUrl::FullyDecoded), QStringLiteral("qwen3:8b"));
    EXPECT_EQ(sent.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("a b"));
    EXPECT_EQ(sent.header("content-type"), "application/json");
    EXPECT_EQ(sent.header("authorization"), "Bearer t");
    EXPECT_EQ(sent.body, post.body);
    EXPECT_EQ(peer.requests()[1].method, "GET");
}

TEST(HttpClient, TakesACompressedAnswerShorterThanItsStatedLength)
{
    // "ok" gzipped: 22 bytes on the wire for 2 in the answer.
    const QByteArray gzipped = QByteArray::fromHex("1f8b0800000000000203cbcf060047dddc7902000000");
    HttpPeer peer;
    // Qt inflates the body before handing it over. Comparing the inflated size with the stated
    // length would take this complete answer for one cut short.
    peer.enqueue(PeerAnswer::reply(200, gzipped, {{"Content-Encoding", "gzip"}}));
    platform::HttpClient client;
    EXPECT_EQ(testsupport::runTask(client.send(get(peer.url()))).body, "ok");
}

TEST(HttpClient, DeadlineEndsASlowAnswerThatTheInactivityLimitLetsThrough)
{
    HttpPeer peer;
    platform::HttpClient client;

    peer.enqueue(trickle());
    // The gaps of 60 ms stay well under the 300 ms limit, although the whole body takes about 600
    // ms.
    EXPECT_EQ(testsupport::runTask(client.send(get(peer.url(), idleFor(300ms)))).body, "xxxxxxxxxx");

    peer.enqueue(trickle());
    platform::HttpLimits limits = idleFor(300ms);
    // The same answer now has to end after 250 ms, when only about four of its ten bytes are out.
    // No gap reaches 300 ms, so the deadline alone can be the cause.
    limits.deadline = 250ms;
    const auto [message, elapsed] = failureOf<platform::TimeoutError>(client.send(get(peer.url(), limits)));
    EXPECT_EQ(message, QStringLiteral("Η υπηρεσία δεν απάντησε εγκαίρως."));
    EXPECT_GE(elapsed, 240);
    EXPECT_LT(elapsed, 5 * limits.deadline->count());
}

TEST(HttpClient, InactivityLimitEndsAStallBeforeTheHeadersAndInTheBody)
{
    HttpPeer peer;
    platform::HttpClient client;
    // The inactivity limit keeps its default here, so that the limit on the headers is what has to
    // act.
    platform::HttpLimits headersOnly;
    headersOnly.headersWithin = 200ms;
    const std::pair<PeerAnswer, platform::HttpLimits> cases[] = {
        {PeerAnswer().stall(), idleFor(200ms)},
        {PeerAnswer().stall(), headersOnly},
        {PeerAnswer().head(200, {{"Content-Length", "100"}}).send("part of it").stall(), idleFor(200ms)},
    };
    // The first two answers send nothing at all; the third sends its headers and ten of a hundred
    // bytes before it stops. The range of 190 to 2000 ms shows that the 200 ms limit ended each of
    // them.
    for (const auto &[answer, limits] : cases) {
        peer.enqueue(answer);
        const auto [message, elapsed] = failureOf<platform::TimeoutError>(client.send(get(peer.url(), limits)));
        EXPECT_GE(elapsed, 190);
        EXPECT_LT(elapsed, 2000);
    }
}

TEST(HttpClient, TellsATransportFailureFromATimeOutWithoutNamingTheAddress)
{
    HttpPeer peer;
    platform::HttpClient client;
    // Four of the hundred declared bytes arrive before the connection goes, which makes this a
    // cut-short answer and not a short but complete one.
    peer.enqueue(PeerAnswer().head(200, {{"Content-Length", "100"}}).send("part").wait(50ms).drop());
    const QString secret = QStringLiteral("SECRET-KEY");

    // The secret goes into both the address and a header, so a message that quotes either would
    // give it away. The 5 s limit is far longer than the 50 ms before the drop, which keeps a
    // time-out from being the failure.
    platform::HttpRequest dropped = get(peer.url(QStringLiteral("/v1?key=") + secret), idleFor(5s));
    dropped.headers = {{"Authorization", secret.toUtf8()}};
    const auto [droppedMessage, droppedAfter] = failureOf<platform::CutShortError>(client.send(dropped));
    EXPECT_EQ(droppedMessage, QStringLiteral("Η σύνδεση με την υπηρεσία διακόπηκε πριν ολοκληρωθεί η απάντηση."));

    const QUrl nobody(QStringLiteral("http://127.0.0.1:%1/v1?key=%2").arg(closedPort()).arg(secret));
    const auto [refusedMessage, refusedAfter] =
        failureOf<platform::UnreachableError>(client.send(get(nobody, idleFor(5s))));
    EXPECT_EQ(refusedMessage, QStringLiteral("Δεν ήταν δυνατή η σύνδεση με την υπηρεσία."));

    for (const QString &message : {droppedMessage, refusedMessage}) {
        EXPECT_FALSE(message.contains(secret));
        EXPECT_FALSE(message.contains(QStringLiteral("127.0.0.1")));
    }
}

// Qt sends a request again on a new connection when the first one closes
// before any answer; an order must not arrive twice.
TEST(HttpClient, ARequestSentOnceIsNotSentAgainWhenItsConnectionCloses)
{
    HttpPeer peer;
    platform::HttpClient client;
    // The peer takes the request and closes without a byte of answer, the case in which Qt would
    // repeat it.
    peer.enqueue(PeerAnswer().drop());
    platform::HttpRequest post = get(peer.url(), idleFor(5s));
    post.method = "POST";
    post.body = "{\"order\":1}";
    post.sendOnce = true;
    EXPECT_EQ(failureOf<platform::TransportError>(client.send(post)).first,
              QStringLiteral("Η σύνδεση με την υπηρεσία διακόπηκε πριν ολοκληρωθεί η απάντηση."));
    // A silent repeat would appear here as a second request.
    EXPECT_EQ(peer.requests().size(), 1);
    // Answered, it is an ordinary request.
    peer.enqueue(PeerAnswer::reply(200, "taken"));
    // The flag stops repeats within one send and nothing more: the same request object can be sent
    // again on purpose, and arrives as the peer's second request.
    EXPECT_EQ(testsupport::runTask(client.send(post)).body, "taken");
    ASSERT_EQ(peer.requests().size(), 2);
    EXPECT_EQ(peer.requests()[1].body, post.body);
}

TEST(HttpClient, FollowsARedirectOnlyWithinTheSameOrigin)
{
    HttpPeer peer;
    HttpPeer elsewhere;
    platform::HttpClient client;
    // A location without a host resolves against the address just asked, so it stays within the
    // origin and is followed.
    peer.enqueue(PeerAnswer::reply(302, {}, {{"Location", "/moved?x=1"}}));
    peer.enqueue(PeerAnswer::reply(200, "here"));
    EXPECT_EQ(testsupport::runTask(client.send(get(peer.url(QStringLiteral("/old"))))).body, "here");
    ASSERT_EQ(peer.requests().size(), 2);
    EXPECT_EQ(peer.requests()[1].path, QStringLiteral("/moved"));

    // A second server is another origin. The client has to fail before it connects there, as the
    // empty request list below confirms.
    peer.enqueue(PeerAnswer::reply(302, {}, {{"Location", elsewhere.url(QStringLiteral("/steal")).toEncoded()}}));
    const auto [message, elapsed] = failureOf<platform::TransportError>(client.send(get(peer.url())));
    EXPECT_EQ(message, QStringLiteral("Η υπηρεσία παρέπεμψε σε άλλη διεύθυνση και η αίτηση σταμάτησε."));
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST(HttpClient, RefusesAnAnswerOverItsSizeCapDeclaredOrReceived)
{
    HttpPeer peer;
    platform::HttpClient client;
    const QString tooLarge = QStringLiteral("Η απάντηση της υπηρεσίας είναι υπερβολικά μεγάλη.");

    // Declares 5 GiB, sends three bytes and stalls. Failing in under 2 s, with an inactivity limit
    // of 5 s, means the declared length alone was enough to refuse it.
    peer.enqueue(PeerAnswer().head(200, {{"Content-Length", "5368709120"}}).send("abc").stall());
    const auto [declared, declaredAfter] =
        failureOf<platform::TransportError>(client.send(get(peer.url(), idleFor(5s))));
    EXPECT_EQ(declared, tooLarge);
    EXPECT_LT(declaredAfter, 2000);

    peer.enqueue(PeerAnswer()
                     .head(200, {{"Transfer-Encoding", "chunked"}})
                     .chunk("12345678")
                     .wait(20ms)
                     .chunk("12345678")
                     .lastChunk());
    platform::HttpLimits small = idleFor(5s);
    // Chunked framing declares no total, so the bytes must be counted as they come: 8 are within
    // the cap of 10, 16 are not.
    small.maxBodyBytes = 10;
    EXPECT_EQ(failureOf<platform::TransportError>(client.send(get(peer.url(), small))).first, tooLarge);
}

// Gzip pieces that inflate to random bytes, each on its own (a full flush), so
// that the second piece can follow itself for ever. The first carries the
// gzip header.
std::pair<QByteArray, QByteArray> endlessGzip()
{
    QByteArray random(64 * 1024, Qt::Uninitialized);
    // Random bytes hardly compress, so a piece is about as large on the wire as it is inflated.
    // The range is filled in 32-bit words, hence 65536 / 4 = 16384 of them.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header instead of its own.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    const auto piece = [&] {
        // deflate is called once for each piece, so the buffer must take all of its output; a full
        // buffer would leave the piece incomplete.
        QByteArray out(int(deflateBound(&stream, uLong(random.size()))) + 64, Qt::Uninitialized);
        stream.next_in = reinterpret_cast<Bytef *>(random.data());
        stream.avail_in = uInt(random.size());
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = uInt(out.size());
        deflate(&stream, Z_FULL_FLUSH);
        // avail_out now holds the unused bytes, which are cut off the end.
        out.resize(out.size() - qsizetype(stream.avail_out));
        return out;
    };
    // The order matters: the header comes out with the first call, and the second gives a piece
    // that can be repeated.
    const QByteArray first = piece();
    const QByteArray next = piece();
    // The stream is never finished, so neither piece carries an end mark that would let the reader
    // stop.
    deflateEnd(&stream);
    return {first, next};
}

// A sender that never stops, as fast as the link takes it: the cap holds
// however the body is framed and whatever the request, the process holds
// little more than the cap, and the thread waiting on the answer never stands
// still for long.
TEST(HttpClient, HoldsItsCapAgainstAnEndlessAnswerWhateverItsFraming)
{
    const QByteArray piece(64 * 1024, 'x');
    const auto [gzipStart, gzipMore] = endlessGzip();
    const struct {
        const char *what;
        PeerAnswer answer;
        QByteArray method;
        bool sendOnce;
    } cases[] = {
        {"chunked, to an order sent once",
         PeerAnswer().head(200, {{"Transfer-Encoding", "chunked"}}).repeat(PeerAnswer::framedChunk(piece)), "POST",
         true},
        {"without a length", PeerAnswer().head(200).repeat(piece), "GET", false},
        {"compressed",
         PeerAnswer()
             .head(200, {{"Transfer-Encoding", "chunked"}, {"Content-Encoding", "gzip"}})
             .chunk(gzipStart)
             .repeat(PeerAnswer::framedChunk(gzipMore)),
         "POST", false},
    };
    for (const auto &[what, answer, method, sendOnce] : cases) {
        HttpPeer peer;
        platform::HttpClient client;
        peer.enqueue(answer);
        // The peer keeps sending, so the 20 s inactivity limit should not come into play; the
        // default size cap has to end the request.
        platform::HttpRequest request = get(peer.url(), idleFor(20s));
        request.method = method;
        request.body = method == "POST" ? QByteArray("{\"q\":1}") : QByteArray();
        request.sendOnce = sendOnce;
        // Reset after the answer and request are built, so that the peak measured belongs to the
        // transfer.
        testsupport::resetPeakMemory();
        testsupport::StallWatch stalls;
        EXPECT_EQ(failureOf<platform::OversizeError>(client.send(request)).first,
                  QStringLiteral("Η απάντηση της υπηρεσίας είναι υπερβολικά μεγάλη."))
            << what;
        // The allowance grows with sanitizerSlowdown, because instrumented builds run slower.
        EXPECT_LT(stalls.longestMs(), 500 * testsupport::sanitizerSlowdown) << what;
        EXPECT_LT(testsupport::peakMemoryBytes(), testsupport::mostPeakMemory) << what;
    }
}

TEST(HttpClient, RefusesPlainHttpBeyondThisComputerBeforeSendingAnything)
{
    // No peer is involved: a remote host over plain http, another scheme and an https address
    // without a host must each fail by themselves. Plain http to this computer is what the other
    // tests use.
    platform::HttpClient client;
    for (const char *address : {"http://example.com/api", "ftp://example.com/file", "https:///nohost"})
        EXPECT_THROW(testsupport::runTask(client.send(get(QUrl(QString::fromLatin1(address))))),
                     platform::TransportError)
            << address;
}

// Every line of the stream; a time-out while reading ends the list with "timed out".
QCoro::Task<QList<QByteArray>> linesOf(platform::HttpStream *stream)
{
    // The stream is held by pointer, so it must outlive the task; callers run the task to its end
    // while the stream is in scope.
    QList<QByteArray> lines;
    try {
        for (;;) {
            auto reading = stream->nextLine();
            std::optional<QByteArray> line = co_await std::move(reading);
            // The end is an empty optional. A blank line is a value holding no bytes and must not
            // end the loop.
            if (!line)
                break;
            lines << *line;
        }
    } catch (const platform::TimeoutError &) {
        lines << "timed out";
    }
    co_return lines;
}

TEST(HttpStream, CutsTheBodyIntoLinesWhereverItsPiecesSplit)
{
    // The blank line is expected as an empty entry, and the text after the last line feed is
    // expected to be dropped.
    const QByteArray body = QStringLiteral("{\"content\":\"Κα\"}\n\n{\"content\":\"λημέρα\"}\nno line end").toUtf8();
    const QList<QByteArray> expected = {"{\"content\":\"Κα\"}", "",
                                        QStringLiteral("{\"content\":\"λημέρα\"}").toUtf8()};
    HttpPeer peer;
    platform::HttpClient client;
    // Tries every cut from the first byte to the last, including those between the two bytes of a
    // Greek letter or right beside a line feed.
    for (qsizetype split = 1; split < body.size(); ++split) {
        peer.enqueue(PeerAnswer()
                         .head(200, {{"Transfer-Encoding", "chunked"}})
                         .chunk(body.left(split))
                         .wait(2ms)
                         .chunk(body.mid(split))
                         .lastChunk());
        platform::HttpStream stream = testsupport::runTask(client.open(get(peer.url(), idleFor(5s))));
        EXPECT_EQ(testsupport::runTask(linesOf(&stream)), expected) << "split at " << split;
    }
}

TEST(HttpStream, GivesTheHeadersFirstAndFailsWhenTheBodyStalls)
{
    HttpPeer peer;
    platform::HttpClient client;
    peer.enqueue(PeerAnswer()
                     .head(200, {{"Content-Length", "100"}, {"Content-Type", "application/x-ndjson"}})
                     .wait(300ms)
                     .send("{\"a\":1}\n")
                     .stall());
    platform::HttpLimits limits = idleFor(500ms);
    // The first line comes after 300 ms, later than this limit but within the 500 ms of
    // inactivity. It gets through only if the limit on the headers stops counting once they are
    // in.
    limits.headersWithin = 200ms;

    platform::HttpStream stream = testsupport::runTask(client.open(get(peer.url(), limits)));
    EXPECT_EQ(stream.status(), 200);
    EXPECT_EQ(stream.header("content-type"), "application/x-ndjson");
    EXPECT_EQ(stream.declaredLength(), 100);
    // The line received before the stall is still delivered; the time-out comes with the next
    // read.
    EXPECT_EQ(testsupport::runTask(linesOf(&stream)), (QList<QByteArray>{"{\"a\":1}", "timed out"}));
}

TEST(HttpStream, HandsOverChunksAsTheyArriveAndRefusesAnOversizedDeclaration)
{
    HttpPeer peer;
    platform::HttpClient client;
    peer.enqueue(PeerAnswer().head(200, {{"Content-Length", "6"}}).send("abc").wait(30ms).send("def"));
    // The stream is a parameter and not a capture, because a coroutine lambda's captures live in
    // the lambda object and not in the coroutine's frame.
    const auto collect = [](platform::HttpStream *stream) -> QCoro::Task<QByteArray> {
        QByteArray all;
        for (;;) {
            auto reading = stream->nextChunk();
            std::optional<QByteArray> chunk = co_await std::move(reading);
            if (!chunk)
                break;
            // No chunk may be empty, so the empty optional is the one sign of the end. An ASSERT
            // would not compile here, since it uses a plain return.
            EXPECT_FALSE(chunk->isEmpty());
            all += *chunk;
        }
        co_return all;
    };
    platform::HttpStream stream = testsupport::runTask(client.open(get(peer.url(), idleFor(5s))));
    EXPECT_EQ(testsupport::runTask(collect(&stream)), "abcdef");

    // The refusal comes from open itself, before a stream exists to read from.
    peer.enqueue(PeerAnswer().head(200, {{"Content-Length", "5368709120"}}).stall());
    EXPECT_THROW(testsupport::runTask(client.open(get(peer.url(), idleFor(5s)))), platform::TransportError);
}

}  // namespace
