// The secret store against a real Secret Service (gnome-keyring on a private
// D-Bus session that the test starts itself).
#include "platform/keychain_secret_store.h"
#include "app/storage.h"

#include "tests/support/secret_service.h"
#include "tests/support/coro.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testsupport::runTask;

namespace {

// What the Secret Service holds for the name, asked by another program.
QByteArray lookedUpBySecretTool(const QString &name)
{
    // The wait ends after ten seconds at the latest, and a lookup that finds nothing or never
    // starts gives empty output, so the caller's comparison fails instead of hanging.
    QProcess lookup;
    lookup.start(u"secret-tool"_s, {u"lookup"_s, u"server"_s, u"Brevanto"_s, u"user"_s, name});
    lookup.waitForFinished(10000);
    return lookup.readAllStandardOutput();
}

using RealSecretService = SecretServiceTest;

}  // namespace

TEST_F(RealSecretService, AStoreThatCannotAnswerIsToldApartFromAnAbsentSecret)
{
    // The private bus is already up here but no keyring runs on it yet, so the failure comes from
    // the missing service.
    ASSERT_FALSE(session->address().isEmpty());
    platform::KeychainSecretStore store;
    const platform::SecretRead unreachable = runTask(store.read(u"imap_password"_s));
    EXPECT_TRUE(unreachable.failed);
    EXPECT_EQ(unreachable.value, std::nullopt);
    EXPECT_FALSE(runTask(store.write(u"imap_password"_s, u"x"_s)));

    // The same store object is asked again once the keyring runs, so an earlier failure must not
    // stick to it. The value is empty both times; only the failed flag tells the two cases apart.
    ASSERT_TRUE(session->startKeyring());
    const platform::SecretRead absent = runTask(store.read(u"imap_password"_s));
    EXPECT_FALSE(absent.failed);
    EXPECT_EQ(absent.value, std::nullopt);
}

TEST_F(RealSecretService, SecretsRoundTripThroughTheKeyring)
{
    ASSERT_TRUE(session->startKeyring());
    app::Storage storage;
    // Slashes, Greek letters and 3000 further characters would show a value that is re-encoded or
    // cut on its way.
    const QString token = u"1//0g-refresh_ΤΟΚΕΝ/"_s + QString(3000, u'x');
    runTask(storage.setSecret(u"ms_refresh"_s, token));
    EXPECT_EQ(runTask(storage.secret(u"ms_refresh"_s)), token);
    runTask(storage.setSecret(u"ms_refresh"_s, u"νέο"_s));
    EXPECT_EQ(runTask(storage.secret(u"ms_refresh"_s)), u"νέο"_s);
    EXPECT_EQ(lookedUpBySecretTool(u"ms_refresh"_s), "νέο") << "kept in the Secret Service itself";

    runTask(storage.setSecret(u"imap_password"_s, u""_s));
    EXPECT_EQ(runTask(storage.secret(u"imap_password"_s)), u""_s);

    // Writing no value removes the secret. readSecret is used for the check because its result
    // also carries the failed flag.
    runTask(storage.setSecret(u"ms_refresh"_s, std::nullopt));
    const platform::SecretRead gone = runTask(storage.readSecret(u"ms_refresh"_s));
    EXPECT_FALSE(gone.failed);
    EXPECT_EQ(gone.value, std::nullopt);

    platform::KeychainSecretStore store;
    EXPECT_TRUE(runTask(store.remove(u"ms_refresh"_s))) << "deleting what is not there is no failure";
}
