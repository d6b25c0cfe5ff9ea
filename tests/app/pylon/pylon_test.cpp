// The direct link to Pylon against a scripted peer: what each request carries,
// how replies are read, and every way a reply can fail.
#include "app/pylon/pylon.h"
#include "app/pylon/pylon_reply_p.h"
#include "platform/errors.h"

#include "tests/app/pylon/pylon_peer.h"
#include "tests/support/peak_memory.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using namespace app;
using namespace pylontest;
using namespace std::chrono_literals;
using testsupport::runTask;

namespace {

engine::Row row(const QString &code, std::optional<double> pieces, const QString &name = QStringLiteral("ΟΥΖΟ"),
                std::optional<double> boxes = std::nullopt)
{
    engine::Row line;
    line.code = code;
    line.name = name;
    line.src = QStringLiteral("src ") + name;
    line.pieces = pieces;
    line.boxes = boxes;
    return line;
}

class PylonTest : public testing::Test {
protected:
    TextMap settings(const QString &address = {}) const
    {
        return {{QStringLiteral("pylon_url"), address.isEmpty() ? m_peer.url().toString() : address},
                {QStringLiteral("pylon_apicode"), QStringLiteral("API1")},
                {QStringLiteral("pylon_user"), QStringLiteral("office")},
                {QStringLiteral("pylon_db"), QStringLiteral("DB")}};
    }

    void loggedIn() { m_peer.enqueue(json({{"error", false}, {"cookie", "C-1"}})); }

    // A page of numbered rows from the first number.
    static Json page(int from, int count)
    {
        Json rows = Json::array();
        for (int n = from; n < from + count; ++n)
            rows.push_back({{"HECODE", "I" + std::to_string(n)}});
        return {{"error", false}, {"data", rows}};
    }

