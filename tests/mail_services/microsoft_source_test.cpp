/*
 * Runs MicrosoftSource against a local HTTP peer that plays both the sign-in service and Graph, so
 * the recorded requests form a single sequence in which a token renewal comes before the mail
 * calls it serves. Tests queue the answers in that order, run a task and then check results,
 * requests and the refresh tokens handed to the keep callback. The sign-in tests add a fake
 * xdg-open, a Python script that acts as the browser: it stores the address it was given and calls
 * the redirect address back. An environment variable, set before the sign-in starts, tells the
 * script what to send.
 */
#include "mail/microsoft_source.h"
#include "mail/sign_in_step.h"

#include "platform/crypto.h"
#include "platform/system_kind.h"
#include "tests/mail_services/checks.h"
#include "tests/mail_services/source_test_time.h"
#include "tests/support/fake_programs.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/http_peer.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

using namespace mail;
using namespace std::chrono_literals;
using testsupport::PeerAnswer;
using testsupport::RecordedRequest;
using testsupport::runTask;

using testsupport::athens;
using testsupport::testNow;

namespace {

// The default refresh token, r2, differs from the r1 that sources start with, so a test can see
// that the new one was passed on. An empty refresh leaves the field out. Values go into the JSON
// unescaped and must not hold quotes or backslashes.
QByteArray token(const QByteArray &access, int expiresIn = 3600, const QByteArray &refresh = "r2")
{
    return "{\"access_token\":\"" + access + "\",\"expires_in\":" + QByteArray::number(expiresIn)
           + (refresh.isEmpty() ? QByteArray() : ",\"refresh_token\":\"" + refresh + "\"") + "}";
}

// Both services on the peer, with limits that a stall reaches soon.
MicrosoftService serviceOn(const testsupport::HttpPeer &peer, std::chrono::milliseconds signInIdle = 10s)
{
    return {peer.url(QStringLiteral("/")), peer.url(QStringLiteral("/v1.0")), 2s, 2s, signInIdle};
}

QUrlQuery formOf(const RecordedRequest &request)
{
    // A form body writes a space as +, which QUrlQuery does not turn back. The swap comes before
    // parsing, while a real plus is still %2B and stays untouched: User.Read+Mail.Read becomes
    // "User.Read Mail.Read".
    return QUrlQuery(QString::fromUtf8(request.body).replace(u'+', u' '));
}

class MicrosoftSourceTest : public testing::Test {
protected:
    // A refresh of nullopt means signed out. The callback writes into this fixture, so a source
    // must not outlive it; the tests keep theirs as locals.
    MicrosoftSource source(std::optional<QString> refresh = QStringLiteral("r1"), MicrosoftMailbox mailbox = {},
                           std::chrono::milliseconds signInIdle = 10s)
    {
        return MicrosoftSource(
            QStringLiteral("app-id"), std::move(refresh), [this](QString kept) { keptTokens.append(kept); },
            std::move(mailbox), serviceOn(peer, signInIdle), clock);
    }
    void answer(const QByteArray &body, int status = 200) { peer.enqueue(PeerAnswer::reply(status, body)); }

