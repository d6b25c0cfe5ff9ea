/*
 * Tests the online account from its parts up to the application state: how a session is read,
 * stored and judged expired, what each client call sends and how refusals read, and how the state
 * restores, renews and drops its session. Client tests queue answers at the fixture's peer, which
 * hands them out in order, and then inspect the recorded requests. State tests start the
 * application state with given secrets through startWith and compare the session in memory with
 * the secret kolv_session. A session with 30 seconds left already counts as expired, and that is
 * how these tests bring about a renewal.
 */
#include "app/account/account_client.h"
#include "app/account/account_session.h"
#include "app/account/tradeloom_client.h"
#include "app/storage/translation.h"
#include "app/system/error_text.h"
#include "platform/transport_errors.h"

#include "tests/app/account_state_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/peak_memory.h"
#include "tests/support/qt_printers.h"

#include <QTcpServer>

using namespace app;
using testsupport::PeerAnswer;
using testsupport::runTask;
using Json = nlohmann::ordered_json;

TEST(AccountSession, LifetimeFromTheReplyCountsAMinuteEarlyAndStaysInRange)
{
    // The time is passed in, so the limits below can be tested to the second without a clock.
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-01T10:00:00Z"), Qt::ISODate);
    const Json tokens = {{"access_token", "a"}, {"refresh_token", "r"}};
    const AccountSession hour = AccountSession::fromAuthResponse(tokens, now);
    // A reply without expires_in is taken to last an hour.
    EXPECT_EQ(hour.expires, now.addSecs(3600));
    // Expiry counts 60 seconds early, so a token is given up before the service would refuse it.
    // Of 3600 seconds 3540 are usable: at 3539 the session is valid, at 3540 it is expired.
    EXPECT_FALSE(hour.expired(now.addSecs(59 * 60 - 1)));
    EXPECT_TRUE(hour.expired(now.addSecs(59 * 60)));
    // A reply without a user is still a session; only its e-mail is empty.
    EXPECT_EQ(hour.email, QString());

    Json shortLived = tokens;
    // The same margin on a short lifetime: 120 - 60 leaves 60 seconds, so second 59 is valid and
    // second 60 is not.
    shortLived["expires_in"] = 120;
    EXPECT_FALSE(AccountSession::fromAuthResponse(shortLived, now).expired(now.addSecs(59)));
    EXPECT_TRUE(AccountSession::fromAuthResponse(shortLived, now).expired(now.addSecs(60)));
    // A lifetime no service gives is held to a year instead of overflowing the time.
    shortLived["expires_in"] = 1e300;
    EXPECT_EQ(AccountSession::fromAuthResponse(shortLived, now).expires, now.addSecs(366LL * 24 * 3600));
    shortLived["expires_in"] = -50;
    // A negative lifetime counts as zero: the session ends now, not 50 seconds ago.
    EXPECT_EQ(AccountSession::fromAuthResponse(shortLived, now).expires, now);

    // Both tokens have to be there as text, and an empty access token is refused: a missing
    // refresh token, an empty one, a number and a reply that is no object all throw.
    for (const Json &bad : {Json{{"access_token", "a"}}, Json{{"access_token", ""}, {"refresh_token", "r"}},
                            Json{{"access_token", 5}, {"refresh_token", "r"}}, Json::array()}) {
        EXPECT_THROW(AccountSession::fromAuthResponse(bad, now), platform::AccountError) << bad.dump();
    }
}

