/*
 * Follows a customer hand-off from its claim to the reports about its order. A code is exchanged
 * at the peer for a customer, the reply becomes an entry file under scans, and the code goes to
 * the secret store. Later states of the order wait in the stored queue tradeloom_pending until
 * they are reported with that code. The peer gives its answers in the order they were queued, so
 * each test queues them in the order in which it expects the requests. Requests are counted from
 * m_start, which leaves out those made while the state started.
 */
#include "app/account/tradeloom_client.h"
#include "engine/analysis.h"

#include "tests/app/account_state_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/qt_printers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

using namespace app;
using testsupport::PeerAnswer;
using testsupport::runTask;
using Json = nlohmann::ordered_json;

namespace {

// 64 lowercase hexadecimal digits, the form a code must have; the malformed codes further down are
// made from this one by a single change each.
const QString code = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
const QString otherCode = QStringLiteral("fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210");
// The ids become part of file names and secret names, so their exact form matters: 36 characters,
// in lowercase.
const QString firstId = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
const QString secondId = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7");

// The phone is a number and not text, which the test of the written entry relies on: the value is
// kept in the file but gives no line among the notes.
QByteArray claimReply(const QString &id)
{
    const Json reply = {{"handoff_id", id.toStdString()},
                        {"customer",
                         {{"name", "Ταβέρνα Θάλασσα"},
                          {"address", "Λιμάνι 4, Πάρος"},
                          {"phone", 2284022222},
                          {"email", "info@thalassa.gr"},
                          {"business_id", 12}}},
                        {"team_id", 7}};
    return QByteArray::fromStdString(reply.dump());
}

// Turns the event loop until the condition holds; false when it did not in time.
bool eventually(const std::function<bool()> &condition, int milliseconds = 5000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        // The condition is tested before the deadline, so one that comes true during the last turn
        // still counts.
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Adds a signed-in start and a count of requests that begins after it.
class TradeloomTest : public AccountStateTest {
protected:
    // The session lies in the secret store before the state starts. m_start is taken after
    // startWith() has run init() to its end, so requests made by then are not counted.
    std::unique_ptr<AppState> startSignedIn(qint64 secondsLeft = 3600)
    {
        auto state = startWith({{QStringLiteral("kolv_session"), session(QStringLiteral("r1"), secondsLeft).toJson()}});
        m_start = m_peer.requests().size();
        return state;
    }

    // The requests since the state started, without its configuration checks.
    QList<testsupport::RecordedRequest> calls() const
    {
        QList<testsupport::RecordedRequest> made;
        for (qsizetype i = m_start; i < m_peer.requests().size(); ++i) {
            // Left out by path and not by position, so such a check may fall anywhere among the
            // calls a test counts.
            if (!m_peer.requests()[i].path.endsWith(QStringLiteral("kolv_current_config_revision")))
                made.append(m_peer.requests()[i]);
        }
        return made;
    }

    // A client apart from the state, with a fixed device name, so that the body it sends can be
    // written out in full. A short limit is for answers that never come.
    TradeloomClient client(std::chrono::milliseconds limit = std::chrono::seconds(5)) const
    {
        return TradeloomClient(session(QStringLiteral("r1"), 3600), QStringLiteral("device-7"), peerService(limit));
    }

    // A claimed hand-off turned into its entry for the customer.
    QString addOrder(AppState &state, const QString &id, const QString &transferCode)
    {
        // The pair is the customer's code and then the name; they come out as "cc" and "c" in the
        // entry.
        return runTask(state.addTradeloomOrder(transferCode, Json::parse(claimReply(id).toStdString()),
                                               {QStringLiteral("Π042"), QStringLiteral("Ταβέρνα Θάλασσα")}));
    }

    // A missing file reads as empty, the same as an empty one, so callers compare or parse the
    // content and do not take it as proof that the file exists.
    QByteArray scanFile(const QString &id) const
    {
        QFile file(path(QStringLiteral("scans/tradeloom_") + id + QStringLiteral(".repeat")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The id ties the order to its hand-off, and the number of rows is what a report gives as its
    // lines: two rows are sent as "p_lines":2. The content of the rows plays no part.
    static Order handOffOrder(const QString &id, int rows)
    {
        Order order;
        order.header.id = QStringLiteral("scan:tradeloom_") + id + QStringLiteral(".repeat");
        for (int i = 0; i < rows; ++i)
            order.rows.append(engine::Row{});
        return order;
    }

    // Index into the peer's requests of the first one that calls() looks at.
    qsizetype m_start = 0;
};

TEST_F(TradeloomTest, TheCallsCarryTheirPathsHeadersAndBodiesInOrder)
{
    const auto state = startSignedIn();
    m_peer.enqueue(PeerAnswer::reply(200, claimReply(firstId)));
    const Json reply = runTask(state->claimTradeloom(code));
    EXPECT_EQ(reply.value("handoff_id", ""), firstId.toStdString());
    TradeloomClient reporter = client();
    m_peer.enqueue(PeerAnswer::reply(204));
    // A 204 has no body to parse, so success is given back as a small object of the client's own.
    EXPECT_EQ(runTask(reporter.request(code, QStringLiteral("sent"), 3)), (Json{{"ok", true}}));

    const auto made = calls();
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(made[0].method, "POST");
    EXPECT_EQ(made[0].path, QStringLiteral("/rest/v1/rpc/claim_tradeloom_handoff_account"));
    EXPECT_EQ(made[0].header("apikey"), "test-client-key");
    EXPECT_EQ(made[0].header("Authorization"), "Bearer access-r1");
    EXPECT_EQ(made[0].header("Content-Type"), "application/json");
    // Compared as text, so the order of the keys counts too. A claim has neither "p_state" nor
    // "p_lines".
    EXPECT_EQ(made[0].body,
              "{\"p_code\":\"" + code.toUtf8() + "\",\"p_device\":\"" + state->installationCode().toUtf8() + "\"}");
    // Passing a state is what turns the request from a claim into a report, with another path.
    EXPECT_EQ(made[1].path, QStringLiteral("/rest/v1/rpc/update_tradeloom_order_account"));
    EXPECT_EQ(made[1].body,
              "{\"p_code\":\"" + code.toUtf8() + "\",\"p_device\":\"device-7\",\"p_state\":\"sent\",\"p_lines\":3}");
}

TEST_F(TradeloomTest, RefusalsAndUnusableRepliesGiveTheirMessages)
{
    // This message answers a refusal by status, for claims and reports alike; the one below
    // answers a claim that succeeded but whose reply cannot be used.
    const QString notCompleted = QStringLiteral("Δεν ολοκληρώθηκε η μεταφορά. Ελέγξτε ότι είστε συνδεδεμένοι με "
                                                "λογαριασμό της ίδιας ομάδας και ότι ο κωδικός δεν έχει λήξει.");
    const QString unavailable = QStringLiteral("Η μεταφορά δεν είναι διαθέσιμη.");
    // Without a state the case is a claim, with one it is a report. An empty `shown` means that
    // the request succeeds.
    struct Case {
        PeerAnswer answer;
        std::optional<QString> state;
        QString shown;
    };
    // The unusable replies each break one rule: a list in place of an object, an id that is a
    // number, a customer that is text. The last body is well-formed JSON of 1,200,009 bytes (6,
    // then 600,000 times 2, then 3), so its size alone makes it fail.
    const Case cases[] = {
        {PeerAnswer::reply(401, "{}"), std::nullopt, notCompleted},
        {PeerAnswer::reply(500, "{}"), QStringLiteral("erp"), notCompleted},
        {PeerAnswer::reply(204), std::nullopt, unavailable},
        {PeerAnswer::reply(200, "[{\"handoff_id\":\"x\",\"customer\":{}}]"), std::nullopt, unavailable},
        {PeerAnswer::reply(200, "{\"handoff_id\":5,\"customer\":{}}"), std::nullopt, unavailable},
        {PeerAnswer::reply(200, "{\"handoff_id\":\"x\",\"customer\":\"Θάλασσα\"}"), std::nullopt, unavailable},
        // A report's body is not read.
        {PeerAnswer::reply(200, "not json"), QStringLiteral("exported"), QString()},
        {PeerAnswer().stall(), std::nullopt, QStringLiteral("Η υπηρεσία δεν απάντησε εγκαίρως.")},
        {PeerAnswer::reply(200, "{\"a\":[" + QByteArray("0,").repeated(600'000) + "0]}"), std::nullopt,
         QStringLiteral("Η απάντηση της Kolvex ήταν υπερβολικά μεγάλη και δεν διαβάστηκε.")},
    };
    for (const Case &c : cases) {
        m_peer.enqueue(c.answer);
        // The limit of 400 ms ends the stalled case; the other answers come at once.
        TradeloomClient asking = client(std::chrono::milliseconds(400));
        EXPECT_EQ(failureOf(asking.request(code, c.state)), c.shown);
    }
}

TEST_F(TradeloomTest, OnlyAWholeCodeIsSent)
{
    // One too short, one too long, one in capitals, one with a line break at its end and one
    // empty. The line break is the subtle one: a pattern that ends in a plain $ can match just
    // before it.
    for (const QString &bad : {code.left(63), code + u'0', code.toUpper(), code + u'\n', QString()}) {
        TradeloomClient asking = client();
        EXPECT_FALSE(TradeloomClient::validCode(bad));
        EXPECT_EQ(failureOf(asking.request(bad)), QStringLiteral("Ο κωδικός μεταφοράς δεν είναι έγκυρος."));
    }
    // The check comes before the network, so no malformed code leaves the program.
    EXPECT_TRUE(m_peer.requests().isEmpty());
}

TEST_F(TradeloomTest, TheClientNeedsASessionAndRenewsOneAboutToExpireOnce)
{
    {
        // This state lives only in its block; the next start points m_secrets at a new store.
        const auto signedOut = startWith();
        EXPECT_EQ(failureOf(signedOut->claimTradeloom(code)),
                  QStringLiteral("Συνδεθείτε με τον λογαριασμό Kolvex για τη μεταφορά πελατών."));
    }
    const auto state = startSignedIn();
    // An hour on, the session is within its last minute.
    const testsupport::FixedClock later(QDateTime::currentDateTimeUtc().addSecs(3600), QTimeZone::utc());
    state->services().clock = &later;
    // The pause keeps the renewal open while both claims are under way. One renewal and two claims
    // make three answers; if each claim renewed for itself, there would be a fourth request.
    m_peer.enqueue(delayed(authReply(QStringLiteral("a2"), QStringLiteral("r2"))));
    m_peer.enqueue(PeerAnswer::reply(200, claimReply(firstId)));
    m_peer.enqueue(PeerAnswer::reply(200, claimReply(firstId)));
    // Both tasks are created before either is run to its end, so that the two can meet at the same
    // renewal.
    auto first = state->claimTradeloom(code);
    auto second = state->claimTradeloom(code);
    runTask(std::move(first));
    runTask(std::move(second));
    const auto made = calls();
    ASSERT_EQ(made.size(), 3);
    EXPECT_EQ(made[0].query.toString(), QStringLiteral("grant_type=refresh_token"));
    // Both claims carry the renewed token, so the second waited for the renewal and did not go out
    // with the old one.
    EXPECT_EQ(made[1].header("Authorization"), "Bearer a2");
    EXPECT_EQ(made[2].header("Authorization"), "Bearer a2");
    // The new refresh token has replaced "r1" in the secret store as well, where the next start
    // will read it.
    EXPECT_EQ(AccountSession::fromJson(storedSession())->refreshToken, QStringLiteral("r2"));
}

TEST_F(TradeloomTest, AnEntryIsWrittenOnceWithItsCodeKept)
{
    const auto state = startSignedIn();
    EXPECT_EQ(addOrder(*state, firstId, code), QStringLiteral("scan:tradeloom_") + firstId + QStringLiteral(".repeat"));
    const Json written = Json::parse(scanFile(firstId).toStdString());
    // Compared as text, so the order of the keys is fixed as well. The business number 12 appears
    // twice, inside the contact and by itself, and the transfer code does not appear at all.
    EXPECT_EQ(written.dump(),
              R"({"c":"Ταβέρνα Θάλασσα","cc":"Π042","rows":[],"tradeloom":true,"tradeloom_contact":{"name":)"
              R"("Ταβέρνα Θάλασσα","address":"Λιμάνι 4, Πάρος","phone":2284022222,"email":"info@thalassa.gr",)"
              R"("business_id":12},"tradeloom_id":"0f8fad5b-d9cb-469f-a165-70867728950e","tradeloom_team":7,)"
              R"("tradeloom_business":12})");
    // The code is kept here under the hand-off's id, which is how a later report finds it.
    EXPECT_EQ(m_secrets->secrets.value(QStringLiteral("tradeloom_") + firstId), code);
    const auto listed = state->scans();
    EXPECT_TRUE(std::any_of(listed.cbegin(), listed.cend(), [](const mail::MailHeader &header) {
        return header.id == QStringLiteral("scan:tradeloom_") + firstId + QStringLiteral(".repeat");
    }));
    // The entry reads its contact; a phone that is no text reads as none.
    const mail::MailRead read =
        runTask(state->readMail(QStringLiteral("scan:tradeloom_") + firstId + QStringLiteral(".repeat")));
    EXPECT_EQ(base::greek(read.notes),
              (QStringList{QStringLiteral("Διεύθυνση: Λιμάνι 4, Πάρος"), QStringLiteral("Email: info@thalassa.gr")}));

    // Claimed again: the same entry, nothing rewritten, not even the code.
    const QByteArray before = scanFile(firstId);
    // The same id with another code: the first claim wins, and reports go on using the code kept
    // then.
    addOrder(*state, firstId, otherCode);
    EXPECT_EQ(scanFile(firstId), before);
    EXPECT_EQ(m_secrets->secrets.value(QStringLiteral("tradeloom_") + firstId), code);

    // The id goes into a path, so a malformed one must not get that far. The last one replaces the
    // first three characters with "../" and so still has 36, which a check of the length alone
    // would let through.
    for (const QString &bad :
         {firstId + u'\n', firstId.left(35), firstId.toUpper(), QStringLiteral("../") + firstId.mid(3)})
        EXPECT_EQ(
            failureOf(state->addTradeloomOrder(code, {{"handoff_id", bad.toStdString()}, {"customer", Json::object()}},
                                               {QStringLiteral("Π042"), QStringLiteral("Θάλασσα")})),
            QStringLiteral("Μη έγκυρη μεταφορά."))
            << bad.toStdString();
    // Still the one file of the first claim: the repeated claim and the four bad ids added none.
    EXPECT_EQ(QDir(path(QStringLiteral("scans"))).entryList(QDir::Files).size(), 1);
}

TEST_F(TradeloomTest, TypedProductsLandOnlyOnTheOpenOrder)
{
    const auto state = startSignedIn();
    ASSERT_TRUE(state->catalog());
    const QString line = QStringLiteral("2 κιβ σιρόπι βανίλια");
    // The expected rows come from analysing the same line with the same catalog and store, so the
    // test does not depend on what the catalog holds.
    const QList<engine::Row> expected =
        engine::analyze({line}, std::nullopt, *state->catalog(), state->store(), QString());
    // With no expected row the comparisons below would prove nothing, and first() needs one.
    ASSERT_FALSE(expected.isEmpty());

    auto open = std::make_shared<Order>();
    // A line that is already there shows that typed products are appended and do not replace what
    // was read.
    open->read.lines = {QStringLiteral("Καλημέρα")};
    state->setCurrentOrder(open);
    // Outer blanks, the carriage return and the empty lines all fall away, so this text counts as
    // one line.
    runTask(state->addWrittenTradeloomProducts(open, QStringLiteral("  ") + line + QStringLiteral("  \r\n\n   \n")));
    EXPECT_EQ(open->read.lines, (QStringList{QStringLiteral("Καλημέρα"), line}));
    ASSERT_EQ(open->rows.size(), expected.size());
    EXPECT_EQ(open->rows.first().code, expected.first().code);

    // Text of nothing but blanks is no error; it adds nothing, and the order keeps its two lines.
    runTask(state->addWrittenTradeloomProducts(open, QStringLiteral(" \n ")));
    EXPECT_EQ(open->read.lines.size(), 2);

    // Closed before the match came back: the rows land nowhere.
    auto closed = std::make_shared<Order>();
    auto typing = state->addWrittenTradeloomProducts(closed, line);
    state->setCurrentOrder(nullptr);
    runTask(std::move(typing));
    // Rows and lines stay together: when the rows are dropped, the typed text is not added either.
    EXPECT_TRUE(closed->rows.isEmpty());
    EXPECT_TRUE(closed->read.lines.isEmpty());

    // init() is never run on this state, so it has no catalog to match against.
    AppState unloaded(app::StateServices{.secretStore = std::make_unique<testsupport::MemorySecretStore>()});
    EXPECT_EQ(failureOf(unloaded.addWrittenTradeloomProducts(open, line)),
              QStringLiteral("Φόρτωσε πρώτα τον κατάλογο ειδών."));
}

// Starts with two hand-offs already entered, each with its own code in the secret store, so that
// reports about either can be told apart by their code.
class TradeloomQueueTest : public TradeloomTest {
protected:
    void SetUp() override
    {
        TradeloomTest::SetUp();
        m_state = startSignedIn();
        changeSettings(*m_state, [](Settings &settings) { settings.demo = false; });
        addOrder(*m_state, firstId, code);
        addOrder(*m_state, secondId, otherCode);
        // Moved on once more, so that requests made while the entries were added do not count.
        m_start = m_peer.requests().size();
    }

    // Reads the stored queue, an object with one entry for each hand-off id, holding its state and
    // number of lines.
    Json pending() const { return m_state->storage().readJson(QStringLiteral("tradeloom_pending")); }
    // Writes the queue directly, without recordStat(), so the test itself decides when a report is
    // tried.
    void queue(Json states)
    {
        runTask(storageOf(*m_state).writeJson(QStringLiteral("tradeloom_pending"), std::move(states)));
    }

    // A member of the derived fixture is destroyed before those of its bases, so the peer outlives
    // the state that talks to it.
    std::unique_ptr<AppState> m_state;
};

TEST_F(TradeloomQueueTest, AFailedReportKeepsItAndTheRestAMissingCodeOnlyItself)
{
    const Json both = {{firstId.toStdString(), {{"state", "sent"}, {"lines", 2}}},
                       {secondId.toStdString(), {{"state", "erp"}, {"lines", 5}}}};
    queue(both);
    m_peer.enqueue(PeerAnswer::reply(500, "{}"));
    runTask(m_state->flushTradeloomStatus());
    EXPECT_EQ(pending(), both);
    // One request for two entries: the first failure ends the run, and the second entry waits
    // untried.
    EXPECT_EQ(calls().size(), 1);

    // Without its code the first entry cannot be reported. It is passed over and stays queued,
    // while the second goes out and is removed.
    m_secrets->secrets.remove(QStringLiteral("tradeloom_") + firstId);
    m_peer.enqueue(PeerAnswer::reply(204));
    runTask(m_state->flushTradeloomStatus());
    EXPECT_EQ(pending(), (Json{{firstId.toStdString(), {{"state", "sent"}, {"lines", 2}}}}));
    ASSERT_EQ(calls().size(), 2);
    EXPECT_EQ(bodyOf(calls()[1]), (Json{{"p_code", otherCode.toStdString()},
                                        {"p_device", m_state->installationCode().toStdString()},
                                        {"p_state", "erp"},
                                        {"p_lines", 5}}));
}

// A recording lands while the report of an earlier one is under way: the run
// in flight must not write its stale queue over the new state, and the next
// run reports it; nothing is reported twice.
TEST_F(TradeloomQueueTest, AStateQueuedDuringAReportIsReportedNext)
{
    // The slow answer holds the first report open long enough for another state to be recorded
    // meanwhile.
    m_peer.enqueue(delayed("", std::chrono::milliseconds(600)));
    m_peer.enqueue(PeerAnswer::reply(204));
    runTask(m_state->recordStat(handOffOrder(firstId, 2), QStringLiteral("sent"), m_state->clock().now()));
    // The request has reached the peer, so the report is certainly in flight when the next state
    // is recorded.
    ASSERT_TRUE(eventually([this] { return calls().size() == 1; }));
    runTask(m_state->recordStat(handOffOrder(secondId, 4), QStringLiteral("pylon"), m_state->clock().now()));
    // The first entry is still there while its answer is outstanding: an entry leaves the queue
    // after the report succeeded, not when it is sent.
    EXPECT_EQ(pending().size(), 2);
    ASSERT_TRUE(eventually([this] { return pending().empty() && calls().size() == 2; }));
    // Nothing more goes out.
    eventually([] { return false; }, 200);
    const auto made = calls();
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(bodyOf(made[0]).value("p_state", ""), "sent");
    EXPECT_EQ(bodyOf(made[0]).value("p_lines", 0), 2);
    EXPECT_EQ(bodyOf(made[1]).value("p_code", ""), otherCode.toStdString());
    // The state was recorded as "pylon" but goes out as "erp".
    EXPECT_EQ(bodyOf(made[1]).value("p_state", ""), "erp");
    EXPECT_EQ(bodyOf(made[1]).value("p_lines", 0), 4);
}

// The same order passed on again while its first state was being reported:
// the newer state stays queued and goes next.
TEST_F(TradeloomQueueTest, ANewerStateOfTheSameOrderIsNotTakenForTheReportedOne)
{
    m_peer.enqueue(delayed("", std::chrono::milliseconds(600)));
    m_peer.enqueue(PeerAnswer::reply(204));
    runTask(m_state->recordStat(handOffOrder(firstId, 2), QStringLiteral("exported"), m_state->clock().now()));
    ASSERT_TRUE(eventually([this] { return calls().size() == 1; }));
    // The queue is keyed by hand-off id, so this takes the place of the entry being reported.
    // Removing by id alone when the first report ends would lose it; the entry has to be compared
    // with what was sent.
    runTask(m_state->recordStat(handOffOrder(firstId, 3), QStringLiteral("sent"), m_state->clock().now()));
    ASSERT_TRUE(eventually([this] { return pending().empty() && calls().size() == 2; }));
    EXPECT_EQ(bodyOf(calls()[0]).value("p_state", ""), "exported");
    EXPECT_EQ(bodyOf(calls()[1]).value("p_state", ""), "sent");
    EXPECT_EQ(bodyOf(calls()[1]).value("p_lines", 0), 3);
}

}  // namespace