    testsupport::HttpPeer peer;
    testsupport::FixedClock clock{testNow, athens};
    QStringList keptTokens;
};

TEST_F(MicrosoftSourceTest, ListsPagesOnGraphOnlyUpToTheLimitWithARenewedToken)
{
    answer(token("a1", 3600));
    // 21 pages of 100: the count reaches 2,000 with the 20th, which ends the list.
    for (int page = 0; page < 21; ++page) {
        // Ids run on over the pages as page * 100 + i, so a skipped or repeated page would show:
        // the last message taken is page 19, i 99, which is m1999.
        QByteArray values;
        for (int i = 0; i < 100; ++i)
            values += (i ? "," : "") + QByteArray(R"({"id":"m)") + QByteArray::number(page * 100 + i)
                      + R"(","receivedDateTime":"2026-03-10T09:15:42Z","subject":"Σ","hasAttachments":true,
                           "from":{"emailAddress":{"address":"a@b.gr","name":"Κάβα"}}})";
        answer("{\"value\":[" + values + "],\"@odata.nextLink\":\"" + peer.url(QStringLiteral("/v1.0/next")).toEncoded()
               + "\"}");
    }
    MicrosoftSource mailbox = source(
        QStringLiteral("r1"), {QStringLiteral("me@x.gr"), QStringLiteral("AA/b+c="), QStringLiteral("Παραγγελίες")});
    EXPECT_EQ(mailbox.label(), QStringLiteral("me@x.gr · Παραγγελίες"));
    const QList<MailHeader> headers = runTask(mailbox.list(2));

    ASSERT_EQ(headers.size(), 2000);
    EXPECT_EQ(headers.at(1999).id, QStringLiteral("m1999"));
    EXPECT_EQ(headers.first().fromEmail, QStringLiteral("a@b.gr"));
    EXPECT_EQ(headers.first().fromName, QStringLiteral("Κάβα"));
    // 09:15:42 UTC is 11:15 in Athens in early March, and the seconds are dropped.
    EXPECT_EQ(headers.first().date, QDateTime(QDate(2026, 3, 10), QTime(11, 15), athens));
    EXPECT_TRUE(headers.first().hasAttachments);
    // One renewal and 20 pages; the 21st page stays in the queue, unasked.
    ASSERT_EQ(peer.requests().size(), 21);

    const RecordedRequest &renewal = peer.requests().at(0);
    EXPECT_EQ(renewal.path, QStringLiteral("/common/oauth2/v2.0/token"));
    const QUrlQuery form = formOf(renewal);
    EXPECT_EQ(form.queryItemValue(QStringLiteral("grant_type")), QStringLiteral("refresh_token"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("refresh_token")), QStringLiteral("r1"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("client_id")), QStringLiteral("app-id"));
    // A renewal for reading does not ask for the right to send; sendOrder gets a token of its own
    // for that.
    EXPECT_EQ(form.queryItemValue(QStringLiteral("scope")),
              QStringLiteral("openid profile offline_access User.Read Mail.Read"));
    EXPECT_EQ(keptTokens, QStringList{QStringLiteral("r2")});

    const RecordedRequest &first = peer.requests().at(1);
    // The folder id is one path segment, so its /, + and = go as %2F, %2B and %3D; a raw slash
    // would name another resource.
    EXPECT_TRUE(first.target.startsWith("/v1.0/me/mailFolders/AA%2Fb%2Bc%3D/messages?"));
    EXPECT_EQ(first.header("Authorization"), "Bearer a1");
    EXPECT_EQ(first.query.queryItemValue(QStringLiteral("$filter"), QUrl::FullyDecoded),
              QStringLiteral("receivedDateTime ge 2026-03-08T12:00:30Z"));
    EXPECT_EQ(first.query.queryItemValue(QStringLiteral("$top")), QStringLiteral("100"));
    EXPECT_EQ(peer.requests().at(2).path, QStringLiteral("/v1.0/next"));
    EXPECT_EQ(peer.requests().at(2).header("Authorization"), "Bearer a1");
}

TEST_F(MicrosoftSourceTest, APagingLinkOffGraphIsNotFollowed)
{
    // The request for a next page carries the access token, so a link to another host must be
    // passed over. The second link differs from the peer's address in the port alone, which shows
    // that the port counts too. The first page is still returned, without a failure.
    for (const QByteArray &link : {QByteArray("https://evil.test/v1.0/next"),
                                   "http://127.0.0.1:" + QByteArray::number(peer.port() + 1) + "/v1.0/next"}) {
        answer(token("a1"));
        answer(R"({"value":[{"id":"m1","receivedDateTime":"2026-03-10T09:15:42Z"}],"@odata.nextLink":")" + link
               + "\"}");
        MicrosoftSource mailbox = source();
        EXPECT_EQ(runTask(mailbox.list(3)).size(), 1);
    }
    // Two rounds, each with one renewal and one page.
    EXPECT_EQ(peer.requests().size(), 4);
}