TEST(AccountSession, StoredFormReadsBackAndAnythingElseIsNoSession)
{
    // The 250 milliseconds check that the stored time keeps its fraction; without it the session
    // read back would not equal this one.
    const AccountSession session{QStringLiteral("eleni@example.gr"), QStringLiteral("a"), QStringLiteral("r"),
                                 QDateTime::fromString(QStringLiteral("2026-03-01T10:00:00.250Z"), Qt::ISODateWithMs)};
    const Json stored = Json::parse(session.toJson().toStdString());
    // ordered_json keeps the order of the keys, so this pins the stored text itself and not just
    // its content.
    EXPECT_EQ(stored.dump(),
              R"({"email":"eleni@example.gr","access":"a","refresh":"r","expires":"2026-03-01T10:00:00.250Z"})");
    EXPECT_EQ(AccountSession::fromJson(session.toJson()), session);
    // None of these may throw. An empty secret, broken JSON, the wrong type, a missing time and an
    // unreadable time all simply mean that nobody is signed in.
    for (const char *bad : {"", "not json", "[]", R"({"email":"e","access":"a","refresh":"r"})",
                            R"({"email":"e","access":"a","refresh":"r","expires":"soon"})"})
        EXPECT_EQ(AccountSession::fromJson(QString::fromUtf8(bad)), std::nullopt) << bad;
}

TEST(AccountClient, RevisionsAreWholeNumbersInRange)
{
    EXPECT_EQ(revisionOf(Json(7)), 7);
    // A whole number may arrive as a JSON float; a fraction is dropped, so 7.9 gives 7.
    EXPECT_EQ(revisionOf(Json(7.0)), 7);
    EXPECT_EQ(revisionOf(Json(7.9)), 7);
    EXPECT_EQ(revisionOf(Json(-3)), -3);
    // 9.3e18 lies just above the largest signed 64-bit number, about 9.22e18, and
    // 18446744073709551615 is 2^64 - 1. Both have to be refused before a conversion that could not
    // hold them. A number written as text is refused as well.
    for (const Json &none :
         {Json(), Json("7"), Json(1e300), Json(9.3e18), Json(18446744073709551615ULL), Json::object()})
        EXPECT_EQ(revisionOf(none), std::nullopt) << none.dump();
}

