// The checks of the settings sections against real peers: Dovecot for the
// mail account, the scriptable HTTP peer for the relay, the models and Pylon.
#include "ui/settings/settings_checks_p.h"

#include "ai/cloud_ai.h"
#include "ai/local_ai.h"
#include "tests/ai/cloud_peer.h"
#include "tests/support/http_peer.h"
#include "tests/support/qt_printers.h"
#include "tests/support/trusting_imap.h"
#include "tests/ui/screen_fixture.h"
#include "tests/ui/settings/settings_test_support.h"

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;
using testsupport::PeerAnswer;
using testsupport::runTask;

namespace {

class SettingsChecksTest : public testsupport::StateScreenTest {
protected:
    void SetUp() override
    {
        StateScreenTest::SetUp();
        // Starts from an empty settings object, so whatever a test later finds stored was put
        // there by the check it ran.
        start(platform::Json::object());
    }
};

class ImapCheckTest : public testsupport::WithMailServer<SettingsChecksTest> {
protected:
    void SetUp() override
    {
        SettingsChecksTest::SetUp();
        // The test server's certificate comes from its own authority, so the opener has to trust
        // that authority for the TLS connection to succeed.
        state.services().imapOpener = testsupport::trustingImapOpener(server->authority());
        held.imapProvider = QStringLiteral("Άλλος (εταιρικό email)");
        // The spaces here and before the user name must be trimmed by the check, or the login
        // could not succeed.
        held.imapHost = QStringLiteral(" 127.0.0.1 ");
        form.port = QString::number(server->tlsPort());
        held.imapUser = u' ' + server->user();
        // A folder the server does not have, so a passing test has to replace it and a failing one
        // has to leave it.
        held.imapFolder = QStringLiteral("Gone");
    }

    ui::ImapTestOutcome test() { return runTask(ui::testImapAccount(state, ui::ImapAccountFields::of(held, form))); }

