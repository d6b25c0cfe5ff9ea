/*
 * Runs the whole browser sign-in against fakes: a shell script takes the place of xdg-open and
 * acts as the browser, while the scripted peer answers the code exchange. The script leaves two
 * files, the address it was given and the answers it got, which the tests read once the sign-in
 * has ended. The fake program and the peer's answers have to be in place before a sign-in starts,
 * because it uses both as it runs. The callback port is a fixed one on the loopback address, so
 * these cases cannot share the machine with another holder of that port.
 */
#include "app/account/account_sign_in.h"
#include "app/system/error_text.h"
#include "platform/loopback_listener.h"

#include "tests/app/account_state_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/fake_programs.h"

#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <QThread>
#include <QUrlQuery>

using namespace app;
using testsupport::PeerAnswer;
using testsupport::runTask;

namespace {

// A browser that follows the sign-in address: it first asks for its site icon,
// then for whatever other page calls the callback (`forged`, when given), then
// comes back to the callback that the address names, with the query given,
// and writes down what the program answered to each.
QByteArray browserScript(const QString &record, const QString &callbackQuery, const QString &forged = {})
{
    // The closing & puts the Python part in the background, so the script returns while its
    // requests still wait for the program's answers. The inserted values stand between single
    // quotes in the shell text and so must hold none themselves. A 200 is noted with its body; a
    // 404 is raised as an HTTPError and noted as the bare number.
    return QStringLiteral(R"(echo "$1" > '%1.url'
/usr/bin/python3 - '%1' '%2' '%3' "$1" <<'PY' &
import sys, urllib.request, urllib.error, urllib.parse
record, query, forged, address = sys.argv[1:5]
def fetch(path):
    try:
        with urllib.request.urlopen('http://127.0.0.1:3457' + path, timeout=10) as answer:
            return '%d %s' % (answer.status, answer.read().decode('utf-8'))
    except urllib.error.HTTPError as error:
        return '%d' % error.code
callback = urllib.parse.urlsplit(dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(address).query))['redirect_to'])
paths = ['/favicon.ico'] + ([forged] if forged else []) + [callback.path + '?' + callback.query + '&' + query]
lines = [fetch(path) for path in paths]
open(record + '.answers', 'w', encoding='utf-8').write('\n'.join(lines))
PY
)")
        .arg(record, callbackQuery, forged)
        .toUtf8();
}

// Gives an empty string when the file never appears or cannot be opened, so the caller's
// expectation fails instead of the test hanging. 250 tries with 20 ms of sleep each make a wait of
// at least five seconds.
QString fileText(const QString &path)
{
    // The answers are written out while the event loop runs.
    for (int tries = 0; tries < 250 && !QFile::exists(path); ++tries) {
        // This returns as soon as no event is pending, up to 50 ms, so the sleep after it is what
        // paces the loop.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

}  // namespace

class GoogleSignIn : public AccountStateTest {
protected:
    // A common prefix and no file itself: the script adds ".url" and ".answers" to it.
    QString record() const { return m_programs.folder() + QStringLiteral("/browser"); }
    testsupport::FakePrograms m_programs;
};

TEST_F(GoogleSignIn, TheRedirectsCodeIsExchangedWithTheVerifierOfTheChallenge)
{
    m_programs.add(QStringLiteral("xdg-open"), browserScript(record(), QStringLiteral("code=c0de")));
    m_peer.enqueue(PeerAnswer::reply(200, authReply(QStringLiteral("a"), QStringLiteral("r"))));
    const auto client = std::make_shared<KolvAccountClient>(peerService());
    const AccountSession session = runTask(signInWithGoogle(client));
    EXPECT_EQ(session.refreshToken, QStringLiteral("r"));

    const QUrl address(fileText(record() + QStringLiteral(".url")));
    const QUrlQuery query(address);
    EXPECT_EQ(address.path(), QStringLiteral("/auth/v1/authorize"));
    // The state travels inside the redirect_to address, not beside it, so it is looked for in the
    // nested query below.
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("state")));
    // FullyDecoded undoes the percent-encoding of the nested address, which can then be parsed as
    // an address with a query of its own.
    const QUrl callback(query.queryItemValue(QStringLiteral("redirect_to"), QUrl::FullyDecoded));
    EXPECT_EQ(callback.adjusted(QUrl::RemoveQuery), QUrl(QStringLiteral("http://127.0.0.1:3457/auth/callback")));
    EXPECT_GE(QUrlQuery(callback).queryItemValue(QStringLiteral("state")).size(), 32);
    ASSERT_EQ(m_peer.requests().size(), 1);
    const auto body = bodyOf(m_peer.requests()[0]);
    EXPECT_EQ(body["auth_code"], "c0de");
    // The address carried only the challenge and the exchange carries the verifier. Computing the
    // challenge again from the verifier shows that the two belong to the same sign-in.
    EXPECT_EQ(codeChallenge(QString::fromStdString(body["code_verifier"].get<std::string>())),
              query.queryItemValue(QStringLiteral("code_challenge")));

    const QStringList answers = fileText(record() + QStringLiteral(".answers")).split(QLatin1Char('\n'));
    // One answer for the icon and one for the callback; the assertion guards the indexing below.
    ASSERT_EQ(answers.size(), 2);
    // Other paths get 404 and the wait goes on.
    EXPECT_EQ(answers[0], QStringLiteral("404"));
    EXPECT_TRUE(answers[1].startsWith(QStringLiteral("200 <!doctype html>")));
    EXPECT_TRUE(answers[1].contains(QStringLiteral("Η σύνδεση ολοκληρώθηκε.")));
}