// Every request as the service expects it: path, headers, body; and the Greek
// message for each refusal, never the service's own text.
TEST_F(AccountStateTest, RequestsCarryTheirPathsHeadersAndBodies)
{
    KolvAccountClient client(peerService());
    // The fixture derives the access token from the name given: "r1" yields "access-r1", which the
    // authorized rows expect as their bearer token.
    const AccountSession signedIn = session(QStringLiteral("r1"), 3600);
    struct Case {
        const char *name;
        std::function<void()> call;
        const char *method;
        const char *path;
        const char *query;
        Json body;
        // When false, the Authorization header has to come back empty. The apikey header is
        // expected either way.
        bool authorized;
    };
    // One answer for each row of the table below, in the same order. A row that is added or moved
    // needs its answer at the same place, or later calls read the wrong reply.
    m_peer.enqueue(PeerAnswer::reply(200, authReply(QStringLiteral("a"), QStringLiteral("r"))));
    m_peer.enqueue(PeerAnswer::reply(200, authReply(QStringLiteral("a2"), QStringLiteral("r2"))));
    m_peer.enqueue(PeerAnswer::reply(200, authReply(QStringLiteral("a3"), QStringLiteral("r3"))));
    m_peer.enqueue(PeerAnswer::reply(200, "{}"));
    m_peer.enqueue(PeerAnswer::reply(200, authReply(QStringLiteral("a4"), QStringLiteral("r4"))));
    m_peer.enqueue(PeerAnswer::reply(200, "{}"));
    m_peer.enqueue(PeerAnswer::reply(204));
    m_peer.enqueue(PeerAnswer::reply(204));
    m_peer.enqueue(PeerAnswer::reply(200, "7.0"));
    m_peer.enqueue(PeerAnswer::reply(200, R"({"revision":7,"payload":{"c":"Άλφα"}})"));
    // Stray spaces in the arguments are deliberate: e-mail addresses and the login code are sent
    // trimmed, but the password goes out as typed, with its spaces. Asking for a login code sends
    // create_user as false, so that an unknown address is refused instead of getting a new
    // account.
    const std::vector<Case> cases{
        {"signIn", [&] { runTask(client.signIn(QStringLiteral("  eleni@example.gr \n"), QStringLiteral(" pass "))); },
         "POST", "/auth/v1/token", "grant_type=password", Json{{"email", "eleni@example.gr"}, {"password", " pass "}},
         false},
        {"refresh", [&] { EXPECT_EQ(runTask(client.refresh(signedIn)).email, QStringLiteral("eleni@example.gr")); },
         "POST", "/auth/v1/token", "grant_type=refresh_token", Json{{"refresh_token", "r1"}}, false},
        {"exchangeCode", [&] { runTask(client.exchangeCode(QStringLiteral("c0de"), QStringLiteral("v"))); }, "POST",
         "/auth/v1/token", "grant_type=pkce", Json{{"auth_code", "c0de"}, {"code_verifier", "v"}}, false},
        {"sendLoginCode", [&] { runTask(client.sendLoginCode(QStringLiteral(" eleni@example.gr "))); }, "POST",
         "/auth/v1/otp", "", Json{{"email", "eleni@example.gr"}, {"create_user", false}}, false},
        {"verifyLoginCode",
         [&] { runTask(client.verifyLoginCode(QStringLiteral("eleni@example.gr "), QStringLiteral(" 123456 "))); },
         "POST", "/auth/v1/verify", "", Json{{"type", "email"}, {"email", "eleni@example.gr"}, {"token", "123456"}},
         false},
        {"setPassword", [&] { runTask(client.setPassword(signedIn, QStringLiteral("a new password"))); }, "PUT",
         "/auth/v1/user", "", Json{{"password", "a new password"}}, true},
        {"signOut", [&] { runTask(client.signOut(signedIn)); }, "POST", "/auth/v1/logout", "", Json::object(), true},
        {"deleteAccount", [&] { runTask(client.deleteAccount(signedIn)); }, "POST", "/rest/v1/rpc/delete_my_account",
         "", Json{{"p_confirmation", "DELETE"}}, true},
        {"currentConfigRevision", [&] { EXPECT_EQ(runTask(client.currentConfigRevision(signedIn)), 7); }, "POST",
         "/rest/v1/rpc/kolv_current_config_revision", "", Json{{"p_product", "brevanto"}}, true},
        {"currentConfig", [&] { EXPECT_EQ(runTask(client.currentConfig(signedIn))->revision, 7); }, "POST",
         "/rest/v1/rpc/kolv_current_config", "", Json{{"p_product", "brevanto"}}, true},
    };
    for (qsizetype i = 0; i < qsizetype(cases.size()); ++i) {
        const Case &test = cases[i];
        SCOPED_TRACE(test.name);
        test.call();
        // Each call may send exactly one request. This is an ASSERT because the index below needs
        // that request to exist.
        ASSERT_EQ(m_peer.requests().size(), i + 1);
        const testsupport::RecordedRequest &request = m_peer.requests()[i];
        EXPECT_EQ(request.method, test.method);
        EXPECT_EQ(request.path, QString::fromUtf8(test.path));
        EXPECT_EQ(request.query.toString(), QString::fromUtf8(test.query));
        EXPECT_EQ(request.header("apikey"), "test-client-key");
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        EXPECT_EQ(request.header("Authorization"), test.authorized ? QByteArray("Bearer access-r1") : QByteArray());
        EXPECT_EQ(bodyOf(request), test.body);
    }
}

