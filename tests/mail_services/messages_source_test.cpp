/*
 * Runs MessagesSource against a local HTTP peer and checks both sides: the requests it sends and
 * the headers, texts and Greek failures it gives back. The peer plays its queued answers in order,
 * so a test queues them before it runs the task that will ask for them. A fixed clock makes the
 * requested period and the expected dates exact. Reading depends on an earlier list by the same
 * source, which keeps the texts it listed. The last test puts the source inside a MultiSource
 * beside scripted ones.
 */
#include "mail/messages_source.h"
#include "mail/multi_source.h"

#include "tests/mail_services/checks.h"
#include "tests/mail_services/source_test_time.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/http_peer.h"
#include "tests/support/scripted_source.h"

#include <gtest/gtest.h>

using namespace mail;
using testsupport::PeerAnswer;
using namespace std::chrono_literals;
using testsupport::runTask;

using testsupport::athens;
using testsupport::testNow;

namespace {

class MessagesSourceTest : public testing::Test {
protected:
    // The default address ends in two slashes, which must not reach the request path: /relay// is
    // asked as /relay/poll. The key holds +, & and =, which have a meaning of their own in a
    // query, so a missing escape would change the key or split it.
    MessagesSource source(QString base = {})
    {
        return MessagesSource(base.isEmpty() ? peer.url(QStringLiteral("/relay//")).toString() : base,
                              QStringLiteral("k+y&=1"), clock, 1s);
    }
    void poll(const QByteArray &messages) { peer.enqueue(PeerAnswer::reply(200, "{\"messages\":" + messages + "}")); }

    testsupport::HttpPeer peer;
    testsupport::FixedClock clock{testNow, athens};
};

TEST_F(MessagesSourceTest, PollsWithTheKeyFirstAndListsNewestFirst)
{
    const qint64 ms = testNow.toMSecsSinceEpoch();
    const QString hundred = QString(99, u'α') + QStringLiteral("β");
    // The 80th unit is the first half of a pair, which stays whole by cutting before it.
    const QString pairAtCut = QString(79, u'x') + QStringLiteral("😀 end");
    // The entries stand for one rule each. Entry 7 has a numeric id and blank text, so its file
    // name becomes the subject; b has neither text nor file and gets the fixed photo label; c has
    // an unknown source, which leaves nothing before the colon, and its first line with content is
    // the subject. In e the date is text and in f a number too large for a date, so both are left
    // out and counted.
    poll(QStringLiteral(R"([
        {"id": 7, "date": %1, "text": "\n  \n", "file": "photo.jpg", "source": "viber", "name": "Κάβα", "media": true},
        {"id": "b", "date": %2, "text": " ", "source": "whatsapp", "from": "+3069"},
        {"id": "c", "date": %3, "text": "\n %5 \nmore", "source": "sms", "from": "x"},
        {"id": "d", "date": %4, "text": "%6"},
        {"id": "e", "date": "yesterday", "text": "lost"},
        {"id": "f", "date": 1e300, "text": "far"}
    ])")
             .arg(ms - 60000)
             .arg(ms - 1000)
             .arg(ms - 120000)
             .arg(ms - 180000)
             .arg(hundred, pairAtCut)
             .toUtf8());
    MessagesSource relay = source();
    const QList<MailHeader> headers = runTask(relay.list(1));

    ASSERT_EQ(peer.requests().size(), 1);
    const testsupport::RecordedRequest &sent = peer.requests().first();
    EXPECT_EQ(sent.path, QStringLiteral("/relay/poll"));
    const auto query = sent.query.queryItems(QUrl::FullyDecoded);
    ASSERT_EQ(query.size(), 2);
    EXPECT_EQ(query.at(0), std::pair(QStringLiteral("key"), QStringLiteral("k+y&=1")));
    // list(1) reaches back one day from the clock: 86,400,000 ms.
    EXPECT_EQ(query.at(1), std::pair(QStringLiteral("since"), QString::number(ms - 86'400'000)));