TEST_F(MicrosoftSourceTest, RenewsAnAccessTokenThatExpiresWithinTwoMinutes)
{
    // The last field counts the token requests over two lists. With a fixed clock the lifetime
    // alone decides: 100 s is under the margin of 120 s, so the second list renews again, while
    // 600 s is above it. A lifetime that is null, negative or absurdly large counts as 3600 s and
    // needs one renewal.
    const struct {
        const char *name;
        QByteArray expiresIn;
        qsizetype renewals;
    } cases[] = {
        {"expires in 100 s", "100", 2}, {"expires in 10 min", "600", 1}, {"absent: an hour", "null", 1},
        {"negative: an hour", "-5", 1}, {"absurd: an hour", "1e300", 1},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        testsupport::HttpPeer graph;
        auto answerOn = [&graph](const QByteArray &body) { graph.enqueue(PeerAnswer::reply(200, body)); };
        MicrosoftSource mailbox(QStringLiteral("app-id"), QStringLiteral("r1"), {}, {}, serviceOn(graph), clock);
        // This answer holds no refresh token, so the second renewal in the 100 s case has to use
        // r1 again.
        const QByteArray renewal = "{\"access_token\":\"a\",\"expires_in\":" + entry.expiresIn + "}";
        answerOn(renewal);
        answerOn(R"({"value":[]})");
        // The queue must match the order of requests: a second renewal stands between the two
        // lists.
        if (entry.renewals == 2)
            answerOn(renewal);
        answerOn(R"({"value":[]})");
        runTask(mailbox.list(3));
        runTask(mailbox.list(3));
        qsizetype renewals = 0;
        for (const RecordedRequest &request : graph.requests())
            renewals += request.path.endsWith(QStringLiteral("/token"));
        EXPECT_EQ(renewals, entry.renewals);
    }
}

// The kept access token serves every later request whole (handing it out once
// moved it out of the source).
TEST_F(MicrosoftSourceTest, AKeptAccessTokenServesEveryLaterRequest)
{
    answer(token("a1", 3600));
    for (int list = 0; list < 3; ++list)
        answer(R"({"value":[]})");
    MicrosoftSource mailbox = source();
    for (int list = 0; list < 3; ++list)
        runTask(mailbox.list(3));
    ASSERT_EQ(peer.requests().size(), 4);
    for (qsizetype at = 1; at < 4; ++at)
        EXPECT_EQ(peer.requests().at(at).header("Authorization"), "Bearer a1") << at;
}

