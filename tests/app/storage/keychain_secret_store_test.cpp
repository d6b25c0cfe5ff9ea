// The secret store against a real Secret Service (gnome-keyring on a private
// D-Bus session that the test starts itself).
#include "app/storage/storage.h"
#include "platform/keychain_secret_store.h"

#include "tests/support/coro.h"
#include "tests/support/secret_service.h"

#include <QProcess>

#include <gtest/gtest.h>

using testsupport::runTask;

namespace {

// What the Secret Service holds for the name, asked by another program.
QByteArray lookedUpBySecretTool(const QString &name)
{
    // The attributes must match those the store saves under, or the lookup finds nothing. If the
    // tool fails or takes longer than ten seconds, whatever it has printed so far is returned,
    // usually nothing, and the caller's comparison fails.
    QProcess lookup;
    lookup.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("server"),
                                                 QStringLiteral("Brevanto"), QStringLiteral("user"), name});
    lookup.waitForFinished(10000);
    return lookup.readAllStandardOutput();
}

using RealSecretService = SecretServiceTest;

}  // namespace

TEST_F(RealSecretService, AStoreThatCannotAnswerIsToldApartFromAnAbsentSecret)
{
    // The bus is up at this point but the keyring has not been started, so requests reach no
    // secret store. A read then reports failed with no value, and a write returns false.
    ASSERT_FALSE(session->address().isEmpty());
    platform::KeychainSecretStore store;
    const platform::SecretRead unreachable = runTask(store.read(QStringLiteral("imap_password")));
    EXPECT_TRUE(unreachable.failed);
    EXPECT_EQ(unreachable.value, std::nullopt);
    EXPECT_FALSE(runTask(store.write(QStringLiteral("imap_password"), QStringLiteral("x"))));

    // The same store object is used again once the keyring runs, so the earlier failure must not
    // stick. The value is none as before, and only the failed flag tells the two cases apart.
    ASSERT_TRUE(session->startKeyring());
    const platform::SecretRead absent = runTask(store.read(QStringLiteral("imap_password")));
    EXPECT_FALSE(absent.failed);
    EXPECT_EQ(absent.value, std::nullopt);
}

TEST_F(RealSecretService, SecretsRoundTripThroughTheKeyring)
{
    ASSERT_TRUE(session->startKeyring());
    app::Storage storage;
    // The token mixes Greek letters with punctuation and is over 3000 characters long, so neither
    // encoding nor length may alter it.
    const QString token = QStringLiteral("1//0g-refresh_ΤΟΚΕΝ/") + QString(3000, u'x');
    runTask(storage.setSecret(QStringLiteral("ms_refresh"), token));
    EXPECT_EQ(runTask(storage.secret(QStringLiteral("ms_refresh"))), token);
    runTask(storage.setSecret(QStringLiteral("ms_refresh"), QStringLiteral("νέο")));
    EXPECT_EQ(runTask(storage.secret(QStringLiteral("ms_refresh"))), QStringLiteral("νέο"));
    EXPECT_EQ(lookedUpBySecretTool(QStringLiteral("ms_refresh")), "νέο") << "kept in the Secret Service itself";

    // An empty secret is a stored value and must not read back as an absent one.
    runTask(storage.setSecret(QStringLiteral("imap_password"), QStringLiteral("")));
    EXPECT_EQ(runTask(storage.secret(QStringLiteral("imap_password"))), QStringLiteral(""));

    // Writing none deletes the secret. The check uses readSecret because its failed flag shows
    // that the secret is really gone and not merely unreadable.
    runTask(storage.setSecret(QStringLiteral("ms_refresh"), std::nullopt));
    const platform::SecretRead gone = runTask(storage.readSecret(QStringLiteral("ms_refresh")));
    EXPECT_FALSE(gone.failed);
    EXPECT_EQ(gone.value, std::nullopt);

    platform::KeychainSecretStore store;
    EXPECT_TRUE(runTask(store.remove(QStringLiteral("ms_refresh")))) << "deleting what is not there is no failure";
}
