// Orders through the maker's relay: the order key against Python's hashlib,
// the relay order, and the two requests against a scripted peer.
#include "app/pylon/pylon_relay_p.h"

#include "tests/app/pylon/pylon_peer.h"
#include "tests/support/python_oracle.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using namespace app;
using namespace pylontest;
using namespace std::chrono_literals;
using testsupport::runTask;

namespace {

// Boxes are derived from pieces at a fixed twelve to the box, so 24 pieces give 2 boxes and 10
// give 0.8333. Without pieces the boxes stay empty too, instead of becoming zero.
engine::Row relayRow(const QString &code, std::optional<double> pieces, const QString &name = QStringLiteral("ΟΥΖΟ"))
{
    engine::Row line;
    line.code = code;
    line.name = name;
    line.pieces = pieces;
    line.boxes = pieces ? std::optional<double>(*pieces / 12) : std::nullopt;
    return line;
}

// A fixed day, so that the date expected in the order does not depend on when the test runs.
const QDate today(2026, 3, 7);

TEST(PylonOrderKey, IsTheDigestPythonComputes)
{
    // The second case has Greek letters in all three fields, so the digest matches only if the
    // text is hashed as UTF-8. The third repeats the first with an empty last field.
    const QList<QStringList> cases = {
        {QStringLiteral("dev-1"), QStringLiteral("imap:42"), QStringLiteral("17")},
        {QStringLiteral("ΣΥΣΚΕΥΗ-α"), QStringLiteral("scan:Παραγγελία 1.jpg"), QStringLiteral("Α/45")},
        {QStringLiteral("dev-1"), QStringLiteral("imap:42"), QString()},
    };
    QStringList input;
    QStringList keys;
    for (const QStringList &c : cases) {
        // One line per case, its fields split by tabs, so no field may hold a tab or a line break.
        // Python joins all three with bars, while the program gets the last two already joined.
        // Both must hash "dev-1|imap:42|17" for the first case.
        input.append(c.join(u'\t'));
        keys.append(pylonOrderKey(c[0], c[1] + u'|' + c[2]));
    }
    // The key is "BV-" and the first 20 hex digits of the SHA-256 digest. Lines are split but not
    // stripped, because the third case ends in a tab: it must still yield an empty last field,
    // hashed as "dev-1|imap:42|".
    const QStringList expected = testsupport::runPython(QStringLiteral(R"(
import hashlib, sys
for line in sys.stdin.read().split('\n'):
    if line:
        print('BV-' + hashlib.sha256('|'.join(line.split('\t')).encode('utf-8')).hexdigest()[:20])
)"),
                                                        input);
    EXPECT_EQ(keys, expected);
    // These two differ in the last field alone, so an order without it must not share a key with
    // one that has it.
    EXPECT_NE(keys[0], keys[2]);
}

TEST(PylonBridgeOrder, HoldsTheSettingsAndTheLines)
{
    // The branch is stored but empty and the series is not stored at all; the order below must
    // carry a default for both. With "boxes" as the quantity setting, the lines take 24 / 12 = 2
    // and 10 / 12 = 0.8333, rounded to 0.83.
    const TextMap stored = {{QStringLiteral("pylon_payment"), QStringLiteral("ΜΕΤ")},
                            {QStringLiteral("pylon_qty"), QStringLiteral("boxes")},
                            {QStringLiteral("pylon_branch"), QString()}};
    // Exactly 250 letters of two UTF-8 bytes each. They must come through whole, so the limit
    // counts letters, not bytes.
    const QString remarks = QString(250, u'ρ');
    const Json order =
        pylonBridgeOrder(stored, QStringLiteral("BV-1"), QStringLiteral("Π001"),
                         {relayRow(QStringLiteral("A1"), 24), relayRow(QStringLiteral("A2"), 10)}, remarks, today);
    const Json expected = {
        {"key", "BV-1"},
        {"series", "ΠΑΡ"},
        {"date", "2026-03-07"},
        {"customer", "Π001"},
        {"branch", "Έδρα"},
        {"payment", "ΜΕΤ"},
        {"remarks", remarks.toStdString()},
        {"lines", {{{"code", "A1"}, {"name", "ΟΥΖΟ"}, {"qty", 2}}, {{"code", "A2"}, {"name", "ΟΥΖΟ"}, {"qty", 0.83}}}}};
    // Compared as text, since 2 and 2.0 are equal as JSON numbers but are written differently.
    EXPECT_EQ(order.dump(), expected.dump());
    // One letter over the limit, and a different one: the result equals the first 250 only if the
    // end is what gets cut.
    const Json cut = pylonBridgeOrder({}, QStringLiteral("BV-1"), QStringLiteral("Π001"),
                                      {relayRow(QStringLiteral("A1"), 24)}, remarks + u'ς', today);
    EXPECT_EQ(text(cut["remarks"]), remarks);
    // Empty remarks leave the key out of the order rather than sending an empty text.
    EXPECT_FALSE(pylonBridgeOrder({}, QStringLiteral("BV-1"), QStringLiteral("Π001"),
                                  {relayRow(QStringLiteral("A1"), 1)}, QString(), today)
                     .contains("remarks"));
}

TEST(PylonBridgeOrder, RefusesWhatPylonCannotTake)
{
    const QList<engine::Row> good = {relayRow(QStringLiteral("A1"), 6)};
    // Returns an empty text when nothing is thrown, so an order accepted by mistake fails the
    // comparison with the expected message.
    const auto failure = [](const QString &customer, const QList<engine::Row> &rows) {
        try {
            pylonBridgeOrder({}, QStringLiteral("BV-1"), customer, rows, QString(), today);
        } catch (const std::exception &error) {
            return shownMessage(error);
        }
        return QString();
    };
    EXPECT_EQ(failure(QString(), good), QStringLiteral("Διαλέξτε πελάτη: το Pylon τον βρίσκει από τον κωδικό του."));
    // Two rows are bad: one has zero pieces, which counts as no quantity, and the next has no
    // code. The message must name the first of them.
    EXPECT_EQ(failure(QStringLiteral("Π1"),
                      {relayRow(QStringLiteral("A1"), 6), relayRow(QStringLiteral("A2"), 0, QStringLiteral("ΠΡΩΤΗ")),
                       relayRow(QString(), 3, QStringLiteral("ΔΕΥΤΕΡΗ"))}),
              QStringLiteral("Η γραμμή «ΠΡΩΤΗ» δεν έχει κωδικό ή ποσότητα."));
    EXPECT_EQ(failure(QStringLiteral("Π1"), {}), QStringLiteral("Η παραγγελία δεν έχει είδη."));
}

// GoogleTest builds a new fixture for each test, so the peer's recorded requests start empty and
// their indexes count from the test's own first call.
class PylonRelayTest : public testing::Test {
protected:
    PylonRelay relay(std::chrono::milliseconds limit = 5s) const
    {
        return {m_peer.url(), QStringLiteral("tok-1"), limit};
    }

