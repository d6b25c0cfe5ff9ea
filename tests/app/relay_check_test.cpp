/*
 * Runs AppState's relay check and relay key storage against a scripted HTTP peer and replaceable
 * secret stores. Each test starts its own state with startOver, queues the peer's answers before
 * the calls that use them, then reads the recorded requests or the text from failureOf. An empty
 * text from failureOf means the task succeeded.
 */
#include "app/app_state.h"
#include "app/system/error_text.h"

#include "tests/app/app_state_fixture.h"
#include "tests/app/shown_failure.h"
#include "tests/support/coro.h"
#include "tests/support/http_peer.h"
#include "tests/support/qt_printers.h"

#include <QTemporaryFile>

using testsupport::PeerAnswer;
using testsupport::runTask;

namespace {

class RelayCheckTest : public StartedStateTest {
protected:
    // Init runs to its end before the state is returned, so tests can call it at once. Ownership
    // of the store passes to the state.
    std::unique_ptr<app::AppState> startOver(std::unique_ptr<platform::SecretStore> store)
    {
        auto state = std::make_unique<app::AppState>(app::StateServices{.secretStore = std::move(store)});
        runTask(state->init());
        return state;
    }

    QString address() const { return m_peer.url(QStringLiteral("/relay/")).toString(); }

    testsupport::HttpPeer m_peer;
};

TEST_F(RelayCheckTest, TheTypedKeyElseTheStoredOneAsksForTheLastDay)
{
    auto store = std::make_unique<testsupport::MemorySecretStore>();
    // Taken before the move: only the pointer changes hands, so the reference reaches the store
    // the state uses.
    testsupport::MemorySecretStore &secrets = *store;
    const auto state = startOver(std::move(store));
    // With neither a typed nor a stored key the check fails before it sends anything, so no answer
    // is queued yet.
    EXPECT_EQ(failureOf(state->testRelay(address(), QString())), QStringLiteral("Γράψτε το κλειδί."));
    EXPECT_TRUE(m_peer.requests().isEmpty());

    runTask(state->setRelayKey(QStringLiteral("stored-key")));
    m_peer.enqueue(PeerAnswer::reply(200, R"({"messages":[]})"));
    m_peer.enqueue(PeerAnswer::reply(200, R"({"messages":[]})"));
    runTask(state->testRelay(address(), QString()));
    runTask(state->testRelay(address(), QStringLiteral("typed key")));
    ASSERT_EQ(m_peer.requests().size(), 2);
    EXPECT_EQ(m_peer.requests()[0].path, QStringLiteral("/relay/poll"));
    EXPECT_EQ(m_peer.requests()[0].query.queryItemValue(QStringLiteral("key")), QStringLiteral("stored-key"));
    const qint64 since = m_peer.requests()[0].query.queryItemValue(QStringLiteral("since")).toLongLong();
    // 86,400,000 ms is 24 hours. The minute of tolerance covers the time between the request and
    // this reading of the clock.
    EXPECT_NEAR(double(QDateTime::currentMSecsSinceEpoch() - since), 86'400'000.0, 60'000.0);
    // The space in the typed key has to be encoded in the address, so the value is fully decoded
    // before it is compared.
    EXPECT_EQ(m_peer.requests()[1].query.queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded),
              QStringLiteral("typed key"));
    // The check stores nothing.
    EXPECT_EQ(secrets.secrets.value(QStringLiteral("relay_key")), QStringLiteral("stored-key"));

    // Setting an empty key removes the entry instead of storing an empty value.
    runTask(state->setRelayKey(QString()));
    EXPECT_FALSE(secrets.secrets.contains(QStringLiteral("relay_key")));
}

// Only a web address with a host is asked; any other is refused before a
// source is made, so a file: address is never read.
TEST_F(RelayCheckTest, OnlyWebAddressesWithAHostAreAsked)
{
    const auto state = startOver(std::make_unique<testsupport::MemorySecretStore>());
    QTemporaryFile local;
    // Opening creates the file, so the file: address below names one that exists and its refusal
    // is not due to a missing file.
    ASSERT_TRUE(local.open());
    const QString refused =
        QStringLiteral("Η διεύθυνση της υπηρεσίας πρέπει να αρχίζει με http:// ή https:// και να έχει όνομα.");
    for (const QString &bad :
         {QUrl::fromLocalFile(local.fileName()).toString(), QStringLiteral("qrc:/help/topics.json"),
          QStringLiteral("data:,{}"), QStringLiteral("https://"), QStringLiteral("ftp://relay.example"),
          QStringLiteral("relay.example/poll"), QStringLiteral("http://exa mple.gr")})
        EXPECT_EQ(failureOf(state->testRelay(bad, QStringLiteral("k"))), refused) << bad.toStdString();
    // An empty address has its own message, apart from the one for a malformed address.
    EXPECT_EQ(failureOf(state->testRelay(QString(), QStringLiteral("k"))),
              QStringLiteral("Γράψτε πρώτα τη διεύθυνση της υπηρεσίας."));
}

TEST_F(RelayCheckTest, FailuresNeverCarryTheKey)
{
    const auto state = startOver(std::make_unique<testsupport::MemorySecretStore>());
    const QString key = QStringLiteral("SECRET-KEY-42");
    // A refusal, a server error that echoes the key, a successful status with an array holding the
    // key where an object is expected, and a dropped connection.
    for (PeerAnswer answer : {PeerAnswer::reply(403, "{}"), PeerAnswer::reply(500, key.toUtf8()),
                              PeerAnswer::reply(200, "[\"" + key.toUtf8() + "\"]"), PeerAnswer().drop()}) {
        m_peer.enqueue(std::move(answer));
        const QString shown = failureOf(state->testRelay(address(), key));
        // Shows that the check did fail; an empty text would pass the next line without proving
        // anything.
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_FALSE(shown.contains(key)) << shown.toStdString();
    }
}

TEST_F(RelayCheckTest, AKeyTheStoreDidNotTakeIsReported)
{
    const auto state = startOver(std::make_unique<testsupport::FailingSecretStore>());
    // The store's failure must come out of setRelayKey, or the user would believe the key was
    // kept.
    EXPECT_EQ(failureOf(state->setRelayKey(QStringLiteral("k"))),
              QStringLiteral("Το κλειδί της υπηρεσίας Viber/WhatsApp δεν αποθηκεύτηκε στη συσκευή. Δοκιμάστε ξανά."));
}

}  // namespace