TEST_F(MicrosoftSourceTest, FailuresOfTheServiceAreItsStatusOrAGreekMessage)
{
    const QByteArray longBody(400, 'e');
    const QByteArray tooManyValues = "{\"value\":[" + QByteArray("0,").repeated(600'000) + "0]}";
    // Failures are told apart by where they occur. A renewal refused with invalid_grant asks for a
    // new sign-in, a bad status from Graph is quoted with at most 300 characters of its body, and
    // a 200 that is no JSON gives the status alone. Without a refresh token the source has nothing
    // to send, so that case queues no answer.
    const struct {
        const char *name;
        std::optional<QString> refresh;
        QList<PeerAnswer> answers;
        QString message;
    } cases[] = {
        {"no refresh token",
         std::nullopt,
         {},
         QStringLiteral("Χρειάζεται σύνδεση: Ρυθμίσεις → «Σύνδεση με Microsoft».")},
        {"renewal refused",
         QStringLiteral("r1"),
         {PeerAnswer::reply(400, R"({"error":"invalid_grant","error_description":"revoked"})")},
         QStringLiteral("Η σύνδεση με τη Microsoft έληξε. Ρυθμίσεις → «Σύνδεση με Microsoft».")},
        {"renewal unanswered",
         QStringLiteral("r1"),
         {PeerAnswer().drop(), PeerAnswer().drop()},
         QStringLiteral("Η σύνδεση με την υπηρεσία διακόπηκε πριν ολοκληρωθεί η απάντηση.")},
        {"Graph refuses",
         QStringLiteral("r1"),
         {PeerAnswer::reply(200, token("a")), PeerAnswer::reply(401, longBody)},
         QStringLiteral("Microsoft: 401 ") + QString(300, u'e')},
        {"a gateway's page",
         QStringLiteral("r1"),
         {PeerAnswer::reply(200, token("a")), PeerAnswer::reply(502, "<html>")},
         QStringLiteral("Microsoft: 502 <html>")},
        {"Graph stalls",
         QStringLiteral("r1"),
         {PeerAnswer::reply(200, token("a")), PeerAnswer().stall()},
         QStringLiteral("Η υπηρεσία δεν απάντησε εγκαίρως.")},
        {"an answer that is no JSON",
         QStringLiteral("r1"),
         {PeerAnswer::reply(200, token("a")), PeerAnswer::reply(200, "<html>")},
         QStringLiteral("Microsoft: 200")},
        // Not taken for an expired sign-in.
        {"a renewal of too many values",
         QStringLiteral("r1"),
         {PeerAnswer::reply(200, tooManyValues)},
         QStringLiteral("Η απάντηση της Microsoft ήταν υπερβολικά μεγάλη και δεν διαβάστηκε.")},
        {"an answer of too many values",
         QStringLiteral("r1"),
         {PeerAnswer::reply(200, token("a")), PeerAnswer::reply(200, tooManyValues)},
         QStringLiteral("Η απάντηση της Microsoft ήταν υπερβολικά μεγάλη και δεν διαβάστηκε.")},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        for (const PeerAnswer &reply : entry.answers)
            peer.enqueue(reply);
        // A new source holds no access token yet, so a case that has a refresh token begins with a
        // renewal, which is why the Graph cases queue a token first.
        MicrosoftSource mailbox = source(entry.refresh);
        EXPECT_EQ(failureOf(mailbox.list(3)), entry.message);
    }
}

TEST_F(MicrosoftSourceTest, ReadsATextBodyOrAnHtmlOneAndTheFileAttachments)
{
    // The queue follows the path of read: renewal, message, then attachments because
    // hasAttachments is true. The last answer is for the second read, where it is false and
    // nothing more is asked.
    answer(token("a1"));
    answer(R"({"subject":"Παραγγελία","from":{"emailAddress":{"address":"a@b.gr","name":"Κάβα"}},
               "body":{"contentType":"html","content":"<p>2 κιβ σόδα</p><p>1 τονικ</p>"},"hasAttachments":true})");
    answer(R"({"value":[
        {"@odata.type":"#microsoft.graph.fileAttachment","name":"order.docx","contentBytes":"UEs="},
        {"@odata.type":"#microsoft.graph.itemAttachment","name":"fwd.msg"}]})");
    answer(R"({"subject":"s","body":{"contentType":"text","content":"<b>3 λεμόνια</b>"},"hasAttachments":false})");
    MicrosoftSource mailbox = source();

    const MailRead read = runTask(mailbox.read(QStringLiteral("AAM/k=")));
    // The HTML paragraphs have become lines. The attached item, which is not a file, is passed
    // over without a note, while the docx file is named as unreadable.
    expectRead(read, {QStringLiteral("a@b.gr"),
                      QStringLiteral("Κάβα"),
                      QStringLiteral("Παραγγελία"),
                      QStringLiteral("2 κιβ σόδα\n1 τονικ"),
                      {QStringLiteral("2 κιβ σόδα"), QStringLiteral("1 τονικ")},
                      {QStringLiteral("order.docx: τύπος αρχείου που δεν διαβάζεται")}});
    ASSERT_EQ(peer.requests().size(), 3);
    EXPECT_TRUE(peer.requests().at(1).target.startsWith("/v1.0/me/messages/AAM%2Fk%3D?"));
    EXPECT_EQ(peer.requests().at(1).header("Prefer"), "outlook.body-content-type=\"text\"");
    EXPECT_EQ(peer.requests().at(2).target, "/v1.0/me/messages/AAM%2Fk%3D/attachments");

    // The body is declared as text, so what looks like tags is kept as it is. The token is still
    // held, so this read costs one request.
    EXPECT_EQ(runTask(mailbox.read(QStringLiteral("x"))).content, QStringLiteral("<b>3 λεμόνια</b>"));
    EXPECT_EQ(peer.requests().size(), 4);
}