    ASSERT_EQ(headers.size(), 4);
    EXPECT_EQ(headers.at(0).id, QStringLiteral("b"));
    EXPECT_EQ(headers.at(0).fromName, QStringLiteral("WhatsApp: +3069"));
    EXPECT_EQ(headers.at(0).subject, QStringLiteral("(φωτογραφία)"));
    // Sent one second before the clock's 14:00:30, so at 14:00:29; the header keeps the minute and
    // drops the seconds.
    EXPECT_EQ(headers.at(0).date, QDateTime(QDate(2026, 3, 10), QTime(14, 0), athens));
    EXPECT_EQ(headers.at(1).id, QStringLiteral("7"));
    EXPECT_EQ(headers.at(1).fromName, QStringLiteral("Viber: Κάβα"));
    EXPECT_EQ(headers.at(1).subject, QStringLiteral("photo.jpg"));
    EXPECT_TRUE(headers.at(1).hasAttachments);
    EXPECT_EQ(headers.at(2).fromName, QStringLiteral(": x"));
    EXPECT_EQ(headers.at(2).subject, hundred.left(80));
    EXPECT_FALSE(headers.at(2).hasAttachments);
    EXPECT_EQ(headers.at(3).subject, QString(79, u'x'));
    EXPECT_EQ(base::greek(relay.errors()),
              QStringList{QStringLiteral("2 μηνύματα χωρίς έγκυρη ημερομηνία δεν εμφανίζονται.")});
}

TEST_F(MessagesSourceTest, FailuresAreGreekAndNeverShowTheKey)
{
    // The messages are compared whole, so added text would fail a case. The 502 answer carries the
    // key in its body, and the expected message shows the status alone. The last case sends
    // 600,001 numbers, which is valid JSON and must be reported as too large, not as unreadable.
    const struct {
        const char *name;
        QList<PeerAnswer> answers;
        QString message;
    } cases[] = {
        {"wrong key",
         {PeerAnswer::reply(403)},
         QStringLiteral("Λάθος κλειδί για την υπηρεσία Viber/WhatsApp (Ρυθμίσεις).")},
        {"server error", {PeerAnswer::reply(502, "k+y&=1")}, QStringLiteral("Viber/WhatsApp: σφάλμα 502")},
        // Qt sends a GET once more on a connection that closed.
        {"dropped",
         {PeerAnswer().drop(), PeerAnswer().drop()},
         QStringLiteral("Η υπηρεσία Viber/WhatsApp δεν απαντά (internet;).")},
        {"stalled", {PeerAnswer().stall()}, QStringLiteral("Η υπηρεσία Viber/WhatsApp δεν απαντά (internet;).")},
        {"not JSON",
         {PeerAnswer::reply(200, "<html>")},
         QStringLiteral("Η υπηρεσία Viber/WhatsApp έδωσε απάντηση που δεν διαβάζεται.")},
        {"messages not a list",
         {PeerAnswer::reply(200, "{\"messages\":{}}")},
         QStringLiteral("Η υπηρεσία Viber/WhatsApp έδωσε απάντηση που δεν διαβάζεται.")},
        {"too many values",
         {PeerAnswer::reply(200, "{\"messages\":[" + QByteArray("0,").repeated(600'000) + "0]}")},
         QStringLiteral("Η απάντηση της υπηρεσίας Viber/WhatsApp ήταν υπερβολικά μεγάλη και δεν διαβάστηκε.")},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        // The peer is shared by the cases, so each must use up just the answers it queues; one
        // left over would be played to the next case.
        for (const PeerAnswer &answer : entry.answers)
            peer.enqueue(answer);
        MessagesSource relay = source();
        EXPECT_EQ(failureOf(relay.list(3)), entry.message);
    }
    // A connection that cannot be made must read the same as a dropped or a stalled one.
    MessagesSource unreachable = source(QStringLiteral("http://127.0.0.1:1/relay"));
    EXPECT_EQ(failureOf(unreachable.list(3)), QStringLiteral("Η υπηρεσία Viber/WhatsApp δεν απαντά (internet;)."));
}

TEST_F(MessagesSourceTest, ReadsTheTextAndTheMediaOfAListedMessage)
{
    // The first id holds / and ?, which would end a path segment or begin the query if sent raw.
    // One arg fills both places of %1, so the two messages share a date.
    poll(QStringLiteral(R"([{"id": "a/b?c", "date": %1, "text": "2 κιβ σόδα\n1 τονικ", "from": "+30", "name": "Bar",
                            "source": "viber", "media": true, "file": "order.docx"},
                           {"id": "plain", "date": %1, "text": "3 λεμόνια"}])")
             .arg(testNow.toMSecsSinceEpoch())
             .toUtf8());
    peer.enqueue(PeerAnswer::reply(200, "PK"));
    MessagesSource relay = source();
    // The list must come first: read takes the text from what was listed and asks the relay for
    // the media alone.
    runTask(relay.list(3));

    const MailRead read = runTask(relay.read(QStringLiteral("a/b?c")));
    ASSERT_EQ(peer.requests().size(), 2);
    EXPECT_TRUE(peer.requests().at(1).target.startsWith("/relay/media/a%2Fb%3Fc?key=k%2By%26%3D1"));
    EXPECT_EQ(peer.requests().at(1).query.queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded),
              QStringLiteral("k+y&=1"));
    expectRead(read, {QStringLiteral("+30"),
                      QStringLiteral("Bar"),
                      QStringLiteral("Viber: Bar"),
                      QStringLiteral("2 κιβ σόδα\n1 τονικ"),
                      {QStringLiteral("2 κιβ σόδα"), QStringLiteral("1 τονικ")},
                      {QStringLiteral("order.docx: τύπος αρχείου που δεν διαβάζεται")}});

    // This message has no media flag, so its text comes from the list and the request count stays
    // at 2.
    EXPECT_EQ(runTask(relay.read(QStringLiteral("plain"))).lines, QStringList{QStringLiteral("3 λεμόνια")});
    EXPECT_EQ(peer.requests().size(), 2);
    EXPECT_EQ(failureOf(relay.read(QStringLiteral("gone"))),
              QStringLiteral("Το μήνυμα δεν είναι πια διαθέσιμο. Ανανέωσε τη λίστα."));
}

}  // namespace

