/*
 * Tries the account test of an application state against a real local mail server. One server is
 * started for the whole suite and shared through a static pointer, while each test starts its own
 * state with an opener that accepts the server's certificate authority. The calls either return
 * folder pairs or throw an error with the text to show.
 */
#include "app/app_state.h"

#include "tests/app/app_state_fixture.h"
#include "tests/support/dovecot.h"
#include "tests/support/qt_printers.h"
#include "tests/support/trusting_imap.h"

#include <gtest/gtest.h>

using testsupport::runTask;

namespace {

// The settings screen's account test against a private Dovecot, whose
// certificate authority the state's IMAP accounts are given.
class TestImap : public StartedStateTest {
protected:
    static void SetUpTestSuite()
    {
        // Started once, since the tests change nothing on the server; the extra folder below gives
        // the listing something besides INBOX.
        server = new testsupport::DovecotServer;
        ASSERT_TRUE(server->isRunning());
        ASSERT_TRUE(server->createFolder(QStringLiteral("Archive")));
    }
    static void TearDownTestSuite()
    {
        delete server;
        // Cleared so that a repeated run of the suite does not find a dangling pointer.
        server = nullptr;
    }

    std::unique_ptr<app::AppState> startTrusting()
    {
        return start({.imapOpener = testsupport::trustingImapOpener(server->authority())});
    }

    static inline testsupport::DovecotServer *server = nullptr;
};

}  // namespace

TEST_F(TestImap, ListsTheAccountsFoldersInboxFirstAndLeavesTheCurrentSource)
{
    const auto state = startTrusting();
    const auto folders =
        runTask(state->testImap(QStringLiteral("127.0.0.1"), server->tlsPort(), server->user(), server->password()));
    ASSERT_GE(folders.size(), 2);
    EXPECT_EQ(folders.first(), std::make_pair(QStringLiteral("INBOX"), QStringLiteral("INBOX")));
    EXPECT_TRUE(folders.contains(std::make_pair(QStringLiteral("Archive"), QStringLiteral("Archive"))));
    // Trying an account is no switch: the demo source stays and the tried user is not saved.
    EXPECT_EQ(state->source().label(), QStringLiteral("Demo email"));
    EXPECT_TRUE(state->settings().imapUser.isEmpty());
}

TEST_F(TestImap, ARefusedLoginPassesTheSourcesMessageOn)
{
    const auto state = startTrusting();
    try {
        runTask(
            state->testImap(QStringLiteral("127.0.0.1"), server->tlsPort(), server->user(), QStringLiteral("λάθος")));
        ADD_FAILURE() << "the login was not refused";
    } catch (const platform::AppError &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Ο διακομιστής δεν δέχτηκε το email/κωδικό.\n")))
            << error.message().toStdString();
        // The message is shown on screen, so the password that was tried must not appear in it.
        EXPECT_FALSE(error.message().contains(QStringLiteral("λάθος")));
    }
}