TEST_F(MicrosoftSourceTest, SendsTheWorkbookWithATokenForSendingAlone)
{
    // The refresh token in this answer must not be passed on: keptTokens is expected to stay empty
    // after the sending.
    answer(token("s1", 3600, "ignored"));
    peer.enqueue(PeerAnswer::reply(202));
    MicrosoftSource mailbox = source();
    // The length is given with the bytes, so they are taken as binary data; these four appear
    // below in base64 as UEsDBA==.
    runTask(mailbox.sendOrder(QStringLiteral("office@x.gr"), QStringLiteral("Παραγγελία"), QStringLiteral("Συνημμένη"),
                              QStringLiteral("order.xlsx"), QByteArray("PK\x03\x04", 4)));
    ASSERT_EQ(peer.requests().size(), 2);
    EXPECT_EQ(formOf(peer.requests().at(0)).queryItemValue(QStringLiteral("scope")), QStringLiteral("Mail.Send"));
    EXPECT_TRUE(keptTokens.isEmpty());
    const RecordedRequest &sent = peer.requests().at(1);
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, QStringLiteral("/v1.0/me/sendMail"));
    EXPECT_EQ(sent.header("Authorization"), "Bearer s1");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(
        sent.body,
        QStringLiteral(R"({"message":{"subject":"Παραγγελία","body":{"contentType":"Text","content":"Συνημμένη"},)"
                       R"("toRecipients":[{"emailAddress":{"address":"office@x.gr"}}],)"
                       R"("attachments":[{"@odata.type":"#microsoft.graph.fileAttachment",)"
                       R"("name":"order.xlsx","contentBytes":"UEsDBA=="}]},"saveToSentItems":true})")
            .toUtf8());

    // Sending asks for a token each time: s1 would still be valid for an hour, yet s2 and s3 are
    // used up ahead of the answers to the mail itself.
    answer(token("s2"));
    peer.enqueue(PeerAnswer::reply(400, "{}"));
    EXPECT_EQ(failureOf(mailbox.sendOrder({}, {}, {}, {}, {})), QStringLiteral("Microsoft: 400"));
    answer(token("s3"));
    peer.enqueue(PeerAnswer().stall());
    EXPECT_EQ(failureOf(mailbox.sendOrder({}, {}, {}, {}, {})), QStringLiteral("Η υπηρεσία δεν απάντησε εγκαίρως."));
    // Here the renewal itself is refused. Sending quotes the service's description, where listing
    // gives a fixed text about an expired sign-in.
    answer(R"({"error":"invalid_grant","error_description":"AADSTS70008: revoked"})", 400);
    EXPECT_EQ(failureOf(mailbox.sendOrder({}, {}, {}, {}, {})), QStringLiteral("Microsoft: AADSTS70008: revoked"));
    MicrosoftSource signedOut = source(std::nullopt);
    EXPECT_EQ(failureOf(signedOut.sendOrder({}, {}, {}, {}, {})), QStringLiteral("Χρειάζεται σύνδεση με Microsoft."));
}

TEST_F(MicrosoftSourceTest, FoldersAreWalkedDepthFirstWithPathLabels)
{
    answer(token("a1"));
    // childFolderCount just decides whether children are asked for: c1 says 2 and gets one back,
    // while t2 says 0 and g1 says nothing, so neither causes a request.
    answer(R"({"value":[{"id":"t/1","displayName":"Top","childFolderCount":1},
                        {"id":"t2","displayName":"Next","childFolderCount":0}]})");
    answer(R"({"value":[{"id":"c1","displayName":"Child","childFolderCount":2}]})");
    answer(R"({"value":[{"id":"g1","displayName":"Grandchild"}]})");
    MicrosoftSource mailbox = source();
    const auto folders = runTask(mailbox.folders());
    // A folder's subtree is finished before its next sibling, so t2 comes last although it arrived
    // in the first answer.
    const QList<std::pair<QString, QString>> expected = {{QStringLiteral("t/1"), QStringLiteral("Top")},
                                                         {QStringLiteral("c1"), QStringLiteral("Top/Child")},
                                                         {QStringLiteral("g1"), QStringLiteral("Top/Child/Grandchild")},
                                                         {QStringLiteral("t2"), QStringLiteral("Next")}};
    EXPECT_EQ(folders, expected);
    ASSERT_EQ(peer.requests().size(), 4);
    EXPECT_EQ(peer.requests().at(1).path, QStringLiteral("/v1.0/me/mailFolders"));
    EXPECT_TRUE(peer.requests().at(2).target.startsWith("/v1.0/me/mailFolders/t%2F1/childFolders?"));
    EXPECT_EQ(peer.requests().at(3).path, QStringLiteral("/v1.0/me/mailFolders/c1/childFolders"));
}