TEST_F(AccountStateTest, RefusalsGiveTheirGreekMessages)
{
    KolvAccountClient client(peerService());
    const AccountSession signedIn = session(QStringLiteral("r1"), 3600);
    const auto email = QStringLiteral("e@example.gr");
    // About 1.2 MB of text holding 600,001 numbers. The replies of more than 15 MB in the next
    // test are accepted, so it is the number of values that is refused here, not the bytes.
    const QByteArray tooManyValues = "{\"a\":[" + QByteArray("0,").repeated(600'000) + "0]}";
    const QString tooLarge = QStringLiteral("Η απάντηση της Kolvex ήταν υπερβολικά μεγάλη και δεν διαβάστηκε.");
    struct Case {
        int status;
        QByteArray body;
        // A coroutine of one type, so that client calls with different results can share the table
        // and run under failureOf. The lambdas live in the cases vector, which has to outlast each
        // run, because a coroutine reaches its captures through its lambda.
        std::function<QCoro::Task<>()> call;
        QString message;
    };
    // The same status reads differently by call: 422 means an unknown address when a code is asked
    // for and a short password when one is set; 400 means an expired sign-in on renewal and a
    // failed Google sign-in on the code exchange. A 200 can be a refusal as well, when the refresh
    // token is missing or the payload is not an object.
    const std::vector<Case> cases{
        {401, "{\"msg\":\"Invalid login credentials\"}",
         [&]() -> QCoro::Task<> { co_await client.signIn(email, QStringLiteral("x")); },
         QStringLiteral("Λάθος email ή κωδικός.")},
        {500, "oops", [&]() -> QCoro::Task<> { co_await client.signIn(email, QStringLiteral("x")); },
         QStringLiteral("Η σύνδεση δεν ολοκληρώθηκε. Δοκιμάστε ξανά αργότερα.")},
        {200, "{\"access_token\":\"a\"}",
         [&]() -> QCoro::Task<> { co_await client.signIn(email, QStringLiteral("x")); },
         QStringLiteral("Ο server δεν επέστρεψε έγκυρη σύνδεση.")},
        {400, "{}", [&]() -> QCoro::Task<> { co_await client.refresh(signedIn); },
         QStringLiteral("Η σύνδεση έληξε. Συνδεθείτε ξανά.")},
        {503, "{}", [&]() -> QCoro::Task<> { co_await client.refresh(signedIn); },
         QStringLiteral("Η σύνδεση με τον λογαριασμό δεν ανανεώθηκε (απάντηση 503). Δοκιμάστε ξανά αργότερα.")},
        {400, "{}", [&]() -> QCoro::Task<> { co_await client.exchangeCode(QStringLiteral("c"), QStringLiteral("v")); },
         QStringLiteral("Η σύνδεση με Google δεν ολοκληρώθηκε. Δοκιμάστε ξανά.")},
        {422, "{}", [&]() -> QCoro::Task<> { co_await client.sendLoginCode(email); },
         QStringLiteral("Δεν βρέθηκε λογαριασμός με αυτό το email.")},
        {429, "{}", [&]() -> QCoro::Task<> { co_await client.sendLoginCode(email); },
         QStringLiteral("Περιμένετε λίγο πριν ζητήσετε νέο κωδικό.")},
        {403, "{}", [&]() -> QCoro::Task<> { co_await client.verifyLoginCode(email, QStringLiteral("1")); },
         QStringLiteral("Ο κωδικός δεν είναι σωστός ή έχει λήξει. Ζητήστε νέο κωδικό.")},
        {422, "{}", [&]() -> QCoro::Task<> { co_await client.setPassword(signedIn, QStringLiteral("p")); },
         QStringLiteral("Ο κωδικός πρέπει να έχει τουλάχιστον 12 χαρακτήρες.")},
        {500, "{}", [&]() -> QCoro::Task<> { co_await client.deleteAccount(signedIn); },
         QStringLiteral("Η διαγραφή δεν ολοκληρώθηκε. Επικοινωνήστε στο support@brevanto.gr.")},
        {200, "{\"revision\":3,\"payload\":\"text\"}",
         [&]() -> QCoro::Task<> { co_await client.currentConfig(signedIn); },
         QStringLiteral("Μη έγκυρες ρυθμίσεις από τον server.")},
        {200, tooManyValues, [&]() -> QCoro::Task<> { co_await client.signIn(email, QStringLiteral("x")); }, tooLarge},
        {200, tooManyValues, [&]() -> QCoro::Task<> { co_await client.currentConfig(signedIn); }, tooLarge},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.message.toStdString());
        m_peer.enqueue(PeerAnswer::reply(test.status, test.body));
        EXPECT_EQ(failureOf(test.call()), test.message);
    }
    // Null and text are no revision; null is no configuration.
    m_peer.enqueue(PeerAnswer::reply(200, "null"));
    m_peer.enqueue(PeerAnswer::reply(200, "\"7\""));
    m_peer.enqueue(PeerAnswer::reply(200, "null"));
    // The first two answers go to the revision calls, the last null to the configuration. All
    // three are ordinary results and not failures.
    EXPECT_EQ(runTask(client.currentConfigRevision(signedIn)), std::nullopt);
    EXPECT_EQ(runTask(client.currentConfigRevision(signedIn)), std::nullopt);
    EXPECT_EQ(runTask(client.currentConfig(signedIn)), std::nullopt);
}

