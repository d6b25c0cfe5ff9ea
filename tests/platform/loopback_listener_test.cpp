#include "platform/loopback_listener.h"

#include "platform/http_client.h"

#include "tests/support/coro.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

platform::HttpRequest get(quint16 port, const QString &pathAndQuery)
{
    platform::HttpRequest request;
    // The path goes in last. Its own escapes, such as the %2F in "4%2F0Ab", would be taken for
    // place markers by an arg() that came after it.
    request.url = QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(pathAndQuery));
    request.limits.deadline = 5s;
    return request;
}

bool isCallback(const platform::LoopbackRequest &request)
{
    // The path is compared whole and without its query, so "/auth/callback?code=early" matches and
    // "/favicon.ico" does not.
    return request.path == QStringLiteral("/auth/callback");
}

// Waits for the callback and answers it as a sign-in does.
QCoro::Task<platform::LoopbackRequest> serveCallback(platform::LoopbackListener *listener)
{
    auto waiting = listener->waitForRequest(isCallback);
    platform::LoopbackRequest request = co_await std::move(waiting);
    listener->answer(200, "text/html; charset=utf-8", QStringLiteral("<p>Η σύνδεση ολοκληρώθηκε.</p>").toUtf8());
    co_return request;
}

// Keeps the event loop turning for the given time, so that sockets and timers go on working
// meanwhile.
QCoro::Task<> pause(std::chrono::milliseconds length)
{
    co_await QCoro::sleepFor(length);
}

TEST(LoopbackListener, AnswersOtherPathsWith404AndClosesAfterItsOneGoodAnswer)
{
    platform::LoopbackListener listener;
    listener.listen();
    ASSERT_NE(listener.port(), 0);
    platform::HttpClient browser;
    // A QCoro task runs at once up to its first suspension, so the listener is already waiting
    // when the first request is sent.
    auto serving = serveCallback(&listener);

    EXPECT_EQ(testsupport::runTask(browser.send(get(listener.port(), QStringLiteral("/favicon.ico")))).status, 404);
    // Covers the decoding of a query: %2F becomes a slash, the plus a space and %C3%A9 the UTF-8
    // letter é, which gives "4/0Ab xé".
    const platform::HttpResponse page = testsupport::runTask(
        browser.send(get(listener.port(), QStringLiteral("/auth/callback?code=4%2F0Ab+x%C3%A9&state=s1&empty="))));
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.header("content-type"), "text/html; charset=utf-8");
    EXPECT_EQ(QString::fromUtf8(page.body), QStringLiteral("<p>Η σύνδεση ολοκληρώθηκε.</p>"));

    const platform::LoopbackRequest request = testsupport::runTask(std::move(serving));
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.queryItem(u"code"), QStringLiteral("4/0Ab xé"));
    EXPECT_EQ(request.queryItem(u"state"), QStringLiteral("s1"));
    // A key with an empty value counts as present, unlike a key that is not in the query at all.
    EXPECT_TRUE(request.hasQueryItem(u"empty"));
    EXPECT_FALSE(request.hasQueryItem(u"error"));

    // The good answer closed the listener, so this request fails in transport and does not get a
    // 404.
    EXPECT_THROW(testsupport::runTask(browser.send(get(listener.port(), QStringLiteral("/auth/callback")))),
                 platform::TransportError);
}

TEST(LoopbackListener, KeepsARequestThatCameBeforeTheWait)
{
    platform::LoopbackListener listener;
    listener.listen();
    platform::HttpClient browser;
    auto redirect = browser.send(get(listener.port(), QStringLiteral("/auth/callback?code=early")));
    // Gives the request time to arrive while nobody waits for it; the wait that starts afterwards
    // must still find it.
    testsupport::runTask(pause(50ms));

    auto serving = serveCallback(&listener);
    EXPECT_EQ(testsupport::runTask(std::move(redirect)).status, 200);
    EXPECT_EQ(testsupport::runTask(std::move(serving)).queryItem(u"code"), QStringLiteral("early"));
}

TEST(LoopbackListener, GivesUpWhenNoRequestComesWithinItsIdleLimit)
{
    platform::LoopbackListener listener;
    listener.listen();
    listener.setIdleLimit(300ms);
    QElapsedTimer clock;
    clock.start();
    try {
        testsupport::runTask(listener.waitForRequest(isCallback));
        FAIL() << "the wait did not end";
    } catch (const platform::TimeoutError &error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("Έληξε ο χρόνος αναμονής για την επιστροφή από το πρόγραμμα περιήγησης."));
    }
    // The lower bound lies 10 ms under the limit for a timer that fires slightly early; the upper
    // one leaves room for a slow machine.
    EXPECT_GE(clock.elapsed(), 290);
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST(LoopbackListener, EveryRequestAndARestartBeginTheIdleLimitAgain)
{
    platform::LoopbackListener listener;
    listener.listen();
    // Each pause leaves the limit a wide margin, since a loaded machine (the
    // sanitizer runs) can stall a request for a good part of a second.
    listener.setIdleLimit(1000ms);
    platform::HttpClient browser;
    auto waiting = listener.waitForRequest(isCallback);
    // Three rounds of 400 ms and the pause after them make at least 1600 ms, well past the limit
    // of 1000 ms, though no planned gap is longer than 400 ms. The 404 requests must restart the
    // limit too.
    for (int i = 0; i < 3; ++i) {
        testsupport::runTask(pause(400ms));
        EXPECT_EQ(testsupport::runTask(browser.send(get(listener.port(), QStringLiteral("/other")))).status, 404);
    }
    testsupport::runTask(pause(400ms));
    // Without this restart the limit would run from the last request, 400 ms back, and end the
    // wait about 600 ms from here, which the bound of 990 would catch.
    listener.restartIdleTimer();
    QElapsedTimer sinceRestart;
    sinceRestart.start();
    // Had a request not restarted the limit, the wait would have ended long ago.
    EXPECT_THROW(testsupport::runTask(std::move(waiting)), platform::TimeoutError);
    EXPECT_GE(sinceRestart.elapsed(), 990);
}

TEST(LoopbackListener, BindsTheGivenPortAndSaysWhenItIsTaken)
{
    quint16 free = 0;
    {
        // Port 0 lets the system choose a free port. The block closes the probe before the first
        // listener binds the same number.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        free = probe.serverPort();
    }
    platform::LoopbackListener first;
    first.listen(free);
    EXPECT_EQ(first.port(), free);

    // The first listener is still open here and holds the port.
    platform::LoopbackListener second;
    try {
        second.listen(free);
        FAIL() << "a taken port was bound";
    } catch (const platform::TransportError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Η τοπική θύρα της σύνδεσης δεν είναι διαθέσιμη."));
    }
}

}  // namespace