// The browser: it asks the listener for an icon and for a stale sign-in's
// redirect first (both 404), then follows the redirect with what the test sets.
class SignInTest : public MicrosoftSourceTest {
protected:
    SignInTest()
    {
        // The fake is a shell script that feeds the Python text to the interpreter on standard
        // input, with the address and the shared folder as arguments. The quotes around PY keep
        // the shell from expanding anything in that text, and the closing PY must stand alone on
        // its line, which the newline at the end of browser provides.
        programs.add(QStringLiteral("xdg-open"), "exec /usr/bin/python3 - \"$1\" \"" + programs.folder().toUtf8()
                                                     + "\" <<'PY'\n" + browser + "PY\n");
    }
    // The browser process inherits this variable, so it must be set before signIn. The script
    // replaces STATE with the state found in the address it was given, which a test cannot know
    // beforehand.
    void redirectWith(const QByteArray &query) { qputenv("BROWSER_REDIRECT", query); }
    // What the browser saved. Its last page may still be on its way when the
    // sign-in has ended, so the event loop runs while it waits.
    QByteArray saved(const char *name) const
    {
        // The wait is at most 500 times 20 ms, ten seconds; if the file never comes, the result is
        // an empty array.
        QFile file(programs.folder() + u'/' + QLatin1String(name));
        for (int tries = 0; tries < 500 && !file.exists(); ++tries) {
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The icon request carries the right state on a wrong path, the stale one a wrong state on the
    // right path, so a listener that skipped either check would end the sign-in early. The page is
    // written last and renamed into place: once "page" exists it is whole, and the statuses are
    // there too. Without BROWSER_REDIRECT the script stores the address and leaves.
    static constexpr char browser[] = R"(import os, sys, urllib.parse, urllib.request, urllib.error
address, folder = sys.argv[1], sys.argv[2]
open(os.path.join(folder, 'authorize'), 'w').write(address)
query = dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(address).query))
redirect = os.environ.get('BROWSER_REDIRECT')
if redirect is None:
    sys.exit(0)
def get(url):
    try:
        with urllib.request.urlopen(url, timeout=10) as answer:
            return answer.status, answer.read()
    except urllib.error.HTTPError as error:
        return error.code, b''
statuses = [get(query['redirect_uri'] + '/favicon.ico?state=' + query['state'])[0],
            get(query['redirect_uri'] + '/?state=stale&code=old')[0]]
status, page = get(query['redirect_uri'] + '/?' + redirect.replace('STATE', query['state']))
statuses.append(status)
open(os.path.join(folder, 'statuses'), 'w').write(' '.join(map(str, statuses)))
open(os.path.join(folder, 'page.part'), 'wb').write(page)
os.rename(os.path.join(folder, 'page.part'), os.path.join(folder, 'page'))
)";

    testsupport::FakePrograms programs;
};

TEST_F(SignInTest, SignsInWithPkceThroughTheLoopbackRedirect)
{
    redirectWith("state=STATE&code=c0de");
    // The first answer serves the exchange of the code, the second the account request. With mail
    // null, the address is taken from userPrincipalName.
    answer(token("a1", 3600, "r-new"));
    answer(R"({"mail":null,"userPrincipalName":"me@x.onmicrosoft.com"})");
    MicrosoftSource mailbox = source(std::nullopt);
    QStringList steps;
    QObject::connect(&msSignInStep(), &SignInStep::changed, [&steps](const QString &text) { steps.append(text); });

    EXPECT_EQ(runTask(mailbox.signIn()), QStringLiteral("me@x.onmicrosoft.com"));
    // Clearing the shared step fires changed as well, which is where the empty second text comes
    // from.
    msSignInStep().set({});
    EXPECT_EQ(steps, (QStringList{QStringLiteral("Στοιχεία λογαριασμού…"), QString()}));
    EXPECT_EQ(mailbox.label(), QStringLiteral("me@x.onmicrosoft.com · Εισερχόμενα"));
    EXPECT_EQ(keptTokens, QStringList{QStringLiteral("r-new")});
    EXPECT_TRUE(saved("page").contains("✔ Συνδεθήκατε"));
    EXPECT_TRUE(saved("page").contains("<title>Brevanto</title>"));
    EXPECT_EQ(saved("statuses"), "404 404 200");

    const QUrl authorize(QString::fromUtf8(saved("authorize")));
    EXPECT_EQ(authorize.path(), QStringLiteral("/common/oauth2/v2.0/authorize"));
    const QUrlQuery asked(authorize);
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("client_id")), QStringLiteral("app-id"));
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("response_type")), QStringLiteral("code"));
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded),
              QStringLiteral("openid profile offline_access User.Read Mail.Read Mail.Send"));
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("prompt")), QStringLiteral("select_account"));
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("state")).size(), 22);
    const QString redirectUri = asked.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
    EXPECT_TRUE(redirectUri.startsWith(QStringLiteral("http://localhost:")));

    ASSERT_EQ(peer.requests().size(), 2);
    const QUrlQuery exchange = formOf(peer.requests().at(0));
    const QString verifier = exchange.queryItemValue(QStringLiteral("code_verifier"));
    EXPECT_EQ(verifier.size(), 64);
    // PKCE ties the two requests together: the browser's address holds just the hash, and the
    // verifier follows in the exchange. The test computes the hash again from the verifier it
    // received.
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("code_challenge")).toLatin1(),
              platform::toBase64Url(platform::sha256(verifier.toLatin1())));
    EXPECT_EQ(exchange.queryItemValue(QStringLiteral("grant_type")), QStringLiteral("authorization_code"));
    EXPECT_EQ(exchange.queryItemValue(QStringLiteral("code")), QStringLiteral("c0de"));
    // OAuth wants the same redirect address in both requests, and the listener's port is part of
    // it.
    EXPECT_EQ(exchange.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded), redirectUri);
    EXPECT_EQ(peer.requests().at(1).path, QStringLiteral("/v1.0/me"));
    EXPECT_EQ(peer.requests().at(1).header("Authorization"), "Bearer a1");
}