    testsupport::HttpPeer m_peer;
};

TEST_F(PylonTest, SendsAnOrderAfterOneLoginWithTheDocumentAsText)
{
    TextMap stored = settings(m_peer.url().toString() + QStringLiteral("//"));
    stored.insert(QStringLiteral("pylon_payment"), QStringLiteral("ΜΕΤΡ"));
    stored.insert(QStringLiteral("pylon_comments"), QStringLiteral("Comments"));
    stored.insert(QStringLiteral("pylon_series"), QString());  // empty: the default
    // Deep in the reply, as some versions of the interface nest it.
    m_peer.enqueue(json({{"Result", {{"session", {{"Cookie", "C-42"}}}}}}));
    m_peer.enqueue(json({{"error", false}, {"message", " Καταχωρήθηκε 17 "}}));
    // 249 letters and a character outside the BMP: 250 characters, 251 units.
    const QString remarks = QString(249, u'α') + QString::fromUcs4(U"😀") + QStringLiteral("β");

    Pylon pylon(stored, QStringLiteral("pw"));
    const QString answer =
        runTask(pylon.sendOrder(QStringLiteral("099999999"), {row(QStringLiteral("A1"), 12)}, remarks));

    EXPECT_EQ(answer, QStringLiteral("Καταχωρήθηκε 17"));
    ASSERT_EQ(m_peer.requests().size(), 2);
    const auto &login = m_peer.requests()[0];
    EXPECT_EQ(login.path, QStringLiteral("/exesjson/elogin"));
    EXPECT_EQ(login.header("Content-Type"), QByteArrayLiteral("application/json; charset=utf-8"));
    EXPECT_EQ(bodyOf(login), Json::parse(R"({"username":"office","password":"pw","apicode":"API1",
        "applicationname":"Hercules.MyPylonCommercial","databasealias":"DB"})"));
    EXPECT_EQ(bodyOf(login).begin().key(), "username");
    const auto &post = m_peer.requests()[1];
    EXPECT_EQ(post.path, QStringLiteral("/exesjson/postdata"));
    const Json body = bodyOf(post);
    EXPECT_EQ(body["cookie"], "C-42");
    EXPECT_EQ(body["entitycode"], "SalesOrders");
    ASSERT_TRUE(body["data"].is_string());
    const Json document = Json::parse(body["data"].get<std::string>());
    const std::string expectedRemarks = (QString(249, u'α') + QString::fromUcs4(U"😀")).toStdString();
    const Json expected = {
        {"CstmTIN", "099999999"}, {"SeriesCode", "ΠΑΡ"},
        {"CsbrName", "Έδρα"},     {"Lines", {{{"CenlItemCode", "A1"}, {"CenlAMeasurementQty", 12.0}}}},
        {"PmmtCode", "ΜΕΤΡ"},     {"Comments", expectedRemarks}};
    EXPECT_EQ(document.dump(), expected.dump());
}

TEST_F(PylonTest, RefusesRowsWithoutCodeOrQuantityBeforeAnyRequest)
{
    struct Case {
        const char *qty;
        engine::Row bad;
    };
    const QList<Case> cases = {
        {"pieces", row(QStringLiteral("A2"), 0, QStringLiteral("ΜΠΥΡΑ"))},
        {"pieces", row(QString(), 3, QStringLiteral("ΜΠΥΡΑ"))},
        {"pieces", row(QStringLiteral("A2"), std::nullopt, QStringLiteral("ΜΠΥΡΑ"))},
        {"boxes", row(QStringLiteral("A2"), 24, QStringLiteral("ΜΠΥΡΑ"), std::nullopt)},
        {"pieces", row(QStringLiteral("A2"), -1, QString())},
    };
    for (const Case &c : cases) {
        TextMap stored = settings();
        stored.insert(QStringLiteral("pylon_qty"), QString::fromLatin1(c.qty));
        Pylon pylon(stored, {});
        const QString named = c.bad.name.isEmpty() ? c.bad.src : c.bad.name;
        EXPECT_EQ(failureOf(pylon.sendOrder(QString(), {row(QStringLiteral("A1"), 6, QStringLiteral("ΟΥΖΟ"), 1), c.bad},
                                            QString())),
                  QStringLiteral("Η γραμμή «%1» δεν έχει κωδικό ή ποσότητα.").arg(named));
    }
    EXPECT_TRUE(m_peer.requests().isEmpty());
}

TEST_F(PylonTest, ReadsTheErrorMemberAsPylonMeansIt)
{
    struct Case {
        Json reply;
        QString failure;
    };
    const QList<Case> cases = {
        {{{"error", false}, {"msg", "ok"}}, {}},
        {{{"error", "0"}}, {}},
        {{{"error", "None"}}, {}},
        {{{"error", 0}}, {}},
        {{{"error", true}, {"errormessage", "Λάθος σειρά"}},
         QStringLiteral("Το Pylon δεν δέχτηκε την παραγγελία: Λάθος σειρά")},
        {{{"error", "E17"}}, QStringLiteral("Το Pylon δεν δέχτηκε την παραγγελία: E17")},
        // No message member: the reply itself, at most 500 characters.
        {{{"error", 1}, {"x", std::string(600, 'x')}},
         QStringLiteral("Το Pylon δεν δέχτηκε την παραγγελία: ")
             + QString::fromUtf8(R"({"error":1,"x":")" + QByteArray(600, 'x')).left(500)},
    };
    for (const Case &c : cases) {
        m_peer.enqueue(json({{"cookie", "C"}}));
        m_peer.enqueue(json(c.reply));
        Pylon pylon(settings(), {});
        EXPECT_EQ(failureOf(pylon.sendOrder(QString(), {row(QStringLiteral("A1"), 1)}, QString())), c.failure)
            << c.reply.dump();
    }
}

TEST_F(PylonTest, LoginNeedsItsSettingsAndACookie)
{
    TextMap incomplete = settings();
    incomplete.remove(QStringLiteral("pylon_db"));
    EXPECT_EQ(failureOf(Pylon(incomplete, {}).login()),
              QStringLiteral("Συμπληρώστε στις Ρυθμίσεις → Pylon: κωδικό σεναρίου API, βάση και χρήστη."));
    EXPECT_TRUE(m_peer.requests().isEmpty());

    // An empty or zero cookie is none; a password echoed back is masked.
    m_peer.enqueue(json({{"cookie", ""}, {"inner", {{"cookie", 0}}}, {"message", "Λάθος κωδικός για s3cret!"}}));
    EXPECT_EQ(failureOf(Pylon(settings(), QStringLiteral("s3cret!")).login()),
              QStringLiteral("Η σύνδεση στο Pylon δεν έγινε: Λάθος κωδικός για ••••"));
}

TEST_F(PylonTest, TellsEachFailedExchangeApart)
{
    struct Case {
        const char *what;
        PeerAnswer answer;
        QString failure;
    };
    const QByteArray page = QByteArray("<html>") + QByteArray(400, 'e');
    const QString unreadable = QStringLiteral("Η απάντηση του Pylon δεν διαβάζεται.");
    const QList<Case> cases = {
        {"html error page", PeerAnswer::reply(500, page),
         QStringLiteral("Το Pylon απάντησε με σφάλμα 500: ") + QString::fromLatin1(page.left(300))},
        {"malformed JSON error page", PeerAnswer::reply(502, "{\"cookie\": \"\xff\""),
         QStringLiteral("Το Pylon απάντησε με σφάλμα 502: {\"cookie\": \"\uFFFD\"")},
        // A success that cannot be read is not echoed back.
        {"malformed JSON", PeerAnswer::reply(200, "{\"cookie\": \"C\""), unreadable},
        {"invalid UTF-8", PeerAnswer::reply(200, "{\"cookie\": \"\xff\"}"), unreadable},
        {"nested too deep", PeerAnswer::reply(200, QByteArray(2000, '[') + QByteArray(2000, ']')), unreadable},
        {"cut short", PeerAnswer().head(200, {{"Content-Length", "100"}}).send("{\"cookie\":").wait(20ms).drop(),
         QStringLiteral("Η απάντηση του Pylon διακόπηκε πριν ολοκληρωθεί.")},
        {"JSON error status", json({{"message", "Session expired"}}, 401), QStringLiteral("Pylon: Session expired")},
        {"stall", PeerAnswer().stall(), QStringLiteral("Το Pylon άργησε πολύ να απαντήσει.")},
        {"oversize", PeerAnswer::reply(200, QByteArray(5000, ' ') + "{}"),
         QStringLiteral("Η απάντηση του Pylon ήταν υπερβολικά μεγάλη και δεν διαβάστηκε.")},
    };
    for (const Case &c : cases) {
        m_peer.enqueue(c.answer);
        Pylon pylon(settings(), {}, {.request = 1500ms, .replyBytes = 4096});
        EXPECT_EQ(failureOf(pylon.login()), c.failure) << c.what;
    }
}

TEST_F(PylonTest, NamesTheAddressWithoutItsPasswordWhenNothingAnswers)
{
    m_peer.enqueue(PeerAnswer().drop());
    for (const QString &address : {QStringLiteral("http://office:s3cret@127.0.0.1:%1/").arg(m_peer.port()),
                                   QStringLiteral("office:s3cret@127.0.0.1:%1").arg(m_peer.port())}) {
        const QString failure = failureOf(Pylon(settings(address), {}).login());
        EXPECT_TRUE(failure.startsWith(QStringLiteral("Δεν απαντά το Pylon στο "))) << failure.toStdString();
        EXPECT_FALSE(failure.contains(QStringLiteral("s3cret"))) << failure.toStdString();
        EXPECT_TRUE(failure.contains(QStringLiteral("127.0.0.1"))) << failure.toStdString();
    }
}

TEST_F(PylonTest, AnOrderWhoseReplyIsLostMayAlreadyBeInPylon)
{
    const QString mayBeIn = QStringLiteral("Η απάντηση του Pylon χάθηκε αφού στάλθηκε η παραγγελία: ίσως έχει ήδη "
                                           "καταχωρηθεί. Ελέγξτε στο Pylon πριν τη στείλετε ξανά.");
    for (PeerAnswer lost : {PeerAnswer().stall(), PeerAnswer().drop()}) {
        loggedIn();
        m_peer.enqueue(lost);
        Pylon pylon(settings(), {}, {.request = 1500ms});
        EXPECT_EQ(failureOf(pylon.sendOrder(QString(), {row(QStringLiteral("A1"), 1)}, QString())), mayBeIn);
    }
    // An expired session is Pylon's answer, not a lost one, and is not retried.
    loggedIn();
    m_peer.enqueue(json({{"error", "Session expired"}}));
    Pylon pylon(settings(), {});
    EXPECT_EQ(failureOf(pylon.sendOrder(QString(), {row(QStringLiteral("A1"), 1)}, QString())),
              QStringLiteral("Το Pylon δεν δέχτηκε την παραγγελία: Session expired"));
    EXPECT_EQ(m_peer.requests().size(), 6);
}

TEST_F(PylonTest, ReadsAScriptPageByPageUntilAShortOrRepeatedPage)
{
    loggedIn();
    m_peer.enqueue(json(page(1, 1000)));
    m_peer.enqueue(json(page(1001, 1000)));
    // The rows may come as JSON text.
    m_peer.enqueue(json({{"error", "0"}, {"result", platform::encodeJson(page(2001, 3)["data"]).toStdString()}}));
    Pylon pylon(settings(), {});
    const QList<Json> rows = runTask(pylon.getAll(QStringLiteral("Items")));
    ASSERT_EQ(rows.size(), 2003);
    EXPECT_EQ(rows.last()["HECODE"], "I2003");
    ASSERT_EQ(m_peer.requests().size(), 4);
    const Json third = bodyOf(m_peer.requests()[3]);
    EXPECT_EQ(third, Json::parse(R"({"cookie":"C-1","apicode":"API1","entitycode":"Items","packagenumber":3,
        "packagesize":1000})"));

    // A script that ignores the page number.
    loggedIn();
    m_peer.enqueue(json(page(1, 1000)));
    m_peer.enqueue(json(page(1, 1000)));
    Pylon repeating(settings(), {});
    EXPECT_EQ(runTask(repeating.getAll(QStringLiteral("Items"))).size(), 1000);
    EXPECT_EQ(m_peer.requests().size(), 7);
}

TEST_F(PylonTest, AScriptWithoutRowsOrWithAnErrorFails)
{
    loggedIn();
    m_peer.enqueue(json({{"error", false}, {"message", "Δεν βρέθηκε το σενάριο"}}));
    EXPECT_EQ(failureOf(Pylon(settings(), {}).getAll(QStringLiteral("Items"))),
              QStringLiteral("Το Script «Items» δεν έστειλε γραμμές: Δεν βρέθηκε το σενάριο"));
    loggedIn();
    m_peer.enqueue(json({{"error", "Λάθος apicode"}}));
    EXPECT_EQ(failureOf(Pylon(settings(), {}).getAll(QStringLiteral("Items"))),
              QStringLiteral("Το Pylon δεν έστειλε τα δεδομένα του Script «Items»: Λάθος apicode"));
}

TEST_F(PylonTest, AnImportStopsAtItsOverallLimit)
{
    loggedIn();
    for (int n = 0; n < 20; ++n) {
        const QByteArray body = platform::encodeJson(page(n * 1000 + 1, 1000));
        m_peer.enqueue(PeerAnswer().wait(150ms).send("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: "
                                                     + QByteArray::number(body.size()) + "\r\n\r\n" + body));
    }
    Pylon pylon(settings(), {}, {.request = 5s, .whole = 600ms});
    EXPECT_EQ(failureOf(pylon.getAll(QStringLiteral("Items"))),
              QStringLiteral("Η επικοινωνία με το Pylon κράτησε πάνω από 1 λεπτά και σταμάτησε."));
    EXPECT_LT(m_peer.requests().size(), 8);
}

// A Pylon gone wrong answers without end or with more than any page holds:
// the exchange fails in bounded memory; a real page, rows as JSON text and
// all, is read without holding the screen.
TEST_F(PylonTest, RepliesPastTheirBoundsFailAndLargePagesAreReadOffTheScreensThread)
{
    const QString tooLarge = QStringLiteral("Η απάντηση του Pylon ήταν υπερβολικά μεγάλη και δεν διαβάστηκε.");
    const QList<std::pair<const char *, PeerAnswer>> hostile = {
        {"without end", PeerAnswer()
                            .head(200, {{"Transfer-Encoding", "chunked"}})
                            .repeat(PeerAnswer::framedChunk(QByteArray(64 * 1024, ' ')))},
        {"of too many values", PeerAnswer::reply(200, "{\"a\":[" + QByteArray("0,").repeated(600'000) + "0]}")},
    };
    for (const auto &[what, answer] : hostile) {
        m_peer.enqueue(answer);
        testsupport::resetPeakMemory();
        EXPECT_EQ(failureOf(Pylon(settings(), {}).login()), tooLarge) << what;
        EXPECT_LT(testsupport::peakMemoryBytes(), testsupport::mostPeakMemory) << what;
    }

    // A short page, the last one.
    Json rows = Json::array();
    for (int n = 0; n < 999; ++n) {
        Json item = {{"HECODE", "I" + std::to_string(n)}};
        for (int column = 0; column < 40; ++column)
            item["COLUMN" + std::to_string(column)] = "τιμή " + std::to_string(column * n);
        rows.push_back(std::move(item));
    }
    loggedIn();
    m_peer.enqueue(json({{"error", false}, {"result", platform::encodeJson(rows).toStdString()}}));
    testsupport::StallWatch stalls;
    const QList<Json> read = runTask(Pylon(settings(), {}).getAll(QStringLiteral("Items")));
    EXPECT_LT(stalls.longestMs(), 500 * testsupport::sanitizerSlowdown);
    ASSERT_EQ(read.size(), 999);
    EXPECT_EQ(read.last()["COLUMN39"], "τιμή 38922");
}

TEST(PylonSettings, ReadinessLooksAtTheStoredMap)
{
    const auto map = [](std::initializer_list<std::pair<const char *, const char *>> entries) {
        TextMap stored;
        for (const auto &[key, value] : entries)
            stored.insert(QString::fromUtf8(key), QString::fromUtf8(value));
        return stored;
    };
    EXPECT_TRUE(Pylon::ready(map({{"pylon_mode", "bridge"}})));
    EXPECT_FALSE(Pylon::ready(map({{"pylon_mode", "bridge"}, {"pylon_series", ""}})));
    EXPECT_FALSE(Pylon::ready(map({{"pylon_apicode", "A"}, {"pylon_user", "u"}})));
    EXPECT_FALSE(Pylon::ready(map({{"pylon_url", ""}, {"pylon_apicode", "A"}, {"pylon_user", "u"}})));
    EXPECT_TRUE(Pylon::ready(map({{"pylon_url", "http://erp:7024"}, {"pylon_apicode", "A"}, {"pylon_user", "u"}})));
    EXPECT_TRUE(Pylon::isBridge(map({{"pylon_mode", "bridge"}})));
    EXPECT_FALSE(Pylon::isBridge(map({{"pylon_mode", "api"}})));

    const TextMap effective = effectivePylon(map({{"pylon_customers", ""}, {"pylon_items", "Είδη"}, {"other", "x"}}));
    EXPECT_EQ(effective.value(QStringLiteral("pylon_customers")), QStringLiteral("Customers"));
    EXPECT_EQ(effective.value(QStringLiteral("pylon_items")), QStringLiteral("Είδη"));
    EXPECT_FALSE(effective.contains(QStringLiteral("other")));
    EXPECT_EQ(effective.size(), 14);
}

TEST(PylonReplies, SearchesStopAtTheirDepth)
{
    // A cookie and rows past the depth limit are not found; the search ends.
    Json deep = {{"cookie", "C"}};
    Json deepRows = Json::array({Json::object()});
    for (int n = 0; n < 1000; ++n) {
        Json list = Json::array();
        list.push_back(std::move(deep));
        deep = std::move(list);
        Json mixed = Json::array();
        mixed.push_back(std::move(deepRows));
        mixed.push_back(1);
        deepRows = std::move(mixed);
    }
    EXPECT_FALSE(pylonFind(deep, u"cookie"));
    EXPECT_FALSE(pylonRows(deepRows));
    Json shallow = {{"cookie", "C"}};
    for (int n = 0; n < 10; ++n)
        shallow = Json::array({platform::encodeJson(shallow).toStdString()});
    EXPECT_EQ(pylonFind(shallow, u"COOKIE"), Json("C"));
}

}  // namespace