// A company configuration, a sign-in and a hand-off of tens of megabytes each
// are read off the UI thread, and so is what the client makes of them.
TEST_F(AccountStateTest, RepliesOfTensOfMegabytesNeverHoldTheUiThreadStill)
{
    // A limit of 30 seconds leaves room for replies of this size on a slow machine; the test is
    // about stalls, not about the request limit.
    KolvAccountClient client(peerService(std::chrono::seconds(30)));
    TradeloomClient handOffs(session(QStringLiteral("r1"), 3600), QStringLiteral("device-7"),
                             peerService(std::chrono::seconds(30)));
    const AccountSession signedIn = session(QStringLiteral("r1"), 3600);
    std::string note;
    // One phrase takes 33 bytes in UTF-8, so a note has 396, and 40,000 notes alone come to
    // 15,840,000 bytes, just over the 15 MB (15,728,640) asserted below. A shorter phrase or fewer
    // items would miss it.
    for (int part = 0; part < 12; ++part)
        note += "2 κιβ σόδα, 1 τονικ, ";
    Json bulky = Json::array();
    for (int n = 0; n < 40'000; ++n)
        bulky.push_back({{"code", "I" + std::to_string(n)},
                         {"name", "Ταβέρνα Θάλασσα, Λιμάνι " + std::to_string(n)},
                         {"note", note}});
    struct Case {
        const char *name;
        Json reply;
        std::function<void()> call;
    };
    // The bulk sits in the payload, in user data that the stored session has no field for, and in
    // a customer's history. The size checks show that the first and the last arrive whole; the
    // sign-in is checked by its e-mail.
    const std::vector<Case> cases{
        {"company configuration", Json{{"revision", 9}, {"payload", {{"catalog", bulky}}}},
         [&] { EXPECT_EQ(runTask(client.currentConfig(signedIn))->payload["catalog"].size(), bulky.size()); }},
        {"sign-in",
         Json{
             {"access_token", "a"}, {"refresh_token", "r"}, {"user", {{"email", "eleni@example.gr"}, {"meta", bulky}}}},
         [&] {
             EXPECT_EQ(runTask(client.signIn(QStringLiteral("eleni@example.gr"), QStringLiteral("p"))).email,
                       QStringLiteral("eleni@example.gr"));
         }},
        {"hand-off", Json{{"handoff_id", "h1"}, {"customer", {{"name", "Ταβέρνα Θάλασσα"}, {"history", bulky}}}},
         [&] {
             const Json claimed = runTask(handOffs.request(QString(64, u'a')));
             EXPECT_EQ(claimed["customer"]["history"].size(), bulky.size());
         }},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const QByteArray body = QByteArray::fromStdString(test.reply.dump());
        // Guards the test itself: with a small body the stall check would pass without showing
        // anything.
        ASSERT_GT(body.size(), 15 * 1024 * 1024);
        m_peer.enqueue(PeerAnswer::reply(200, body));
        // Started only once the body is built and queued, because writing out that much JSON on
        // this thread would itself count as a stall.
        testsupport::StallWatch stalls;
        test.call();
        EXPECT_LT(stalls.longestMs(), 500 * testsupport::sanitizerSlowdown);
    }
}

TEST(AccountPkce, VerifierAndChallengeFollowTheRules)
{
    // RFC 7636 allows 43 to 128 characters, of letters, digits and four signs, so 64 lies well
    // within. The challenge is the verifier's SHA-256 in base64url without padding, and the
    // service compares the two when the code is exchanged.
    const QString verifier = newCodeVerifier();
    ASSERT_EQ(verifier.size(), 64);
    for (const QChar c : verifier)
        EXPECT_TRUE(c.isLetterOrNumber() || QStringLiteral("-._~").contains(c)) << int(c.unicode());
    // Each sign-in needs a fresh verifier, so two calls must not give the same one.
    EXPECT_NE(newCodeVerifier(), verifier);
    // The example of RFC 7636, appendix B.
    EXPECT_EQ(codeChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));

    const QUrl url = KolvAccountClient().googleAuthorizeUrl(QStringLiteral("E9Melhoa"), QStringLiteral("st4te"));
    // The state travels inside redirect_to, as that address's own query, so it is percent-encoded
    // there: "%3Fstate%3D". Left unencoded, an "&" or "=" of the inner address could be read as
    // part of the outer one.
    EXPECT_EQ(url.toString(QUrl::FullyEncoded),
              QStringLiteral("https://service.brevanto.gr/auth/v1/authorize?provider=google&redirect_to=http%3A%2F%2F"
                             "127.0.0.1%3A3457%2Fauth%2Fcallback%3Fstate%3Dst4te&code_challenge=E9Melhoa&"
                             "code_challenge_method=s256"));
}