// Beside a mail account that answers, the relay's note of what it left out
// reaches the combined source's errors, which the inbox warning shows; so does
// the failure of a source that did not answer.
TEST_F(MessagesSourceTest, TheRelaysNoteOfUndatedMessagesReachesTheCombinedSourcesErrors)
{
    testsupport::SourceScript imapScript;
    // The nullopt in the second place means an answer without a failure; the second script has its
    // failure text there and lists nothing.
    imapScript.answers = {{{testsupport::entry(QStringLiteral("1"))}, std::nullopt, {}}};
    testsupport::SourceScript secondScript;
    secondScript.answers = {{{}, QStringLiteral("Ο διακομιστής δεν απαντά."), {}}};
    std::vector<MultiSource::Extra> extras;
    // The prefix goes before the ids of that source, which keeps equal ids of different sources
    // apart; the main source's ids stay bare.
    extras.emplace_back(QStringLiteral("2:"), std::make_unique<testsupport::ScriptedSource>(
                                                  QStringLiteral("second@kava.test · INBOX"), secondScript));
    extras.emplace_back(QStringLiteral("m:"),
                        std::make_unique<MessagesSource>(peer.url(QStringLiteral("/relay")).toString(),
                                                         QStringLiteral("k"), clock, 1s));
    MultiSource combined(
        std::make_unique<testsupport::ScriptedSource>(QStringLiteral("clerk@kava.test · INBOX"), imapScript),
        std::move(extras));
    poll(QStringLiteral(R"([{"id": "a", "date": %1, "text": "2 κιβ"}, {"id": "b", "text": "no date"}])")
             .arg(testNow.toMSecsSinceEpoch())
             .toUtf8());

    EXPECT_EQ(testsupport::idsOf(runTask(combined.list(1))), (QStringList{QStringLiteral("m:a"), QStringLiteral("1")}));
    // An error is led by the label of its source, and a single undated message takes the singular
    // form.
    EXPECT_EQ(base::greek(combined.errors()),
              (QStringList{QStringLiteral("second@kava.test · INBOX: Ο διακομιστής δεν απαντά."),
                           QStringLiteral("Viber / WhatsApp: 1 μήνυμα χωρίς έγκυρη ημερομηνία δεν εμφανίζεται.")}));
}
