// The secure storage service against a real Secret Service (gnome-keyring on a
// D-Bus session bus of the tests' own).
#include "running_engine.h"

#include "tests/support/secret_service.h"

#include "host_api/services/secure_storage.h"
#include "host_api/services/service_lookup.h"
#include "tests/support/coro.h"

#include <gtest/gtest.h>

namespace {

class SecureStorage : public SecretServiceTest {
protected:
    // The order matters: the service can be looked up only after the plug-ins are registered with
    // a started engine. A failed ASSERT here makes googletest skip the test body.
    void SetUp() override
    {
        ASSERT_TRUE(engine.started());
        engine.registerPlugins();
        storage = services::find<services::SecureStorage>(engine.get());
        ASSERT_NE(storage, nullptr);
    }

    // Built after the base class and destroyed before it, so the engine is gone before the base's
    // members are.
    RunningEngine engine;
    // Looked up through the engine and not deleted here; use it only while the engine lives.
    services::SecureStorage *storage = nullptr;
};

// Before the keyring starts, nothing answers on the bus.
TEST_F(SecureStorage, StoreThatDoesNotAnswerFailsWithAGreekMessage)
{
    // A plain try block, because EXPECT_THROW checks only the type while the text of the message
    // matters here. runTask() passes the task's exception on to the caller.
    try {
        testsupport::runTask(storage->read(QStringLiteral("imap_password")));
        FAIL() << "reading did not fail";
    } catch (const services::ServiceError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("αποθήκη κωδικών"))) << error.what();
    }
    // Writing must fail as well, or a user would believe a password stored that was lost.
    EXPECT_THROW(testsupport::runTask(storage->write(QStringLiteral("imap_password"), QStringLiteral("x"))),
                 services::ServiceError);
}

TEST_F(SecureStorage, KeepsSecretsByNameUntilRemoved)
{
    // Has to come before the first access; without the keyring each call would throw, as in the
    // test above.
    ASSERT_TRUE(session->startKeyring());
    // 3000 Greek letters are 6000 bytes in UTF-8, so a limit on length, or a mix-up of characters
    // and bytes, would show.
    const QString longSecret = QString(3000, QChar(u'κ'));
    testsupport::runTask(storage->write(QStringLiteral("imap_password"), QStringLiteral("πάσο \"1\"; DROP")));
    testsupport::runTask(storage->write(QStringLiteral("ai_key_claude"), longSecret));

    EXPECT_EQ(testsupport::runTask(storage->read(QStringLiteral("imap_password"))), QStringLiteral("πάσο \"1\"; DROP"));
    EXPECT_EQ(testsupport::runTask(storage->read(QStringLiteral("ai_key_claude"))), longSecret);

    // Writing under a name already in use replaces the secret.
    testsupport::runTask(storage->write(QStringLiteral("imap_password"), QStringLiteral("νέο")));
    EXPECT_EQ(testsupport::runTask(storage->read(QStringLiteral("imap_password"))), QStringLiteral("νέο"));

    testsupport::runTask(storage->remove(QStringLiteral("imap_password")));
    EXPECT_EQ(testsupport::runTask(storage->read(QStringLiteral("imap_password"))), std::nullopt);
    // Removing one name must leave the others alone.
    EXPECT_EQ(testsupport::runTask(storage->read(QStringLiteral("ai_key_claude"))), longSecret);
}

// "No such secret" is an ordinary answer, kept apart from a store that cannot be reached, which
// throws. Callers may thus remove a name without first asking whether it exists.
TEST_F(SecureStorage, MissingSecretReadsAsNoneAndRemovesWithoutFailure)
{
    ASSERT_TRUE(session->startKeyring());
    EXPECT_EQ(testsupport::runTask(storage->read(QStringLiteral("never_written"))), std::nullopt);
    EXPECT_NO_THROW(testsupport::runTask(storage->remove(QStringLiteral("never_written"))));
}

}  // namespace