TEST_F(AccountStateTest, StartUpRestoresAndRenewsTheSession)
{
    // Queued before startWith, because start-up itself sends the renewal: 30 seconds left is less
    // than the one-minute margin.
    m_peer.enqueue(PeerAnswer::reply(200, authReply(QStringLiteral("a2"), QStringLiteral("r2"))));
    const auto state = startWith({{QStringLiteral("kolv_session"), session(QStringLiteral("r1"), 30).toJson()}});
    ASSERT_TRUE(state->session());
    EXPECT_EQ(state->session()->refreshToken, QStringLiteral("r2"));
    EXPECT_EQ(state->session()->email, QStringLiteral("eleni@example.gr"));
    // The store has to follow the memory. If it still held r1, the next start would present a
    // refresh token that is already spent.
    EXPECT_EQ(AccountSession::fromJson(storedSession()), state->session());
    ASSERT_GE(m_peer.requests().size(), 1);
    EXPECT_EQ(bodyOf(m_peer.requests()[0]), (Json{{"refresh_token", "r1"}}));
    // Then the company configuration is asked for, with the new token, also by
    // the first inbox refresh; nothing is renewed again.
    ASSERT_GE(m_peer.requests().size(), 2);
    for (qsizetype i = 1; i < m_peer.requests().size(); ++i) {
        EXPECT_EQ(m_peer.requests()[i].path, QStringLiteral("/rest/v1/rpc/kolv_current_config_revision"));
        EXPECT_EQ(m_peer.requests()[i].header("Authorization"), "Bearer a2");
    }
}

