#include "mail/messages_source.h"
#include "mail/microsoft_source.h"

#include "tests/mail_services/source_test_time.h"
#include "tests/support/coro.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/http_peer.h"
#include "tests/support/peak_memory.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace mail;
using namespace std::chrono_literals;
using testsupport::PeerAnswer;
using testsupport::runTask;

using testsupport::athens;
using testsupport::testNow;

namespace {

constexpr int manyMessages = 48'000;

// A long subject or message text.
QByteArray greekLine(int n)
{
    return "Παραγγελία " + QByteArray::number(n) + ": " + QByteArray("2 κιβ σόδα, 1 τονικ, ").repeated(16);
}

QByteArray joined(const std::function<QByteArray(int)> &message)
{
    QByteArray list;
    for (int n = 0; n < manyMessages; ++n)
        list += (n ? "," : "") + message(n);
    return list;
}

// The source lives as long as its listing.
QCoro::Task<QList<MailHeader>> listed(std::unique_ptr<MailSource> source)
{
    QCoro::Task<QList<MailHeader>> listing = source->list(3);
    co_return co_await std::move(listing);
}

// A mailbox that lists its messages on one page, and a relay with a backlog:
// replies of tens of megabytes, each message a row of the inbox, read off the
// UI thread. The UI thread still joins the reply's pieces into one body, which
// holds it a few hundred milliseconds on a loaded machine; the bound is five
// times that.
TEST(LargeReplies, AListOfTensOfMegabytesNeverHoldsTheUiThreadStill)
{
    testsupport::FixedClock clock{testNow, athens};
    const struct {
        const char *name;
        QList<QByteArray> answers;
        std::function<std::unique_ptr<MailSource>(const testsupport::HttpPeer &)> source;
    } cases[] = {
        {"Microsoft 365",
         {R"({"access_token":"a","expires_in":3600})",
          "{\"value\":[" + joined([](int n) {
              return R"({"id":"m)" + QByteArray::number(n)
                     + R"(","receivedDateTime":"2026-03-10T09:15:42Z","subject":")" + greekLine(n)
                     + R"(","hasAttachments":false,"from":{"emailAddress":{"address":"a@b.gr","name":"Κάβα"}}})";
          }) + "]}"},
         [&clock](const testsupport::HttpPeer &peer) {
             const MicrosoftService service{peer.url(QStringLiteral("/")), peer.url(QStringLiteral("/v1.0")), 30s, 30s,
                                            30s};
             return std::make_unique<MicrosoftSource>(QStringLiteral("app-id"), QStringLiteral("r1"), nullptr,
                                                      MicrosoftMailbox{}, service, clock);
         }},
        {"Viber / WhatsApp",
         {"{\"messages\":[" + joined([](int n) {
              return R"({"id":"m)" + QByteArray::number(n) + R"(","date":)"
                     + QByteArray::number(testNow.toMSecsSinceEpoch() - n) + R"(,"text":")" + greekLine(n)
                     + R"(","source":"viber","name":"Κάβα","from":"+3069"})";
          })
          + "]}"},
         [&clock](const testsupport::HttpPeer &peer) {
             return std::make_unique<MessagesSource>(peer.url(QStringLiteral("/relay")).toString(), QStringLiteral("k"),
                                                     clock, 30s);
         }},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        testsupport::HttpPeer peer;
        for (const QByteArray &answer : entry.answers)
            peer.enqueue(PeerAnswer::reply(200, answer));
        ASSERT_GT(entry.answers.last().size(), 25 * 1024 * 1024);
        testsupport::StallWatch stalls;
        const QList<MailHeader> headers = runTask(listed(entry.source(peer)));
        EXPECT_LT(stalls.longestMs(), 2000 * testsupport::sanitizerSlowdown);
        ASSERT_EQ(headers.size(), manyMessages);
        EXPECT_EQ(headers.last().id, QStringLiteral("m%1").arg(manyMessages - 1));
        EXPECT_EQ(headers.last().subject.left(16), QStringLiteral("Παραγγελία %1").arg(manyMessages - 1).left(16));
    }
}

}  // namespace