    // The dialog's copy of the settings, and the form of its first account.
    app::Settings held;
    // Built from `held` while that still has its defaults, so it must be declared after it, and
    // SetUp fills in the port itself.
    ui::ImapForm form{ui::firstImapAccount, held};
};

TEST_F(ImapCheckTest, ConnectionAndFoldersReachTheFormThatWasTested)
{
    // No password has been typed or stored yet, so the check ends with a request for one.
    EXPECT_EQ(test().status, QStringLiteral("✖ Γράψτε τον κωδικό για τον έλεγχο."));

    form.password = QStringLiteral("λάθος");
    ui::ImapTestOutcome refused = test();
    EXPECT_TRUE(refused.status.startsWith(QStringLiteral("✖ Ο διακομιστής δεν δέχτηκε το email/κωδικό.")))
        << refused.status.toStdString();
    // Applying a failed outcome must bring no folders into the form and leave the chosen folder
    // alone.
    refused.applyTo(held, form);
    EXPECT_TRUE(form.folders.isEmpty());
    EXPECT_EQ(held.imapFolder, QStringLiteral("Gone"));

    form.password = server->password();
    const ui::ImapTestOutcome passed = test();
    // Asserted, because the folder list is dereferenced on the next line.
    ASSERT_TRUE(passed.folders);
    EXPECT_EQ(passed.status, QStringLiteral("✔ Η σύνδεση πέτυχε: %1 φάκελοι.").arg(passed.folders->size()));

    // Typing another password while the test ran: the success belongs to the
    // password before, so the form stays untested.
    ui::ImapForm edited = form;
    edited.password = QStringLiteral("άλλος");
    edited.edited();
    // The late outcome is applied to copies, which keeps the original pair unchanged for the
    // matching case further down.
    app::Settings editedHeld = held;
    passed.applyTo(editedHeld, edited);
    EXPECT_TRUE(edited.folders.isEmpty());
    EXPECT_TRUE(edited.status.isEmpty());
    EXPECT_EQ(editedHeld.imapFolder, QStringLiteral("Gone"));

    // The same outcome, now applied to the form whose password was tested, so status and folders
    // are taken over.
    passed.applyTo(held, form);
    EXPECT_EQ(form.status, passed.status);
    EXPECT_EQ(held.imapFolder, QStringLiteral("INBOX")) << "the held folder is gone: the first listed";
    // Folders are listed as pairs of texts, and for this one both halves are the same.
    EXPECT_TRUE(form.folders.contains(std::make_pair(QStringLiteral("Orders"), QStringLiteral("Orders"))));
    EXPECT_TRUE(state.settings().imapUser.isEmpty()) << "a test stores nothing";
}

TEST_F(SettingsChecksTest, TheRelayCheckUsesTheTypedKeyElseTheStoredOne)
{
    testsupport::HttpPeer relay;
    // The spaces round the address must be trimmed before the request is built.
    const QString address = u' ' + relay.url(QStringLiteral("/relay/")).toString() + u' ';
    EXPECT_EQ(runTask(ui::checkRelay(state, QStringLiteral("  "), QStringLiteral("key"))),
              QStringLiteral("✖ Γράψτε πρώτα τη διεύθυνση της υπηρεσίας."));
    // A key of spaces counts as no key, and none is stored yet. The address is checked first and
    // the key second, and neither failure sends a request.
    EXPECT_EQ(runTask(ui::checkRelay(state, address, QStringLiteral(" "))), QStringLiteral("✖ Γράψτε το κλειδί."));
    EXPECT_TRUE(relay.requests().isEmpty());

    runTask(state.setRelayKey(QStringLiteral("stored")));
    // The peer needs its answer queued before the check starts, here and below, since the check
    // runs to its end inside runTask().
    relay.enqueue(PeerAnswer::reply(200, R"({"messages":[]})"));
    EXPECT_EQ(runTask(ui::checkRelay(state, address, QString())),
              QStringLiteral("✔ Η υπηρεσία απαντά. Πατήστε «Αποθήκευση»."));
    relay.enqueue(PeerAnswer::reply(401, "{}"));
    // The typed key comes before the stored one and loses its spaces, so " typed " arrives as
    // "typed".
    EXPECT_TRUE(runTask(ui::checkRelay(state, address, QStringLiteral(" typed "))).startsWith(u"✖ "));
    // Asserted before indexing. Two requests also mean that the blank attempts above added none.
    ASSERT_EQ(relay.requests().size(), 2);
    EXPECT_EQ(relay.requests()[0].query.queryItemValue(QStringLiteral("key")), QStringLiteral("stored"));
    EXPECT_EQ(relay.requests()[1].query.queryItemValue(QStringLiteral("key")), QStringLiteral("typed"));
}

// Points the cloud providers and the local server at two separate peers, so a test can tell which
// side was asked. Answers must be queued on a peer before check() runs.
class AiCheckTest : public SettingsChecksTest {
protected:
    void SetUp() override
    {
        SettingsChecksTest::SetUp();
        state.services().cloudAi = std::make_shared<ai::CloudAi>(hostsAt(m_cloud));
        ai::LocalServerLimits limits;
        limits.base = m_local.url(QString());
        // A short limit, so a local server that gives no status answer cannot hold a test for
        // long.
        limits.status = 2s;
        state.services().localAi = std::make_shared<ai::LocalAi>(limits);
        draft.emplace(state.settings(), QString());
    }

    ui::AiCheckOutcome check() { return runTask(ui::checkAi(state, ui::AiCheck::of(*draft))); }