// Refused at the service: gone in memory and in the secret store. Not reached:
// kept for the next try.
TEST_F(AccountStateTest, ARefusedRenewalForgetsTheSessionAnUnreachedOneKeepsIt)
{
    // Kept as text, so that the checks below can show the secret is unchanged to the last
    // character.
    const QString stored = session(QStringLiteral("r1"), 30).toJson();
    m_peer.enqueue(PeerAnswer::reply(401, "{}"));
    {
        // In a block of its own, so that this state is gone before the next one starts on the same
        // peer.
        const auto state = startWith({{QStringLiteral("kolv_session"), stored}});
        EXPECT_FALSE(state->session());
        EXPECT_FALSE(m_secrets->secrets.contains(QStringLiteral("kolv_session")));
        EXPECT_EQ(failureOf(state->validSession()), QStringLiteral("Συνδεθείτε πρώτα με τον λογαριασμό Kolvex."));
    }
    // Start-up and its first inbox refresh each try to renew.
    m_peer.enqueue(PeerAnswer::reply(200).drop());
    m_peer.enqueue(PeerAnswer::reply(200).drop());
    // Left for the explicit validSession call below, once the two dropped tries are used up.
    m_peer.enqueue(PeerAnswer::reply(502, "{}"));
    const auto state = startWith({{QStringLiteral("kolv_session"), stored}});
    // Start-up is over and its renewals have failed, yet the expired session is still in the store
    // and in memory.
    EXPECT_EQ(storedSession(), stored);
    EXPECT_EQ(state->session(), AccountSession::fromJson(stored));
    // A status the service should not give reads as Greek, not as "refresh 502".
    EXPECT_EQ(failureOf(state->validSession()),
              QStringLiteral("Η σύνδεση με τον λογαριασμό δεν ανανεώθηκε (απάντηση 502). Δοκιμάστε ξανά αργότερα."));
    // A 502 is no refusal of the token, so the secret stays, just as after a lost connection.
    EXPECT_EQ(storedSession(), stored);
}

// Two renewals never spend one refresh token: the second joins the first.
TEST_F(AccountStateTest, RenewalIsSingleFlight)
{
    // Start-up tries to renew first. A 503 makes that fail but keeps the session, which leaves an
    // expired one for the test to renew itself.
    m_peer.enqueue(PeerAnswer::reply(503, "{}"));
    const auto state = startWith({{QStringLiteral("kolv_session"), session(QStringLiteral("r1"), 30).toJson()}});
    // Counting from here leaves out the renewals that start-up has already tried.
    const qsizetype start = m_peer.requests().size();
    // The answer is held back so that the three calls below overlap. With an immediate reply the
    // first could be finished before the second joins.
    m_peer.enqueue(delayed(authReply(QStringLiteral("a5"), QStringLiteral("r5"))));
    auto first = state->refreshAccount();
    auto second = state->refreshAccount();
    // Asking for a valid session joins the running renewal too, since the one in memory has
    // expired.
    auto valid = state->validSession();
    const AccountSession renewed = runTask(std::move(valid));
    runTask(std::move(first));
    runTask(std::move(second));
    EXPECT_EQ(renewed.refreshToken, QStringLiteral("r5"));
    // Adds one for each request whose query is the refresh grant, so that other traffic, such as
    // the configuration requests, does not count.
    qsizetype renewals = 0;
    for (qsizetype i = start; i < m_peer.requests().size(); ++i)
        renewals += m_peer.requests()[i].query.toString() == QStringLiteral("grant_type=refresh_token");
    EXPECT_EQ(renewals, 1);
}

// A renewal that ends after a sign-out must not sign the user back in.
TEST_F(AccountStateTest, ARenewalEndingAfterASignOutIsDropped)
{
    // As above, the 503 leaves an expired session in place without signing out.
    m_peer.enqueue(PeerAnswer::reply(503, "{}"));
    const auto state = startWith({{QStringLiteral("kolv_session"), session(QStringLiteral("r1"), 30).toJson()}});
    ASSERT_TRUE(state->session());
    // Held back so that the sign-out can finish while the renewal still waits for its reply.
    m_peer.enqueue(delayed(authReply(QStringLiteral("a2"), QStringLiteral("r2"))));
    auto renewing = state->refreshAccount();
    runTask(state->signOutAccount());
    // Only now is the late renewal waited for. Checking before it ends would prove nothing about
    // what it does with its tokens.
    runTask(std::move(renewing));
    // Checked in memory and in the store, since a late reply could have brought back either one.
    EXPECT_FALSE(state->session());
    EXPECT_FALSE(m_secrets->secrets.contains(QStringLiteral("kolv_session")));
}