// Another page on this computer calls the callback with a code of its own:
// without the sign-in's state it gets 404 and the sign-in waits on for its own.
TEST_F(GoogleSignIn, ACallbackWithoutTheSignInsStateLeavesItWaiting)
{
    // The forged path is fetched after the icon and before the genuine callback, so it arrives
    // while the sign-in is still waiting.
    m_programs.add(QStringLiteral("xdg-open"), browserScript(record(), QStringLiteral("code=c0de"),
                                                             QStringLiteral("/auth/callback?code=f0rged&state=guess")));
    m_peer.enqueue(PeerAnswer::reply(200, authReply(QStringLiteral("a"), QStringLiteral("r"))));
    const auto client = std::make_shared<KolvAccountClient>(peerService());
    EXPECT_EQ(runTask(signInWithGoogle(client)).refreshToken, QStringLiteral("r"));
    // A single exchange, with the genuine code: the forged one never reached the account service.
    ASSERT_EQ(m_peer.requests().size(), 1);
    EXPECT_EQ(bodyOf(m_peer.requests()[0])["auth_code"], "c0de");
    const QStringList answers = fileText(record() + QStringLiteral(".answers")).split(QLatin1Char('\n'));
    ASSERT_EQ(answers.size(), 3);
    EXPECT_EQ(answers[1], QStringLiteral("404"));
    EXPECT_TRUE(answers[2].contains(QStringLiteral("Η σύνδεση ολοκληρώθηκε.")));
}

TEST_F(GoogleSignIn, ARefusalAtGoogleCancelsTheSignIn)
{
    // No answer is queued at the peer, since a refusal has to end the sign-in before any exchange.
    m_programs.add(QStringLiteral("xdg-open"), browserScript(record(), QStringLiteral("error=access_denied")));
    const auto client = std::make_shared<KolvAccountClient>(peerService());
    EXPECT_EQ(failureOf(signInWithGoogle(client)), QStringLiteral("Η σύνδεση με Google ακυρώθηκε."));
    EXPECT_TRUE(m_peer.requests().isEmpty());
    const QString answers = fileText(record() + QStringLiteral(".answers"));
    EXPECT_TRUE(answers.contains(QStringLiteral("Η σύνδεση με Google δεν ολοκληρώθηκε.")));
}

TEST_F(GoogleSignIn, ATakenPortOpensNoBrowserAndTimeOutsAreAccountErrors)
{
    m_programs.addRecorder(QStringLiteral("xdg-open"));
    // The 300 ms limit applies to calls to the peer; the stalled exchange at the end of the test
    // depends on it.
    const auto client = std::make_shared<KolvAccountClient>(peerService(std::chrono::milliseconds(300)));
    {
        // The block ends the holder's life and frees the port, which the next sign-in has to
        // listen on.
        QTcpServer holder;
        ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, googleCallbackPort));
        EXPECT_EQ(failureOf(signInWithGoogle(client)),
                  QStringLiteral("Μια άλλη σύνδεση με Google είναι ήδη σε εξέλιξη (π.χ. στο Vistrel). Ολοκληρώστε "
                                 "την και δοκιμάστε ξανά."));
        EXPECT_TRUE(m_programs.recordedArguments(QStringLiteral("xdg-open")).isEmpty());
    }
    // No callback in time; the port is free again afterwards.
    EXPECT_EQ(failureOf(signInWithGoogle(client, std::chrono::milliseconds(300))),
              QStringLiteral("Έληξε ο χρόνος αναμονής για τη σύνδεση με Google."));
    // Listening succeeds only if the timed-out sign-in has let go of the port. It is closed again
    // because the last sign-in needs it.
    QTcpServer again;
    EXPECT_TRUE(again.listen(QHostAddress::LocalHost, googleCallbackPort));
    again.close();

    // The exchange runs out of time: the same message, not the helper's own.
    m_programs.add(QStringLiteral("xdg-open"), browserScript(record(), QStringLiteral("code=c0de")));
    m_peer.enqueue(PeerAnswer().stall());
    EXPECT_EQ(failureOf(signInWithGoogle(client)), QStringLiteral("Έληξε ο χρόνος αναμονής για τη σύνδεση με Google."));
}

TEST_F(GoogleSignIn, TheStateKeepsTheSessionOfTheSignIn)
{
    m_programs.add(QStringLiteral("xdg-open"), browserScript(record(), QStringLiteral("code=c0de")));
    const auto state = startWith();
    m_peer.enqueue(PeerAnswer::reply(200, authReply(QStringLiteral("a"), QStringLiteral("r"))));
    runTask(state->signInAccountGoogle());
    ASSERT_TRUE(state->session());
    EXPECT_EQ(state->session()->email, QStringLiteral("eleni@example.gr"));
    // The session read back from the secret store equals the one in memory, so nothing is lost on
    // the way through JSON.
    EXPECT_EQ(AccountSession::fromJson(storedSession()), state->session());
}