TEST_F(SignInTest, ACancelledSignInShowsItsPageAndTheReason)
{
    // The state is right, so the listener accepts this redirect as the end of the sign-in. The +
    // signs are spaces, and the reason reaches the message decoded. No code came, so nothing is
    // exchanged and the peer sees no request.
    redirectWith("state=STATE&error=access_denied&error_description=The+user+cancelled");
    MicrosoftSource mailbox = source(std::nullopt);
    EXPECT_EQ(failureOf(mailbox.signIn()), QStringLiteral("Η Microsoft δεν έδωσε σύνδεση: The user cancelled"));
    EXPECT_TRUE(saved("page").contains("Η σύνδεση δεν έγινε"));
    EXPECT_TRUE(peer.requests().isEmpty());
}

TEST_F(SignInTest, GivesUpWhenTheBrowserNeverComesBack)
{
    // The variable outlasts the test that set it; were it still there, the browser would answer
    // and the wait would not run out.
    qunsetenv("BROWSER_REDIRECT");
    MicrosoftSource mailbox = source(std::nullopt, {}, 300ms);
    EXPECT_EQ(failureOf(mailbox.signIn()),
              QStringLiteral("Η σύνδεση με τη Microsoft δεν ολοκληρώθηκε (έκλεισε η σελίδα ή άργησε)."));

    // Windows opens the page through its URL handler.
    programs.addRecorder(QStringLiteral("rundll32"));
    // The override holds for the whole process, so it is taken back as soon as the sign-in has
    // ended, and the result is checked after that.
    platform::overrideOnWindows(true);
    MicrosoftSource onWindows = source(std::nullopt, {}, 300ms);
    const QString failure = failureOf(onWindows.signIn());
    platform::overrideOnWindows(std::nullopt);
    EXPECT_EQ(failure, QStringLiteral("Η σύνδεση με τη Microsoft δεν ολοκληρώθηκε (έκλεισε η σελίδα ή άργησε)."));
    const QStringList opened = programs.awaitRecordedArguments(QStringLiteral("rundll32"));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.at(0), QStringLiteral("url.dll,FileProtocolHandler"));
    EXPECT_TRUE(opened.at(1).startsWith(peer.url(QStringLiteral("/common/oauth2/v2.0/authorize?")).toString()));

    // This source has neither the peer's addresses nor a short wait: an empty application ID must
    // end the sign-in with its own message.
    MicrosoftSource withoutApp(QString(), std::nullopt, {});
    EXPECT_EQ(failureOf(withoutApp.signIn()),
              QStringLiteral("Λείπει το Application (client) ID της εφαρμογής στη Microsoft."));
}

}  // namespace