    testsupport::HttpPeer m_cloud;
    testsupport::HttpPeer m_local;
    // Optional because it is built from the state's settings, which exist only once the base SetUp
    // has run.
    std::optional<ui::SettingsDraft> draft;
};

TEST_F(AiCheckTest, AKeyCheckedForOneProviderIsKeptUnderItAlone)
{
    draft->chooseLocal(false);
    draft->chooseCloud(QStringLiteral("openai"));
    draft->aiKeyText = QStringLiteral(" sk-typed ");
    // Two models are offered and the check settles on gpt-5, which it names in the status and
    // stores for this provider.
    m_cloud.enqueue(jsonReply({{"data", {{{"id", "gpt-5"}}, {{"id", "gpt-5-mini"}}}}}));
    // Taken before the provider changes, so the check keeps asking openai with " sk-typed "
    // whatever the draft says later.
    const ui::AiCheck started = ui::AiCheck::of(*draft);
    // The clerk picks another provider while the check runs.
    draft->chooseCloud(QStringLiteral("gemini"));
    draft->aiKeyText = QStringLiteral("for-gemini");
    const ui::AiCheckOutcome outcome = runTask(ui::checkAi(state, started));

    ASSERT_EQ(m_cloud.requests().size(), 1);
    EXPECT_EQ(m_cloud.requests()[0].header("Authorization"), QByteArrayLiteral("Bearer sk-typed"));
    EXPECT_EQ(outcome.status, QStringLiteral("✔ Σωστό κλειδί. Μοντέλο: gpt-5."));
    // The check itself stores the key, under the provider it was started for, before any outcome
    // is applied to the draft.
    EXPECT_EQ(runTask(state.aiKey(QStringLiteral("openai"))), QStringLiteral("sk-typed"));
    EXPECT_EQ(runTask(state.aiKey(QStringLiteral("gemini"))), QString());
    EXPECT_EQ(state.settings().aiModels.value(QStringLiteral("openai")), QStringLiteral("gpt-5"));

    outcome.applyTo(*draft);
    EXPECT_EQ(draft->aiKeyText, QStringLiteral("for-gemini")) << "the outcome speaks of another provider";
    EXPECT_FALSE(draft->hasAiKey);
    EXPECT_TRUE(draft->aiStatus.isEmpty());

    // Back on the provider that was checked, the same outcome now applies: the draft reports a
    // key, and the typed text is cleared.
    draft->chooseCloud(QStringLiteral("openai"));
    outcome.applyTo(*draft);
    EXPECT_TRUE(draft->hasAiKey);
    EXPECT_TRUE(draft->aiKeyText.isEmpty());
    EXPECT_TRUE(runTask(ui::hasAiKey(state, ui::AiCheck::of(*draft))));
}

TEST_F(AiCheckTest, FailuresLeaveTheKeyAsItWasAndLocalOnlySendsNothing)
{
    draft->chooseLocal(false);
    draft->chooseCloud(QStringLiteral("claude"));
    EXPECT_EQ(check().status, QStringLiteral("✖ Γράψτε πρώτα το κλειδί API."));

    draft->aiKeyText = QStringLiteral("sk-bad");
    m_cloud.enqueue(jsonReply({{"error", {{"message", "invalid x-api-key"}}}}, 401));
    ui::AiCheckOutcome refused = check();
    EXPECT_TRUE(refused.status.startsWith(u"✖ ")) << refused.status.toStdString();
    refused.applyTo(*draft);
    // The refused key stays in the field to be corrected and is not stored.
    EXPECT_EQ(draft->aiKeyText, QStringLiteral("sk-bad"));
    EXPECT_FALSE(draft->hasAiKey);
    EXPECT_EQ(runTask(state.aiKey(QStringLiteral("claude"))), QString());

    app::Settings localOnly = state.settings();
    localOnly.aiLocalOnly = true;
    // The draft is not rebuilt after this save and still names a cloud provider with a typed key,
    // yet the check must refuse.
    runTask(state.saveSettings(std::move(localOnly)));
    // Counted before the check, so an equal count afterwards proves that nothing was sent to the
    // provider.
    const qsizetype asked = m_cloud.requests().size();
    EXPECT_EQ(check().status,
              QStringLiteral("✖ Η εταιρεία επιτρέπει μόνο τοπικό AI (χωρίς internet): Ρυθμίσεις → AI → Τοπικό AI."));
    EXPECT_EQ(m_cloud.requests().size(), asked);
    EXPECT_EQ(runTask(state.aiKey(QStringLiteral("claude"))), QString());
}

TEST_F(AiCheckTest, TheLocalCheckNamesTheModelsToPullThenKeepsTheAssistantModel)
{
    draft->chooseLocal(true);
    EXPECT_FALSE(runTask(ui::hasAiKey(state, ui::AiCheck::of(*draft))));
    // One of the two needed models is missing, so the status names it with the command that pulls
    // it, and no model is stored.
    m_local.enqueue(jsonReply({{"models", {{{"name", "qwen2.5vl:7b"}}}}}));
    EXPECT_EQ(check().status, QStringLiteral("✖ Λείπουν μοντέλα: qwen3:8b (ollama pull qwen3:8b)"));
    EXPECT_FALSE(state.settings().aiModels.contains(QStringLiteral("local")));

    // The model list is queued twice for the passing check, where the failing one above was given
    // it once.
    m_local.enqueue(jsonReply({{"models", {{{"name", "qwen2.5vl:7b"}}, {{"name", "qwen3:8b"}}}}}));
    m_local.enqueue(jsonReply({{"models", {{{"name", "qwen2.5vl:7b"}}, {{"name", "qwen3:8b"}}}}}));
    const ui::AiCheckOutcome ready = check();
    EXPECT_EQ(ready.status, QStringLiteral("✔ Το τοπικό AI είναι έτοιμο: qwen2.5vl:7b για φωτογραφίες, qwen3:8b για "
                                           "τον βοηθό."));
    ready.applyTo(*draft);
    EXPECT_TRUE(draft->hasAiKey);
    // Of the two models, the one kept under "local" is the assistant's and not the one for photos.
    EXPECT_EQ(state.settings().aiModels.value(QStringLiteral("local")), QStringLiteral("qwen3:8b"));
    EXPECT_TRUE(runTask(ui::hasAiKey(state, ui::AiCheck::of(*draft))));
}

class PylonCheckTest : public SettingsChecksTest {
protected:
    // Goes through a draft and pylonSettings(), so the checks get the fields as the draft hands
    // them over.
    app::TextMap fields() const
    {
        ui::SettingsDraft draft(state.settings(), QString());
        app::TextMap &pylon = draft.settings.pylon;
        pylon[QStringLiteral("pylon_url")] = u' ' + m_pylon.url().toString();
        pylon[QStringLiteral("pylon_apicode")] = QStringLiteral("API1");
        pylon[QStringLiteral("pylon_user")] = QStringLiteral("office");
        pylon[QStringLiteral("pylon_db")] = QStringLiteral("DB");
        return draft.pylonSettings();
    }
    // Queues the answer to a sign-in. It must come before the answers to the requests that follow
    // that sign-in.
    void login() { m_pylon.enqueue(jsonReply({{"cookie", "C-1"}})); }