TEST_F(AccountStateTest, AccountOperationsKeepAndForgetTheSession)
{
    // Without secrets the state starts signed out. The first password tried has 11 characters, one
    // fewer than allowed; the next has exactly 12.
    const auto state = startWith();
    EXPECT_FALSE(state->session());
    // Too short: refused before anything is sent.
    EXPECT_EQ(failureOf(state->resetPasswordWithCode(QStringLiteral("e@example.gr"), QStringLiteral("1"),
                                                     QStringLiteral("12345678901"))),
              QStringLiteral("Ο κωδικός πρέπει να έχει τουλάχιστον 12 χαρακτήρες."));
    // No request at all means that the length is checked before the login code is used, so a
    // password that is too short does not cost the user the code.
    EXPECT_TRUE(m_peer.requests().isEmpty());

    // A code signs in even when the new password is refused.
    m_peer.enqueue(PeerAnswer::reply(200, authReply(QStringLiteral("a1"), QStringLiteral("r1"))));
    // A reset takes two requests: the code is verified, which gives a session, and then the
    // password is set with it. This answer fails the second.
    m_peer.enqueue(PeerAnswer::reply(500, "{}"));
    EXPECT_EQ(failureOf(state->resetPasswordWithCode(QStringLiteral("e@example.gr"), QStringLiteral("1"),
                                                     QStringLiteral("123456789012"))),
              QStringLiteral("Ο νέος κωδικός δεν αποθηκεύτηκε. Δοκιμάστε ξανά."));
    ASSERT_TRUE(state->session());
    EXPECT_EQ(state->session()->refreshToken, QStringLiteral("r1"));
    // Index 1 is the second request, so the password was sent only after the code had been
    // accepted.
    EXPECT_EQ(bodyOf(m_peer.requests()[1]), (Json{{"password", "123456789012"}}));
    EXPECT_EQ(AccountSession::fromJson(storedSession()), state->session());

    // Deleting fails at the service: the session stays.
    m_peer.enqueue(PeerAnswer::reply(403, "{}"));
    // The 403 reads as an expired sign-in but does not itself drop the session, so the user can
    // try again.
    EXPECT_EQ(failureOf(state->deleteAccount()), QStringLiteral("Η σύνδεση έληξε. Συνδεθείτε ξανά."));
    EXPECT_TRUE(state->session());

    // The service cannot be reached: signed out here all the same.
    state->services().makerService =
        app::MakerService{QUrl(QStringLiteral("http://127.0.0.1:1")), {}, {}, std::chrono::seconds(2)};
    runTask(state->signOutAccount());
    EXPECT_FALSE(state->session());
    EXPECT_FALSE(m_secrets->secrets.contains(QStringLiteral("kolv_session")));
}

TEST_F(AccountStateTest, TheSignInRequestIsTranslated)
{
    const auto state = startWith();
    // The language is shared by the whole process, so it is set back right after the call and
    // before the checks; otherwise later tests that compare Greek messages would fail.
    i18n::use(u"en");
    const QString message = failureOf(state->validSession());
    i18n::use(u"el");
    // The English wording is left open: it has to differ from the Greek text and still name the
    // account.
    EXPECT_NE(message, QStringLiteral("Συνδεθείτε πρώτα με τον λογαριασμό Kolvex."));
    EXPECT_TRUE(message.contains(QStringLiteral("Kolvex")));
}

// Handing out the session must leave it in the state (a co_return of the
// member once moved it out, emptying its tokens).
TEST_F(AccountStateTest, AValidSessionStaysInTheStateWhenHandedOut)
{
    // An hour is left, so no renewal takes part, and the session handed out is the stored one.
    const auto state = startWith({{QStringLiteral("kolv_session"), session(QStringLiteral("r1"), 3600).toJson()}});
    const AccountSession first = runTask(state->validSession());
    // The second call is the one that tells: the first would return full tokens even if it emptied
    // the state while doing so.
    const AccountSession second = runTask(state->validSession());
    EXPECT_EQ(first.refreshToken, QStringLiteral("r1"));
    EXPECT_EQ(second.accessToken, QStringLiteral("access-r1"));
    ASSERT_TRUE(state->session());
    EXPECT_EQ(state->session()->refreshToken, QStringLiteral("r1"));
}