    // The answer is queued before the request goes out, because runTask returns only when the
    // exchange is over. A failure comes back as text behind a "✖" mark, so one table can hold both
    // accepted and refused orders. The short limit keeps the stalled answer from holding up the
    // test.
    QString sent(PeerAnswer answer)
    {
        m_peer.enqueue(std::move(answer));
        const Json order = {{"key", "BV-9"}};
        try {
            return runTask(sendPylonBridge(relay(1500ms), QStringLiteral("dev-1"), order));
        } catch (const std::exception &error) {
            return QStringLiteral("✖ ") + shownMessage(error);
        }
    }

    testsupport::HttpPeer m_peer;
};

TEST_F(PylonRelayTest, PostsTheOrderAndReadsEveryReply)
{
    EXPECT_EQ(sent(json({{"ok", true}, {"key", "BV-9"}, {"lines", 3}})),
              QStringLiteral("Στάλθηκε για το Pylon (BV-9, 3 γραμμές). Μπαίνει στο Pylon με την επόμενη εκτέλεση του "
                             "σεναρίου."));
    ASSERT_EQ(m_peer.requests().size(), 1);
    const auto &request = m_peer.requests()[0];
    EXPECT_EQ(request.path, QStringLiteral("/functions/v1/pylon/order"));
    EXPECT_EQ(request.header("Content-Type"), QByteArrayLiteral("application/json; charset=utf-8"));
    EXPECT_EQ(bodyOf(request).dump(), Json({{"token", "tok-1"}, {"d", "dev-1"}, {"order", {{"key", "BV-9"}}}}).dump());

    struct Case {
        PeerAnswer answer;
        QString shown;
    };
    // A duplicate counts as success and has no mark. An error code refuses the order even with
    // status 200. An unknown code is quoted in the message, and where there is none the status is,
    // as with 201. A body that is not a JSON object is reported by its status, even when that is
    // 200.
    const QList<Case> cases = {
        {json({{"ok", true}, {"key", "BV-9"}, {"lines", 3}, {"duplicate", true}}),
         QStringLiteral("Η παραγγελία είχε ήδη σταλεί (BV-9): δεν γράφτηκε δεύτερη φορά.")},
        {json({{"ok", false}, {"error", "series_required"}}),
         QStringLiteral("✖ Συμπληρώστε τη σειρά παραστατικού στις Ρυθμίσεις → Pylon.")},
        {json({{"error", "bridge_not_configured"}}, 403),
         QStringLiteral("✖ Η σύνδεση με τα σενάρια του Pylon δεν έχει ενεργοποιηθεί για την εταιρεία σας. "
                        "Επικοινωνήστε με την Kolvex.")},
        {json({{"error", "bridge_unavailable"}}, 503),
         QStringLiteral("✖ Η βάση για το Pylon δεν απαντά τώρα. Δοκιμάστε ξανά σε λίγο.")},
        {json({{"error", "customer_required"}}, 400), QStringLiteral("✖ Διαλέξτε πελάτη.")},
        {json({{"error", "invalid_qty"}}, 400), QStringLiteral("✖ Κάποια γραμμή δεν έχει κωδικό ή ποσότητα.")},
        {json({{"error", "mystery"}}, 500), QStringLiteral("✖ Η παραγγελία δεν έγινε δεκτή (mystery).")},
        {json({{"ok", true}}, 201), QStringLiteral("✖ Η παραγγελία δεν έγινε δεκτή (201).")},
        {PeerAnswer::reply(502, "<html>bad gateway</html>"), QStringLiteral("✖ Η Kolvex απάντησε με σφάλμα 502.")},
        {json(Json::array({1})), QStringLiteral("✖ Η Kolvex απάντησε με σφάλμα 200.")},
        {PeerAnswer().stall(), QStringLiteral("✖ Η Kolvex άργησε να απαντήσει. Δοκιμάστε ξανά σε λίγο.")},
        {PeerAnswer().drop(), QStringLiteral("✖ Χωρίς σύνδεση στο internet: η παραγγελία δεν στάλθηκε.")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sent(c.answer), c.shown);
}

TEST_F(PylonRelayTest, SetsTheRelayUp)
{
    m_peer.enqueue(json({{"ok", true}, {"managed", false}, {"host", "db.example"}, {"password", "pw"}}));
    const Json reply = runTask(pylonBridgeSetup(relay(), QStringLiteral("dev-1"), QString(), false));
    EXPECT_EQ(reply["host"], "db.example");
    m_peer.enqueue(json({{"ok", true}}));
    runTask(pylonBridgeSetup(relay(), QStringLiteral("dev-1"), QStringLiteral("203.0.113.9"), true));
    ASSERT_EQ(m_peer.requests().size(), 2);
    EXPECT_EQ(m_peer.requests()[0].path, QStringLiteral("/functions/v1/pylon/setup"));
    // With an empty address and no reset, both keys are absent from the body; the second request
    // shows them when given.
    EXPECT_EQ(bodyOf(m_peer.requests()[0]).dump(), Json({{"token", "tok-1"}, {"d", "dev-1"}}).dump());
    EXPECT_EQ(bodyOf(m_peer.requests()[1]).dump(),
              Json({{"token", "tok-1"}, {"d", "dev-1"}, {"ip", "203.0.113.9"}, {"reset", true}}).dump());

    struct Case {
        PeerAnswer answer;
        QString shown;
    };
    const QList<Case> cases = {
        {json({{"error", "invalid_ip"}}, 400), QStringLiteral("Η IP δεν είναι σωστή (π.χ. 203.0.113.25).")},
        {json({{"error", "private_ip"}}, 400),
         QStringLiteral("Αυτή είναι IP του τοπικού δικτύου. Χρειάζεται η δημόσια IP του server του Pylon (ανοίξτε "
                        "στον server του Pylon τη σελίδα https://ifconfig.me).")},
        {json({{"ok", false}, {"error", "x"}}),
         QStringLiteral("Η ενεργοποίηση δεν είναι διαθέσιμη τώρα. Δοκιμάστε ξανά σε λίγο.")},
        {PeerAnswer::reply(500, "oops"), QStringLiteral("Η Kolvex απάντησε με σφάλμα 500.")},
        {PeerAnswer().drop(), QStringLiteral("Χρειάζεται σύνδεση στο internet.")},
    };
    for (const Case &c : cases) {
        m_peer.enqueue(c.answer);
        // No address is passed here, as the refusals come from the scripted answers and not from
        // the input.
        EXPECT_EQ(failureOf(pylonBridgeSetup(relay(), QStringLiteral("dev-1"), std::nullopt, false)), c.shown);
    }
}

}  // namespace