    testsupport::HttpPeer m_pylon;
};

TEST_F(PylonCheckTest, TheCheckSignsInWithTheTypedPasswordAndStoresNothing)
{
    login();
    EXPECT_EQ(runTask(ui::checkPylon(state, fields(), QStringLiteral("typed"))),
              QStringLiteral("✔ Η σύνδεση με το Pylon πέτυχε."));
    // The status code and the body both end up in the message: 500 and "down" give "σφάλμα 500:
    // down".
    m_pylon.enqueue(PeerAnswer::reply(500, "down"));
    EXPECT_EQ(runTask(ui::checkPylon(state, fields(), QStringLiteral("typed"))),
              QStringLiteral("✖ Το Pylon απάντησε με σφάλμα 500: down"));
    EXPECT_EQ(bodyOf(m_pylon.requests()[0])["password"], "typed");
    EXPECT_FALSE(runTask(state.hasPylonPassword()));
    EXPECT_TRUE(state.settings().pylon.isEmpty());
}

TEST_F(PylonCheckTest, TheDownloadStoresTheFieldsFirstThenImports)
{
    app::TextMap incomplete = fields();
    // Replaces the address with an empty one. The download fails, yet the other fields and the
    // password are already stored by then, which shows that storing comes first.
    incomplete.insert(QStringLiteral("pylon_url"), QString());
    EXPECT_EQ(runTask(ui::downloadPylon(state, incomplete, QStringLiteral("pw"))),
              QStringLiteral("✖ Συμπληρώστε πρώτα τη σύνδεση με το Pylon και αποθηκεύστε."));
    EXPECT_EQ(state.settings().pylon.value(QStringLiteral("pylon_apicode")), QStringLiteral("API1"));
    EXPECT_TRUE(runTask(state.hasPylonPassword()));

    login();
    // Items are answered first and customers second, after the sign-in. The item has no
    // pieces-per-carton value, hence "0 με τεμάχια ανά κιβώτιο" in the result.
    m_pylon.enqueue(jsonReply({{"error", false}, {"data", {{{"heCode", "P1"}, {"HENAME", "ΟΥΖΟ"}}}}}));
    m_pylon.enqueue(jsonReply({{"error", false}, {"data", {{{"CUSTOMERCODE", "Π9"}, {"Name", "Ταβέρνα"}}}}}));
    EXPECT_EQ(runTask(ui::downloadPylon(state, fields(), QString())),
              QStringLiteral("✔ 1 είδος, 0 με τεμάχια ανά κιβώτιο · 1 πελάτης"));
    // Index 0 is this run's sign-in, since the attempt without an address sent no request; "pw" is
    // the password that attempt stored.
    EXPECT_EQ(bodyOf(m_pylon.requests()[0])["password"], "pw") << "an empty field keeps the stored password";
    EXPECT_EQ(state.settings().pylon.value(QStringLiteral("pylon_url")), m_pylon.url().toString());
}

}  // namespace
