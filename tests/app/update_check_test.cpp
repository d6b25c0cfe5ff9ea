/*
 * Checks updates at three levels: the verdict on a single manifest, a check over HTTP, and the
 * application state's handling of both. Manifests are signed in one batch per test, and the key
 * from that batch goes into the service that verifies them. Answers are queued on the peer in the
 * order in which the checks will use them up. The state tests also override which operating system
 * the program believes it runs on, and their fixture takes that back.
 */
#include "app/app_state.h"
#include "app/storage/translation.h"
#include "app/system/error_text.h"
#include "platform/system_kind.h"

#include "tests/app/app_state_fixture.h"
#include "tests/app/system/update_signing.h"
#include "tests/support/coro.h"
#include "tests/support/small_stack.h"

#include <gtest/gtest.h>

using testsupport::PeerAnswer;
using testsupport::runTask;
using updatetest::Json;

namespace {

// Each text belongs to one kind of refusal: the signature, the fields that say whom the update is
// for, and the package's address, size or hash. A wrong text in the table thus shows that the
// wrong check answered.
const QString badSignature = QStringLiteral("Η ενημέρωση δεν έχει έγκυρη υπογραφή και αγνοήθηκε.");
const QString notForUs = QStringLiteral("Η ενημέρωση αγνοήθηκε (δεν είναι για αυτή την εφαρμογή).");
const QString badFile = QStringLiteral("Η ενημέρωση αγνοήθηκε (μη έγκυρο αρχείο).");

// Folds acceptance and refusal into one string, so a table can hold either: "offer 1.5.0", or the
// message a user would be shown.
QString verdictOf(const QString &manifest, const app::UpdateService &service)
{
    try {
        const app::AppUpdate update = app::verifyUpdateManifest(manifest, QStringLiteral("windows"), service);
        return QStringLiteral("offer ") + update.version;
    } catch (const std::exception &error) {
        return app::shownMessage(error);
    }
}

// Works on its own copy and returns it, so a table row can alter one field of a valid payload
// within a single expression.
Json with(Json payload, const std::function<void(Json &)> &change)
{
    change(payload);
    return payload;
}

}  // namespace

// Each refused row spoils one thing in an otherwise valid manifest. For payload-changed the script
// signs the text with 1.5.0 and then writes 1.6.0 into it, so the signature is real but belongs to
// other bytes. The rows marked valid are signed properly, get past the signature and are judged by
// their fields.
TEST(UpdateManifest, TheSignatureIsCheckedBeforeAnyFieldAndEveryFieldAfterIt)
{
    const auto url = [](const char *text) { return updatetest::payload(QString::fromLatin1(text)); };
    const QString address = QStringLiteral("https://service.brevanto.gr/brevanto/updates/Brevanto-1.5.0.zip");
    const QString offered = QStringLiteral("offer 1.5.0");
    struct Case {
        QString how;
        Json payload;
        QString verdict;
    };
    // The script has no special case for this word; it signs plainly because none of its spoiling
    // words matches.
    const QString valid = QStringLiteral("valid");
    // The size limit is 300 * 1024 * 1024 = 314,572,800 bytes: exactly that is offered, one byte
    // more is refused, and so is 0. The hash has to be lower case, since 64 capital letters fail
    // where 64 small ones pass.
    const QList<Case> cases = {
        {valid, updatetest::payload(), offered},
        {QStringLiteral("payload-changed"), updatetest::payload(), badSignature},
        {QStringLiteral("signature-changed"), updatetest::payload(), badSignature},
        {QStringLiteral("other-key"), updatetest::payload(), badSignature},
        {valid, with(updatetest::payload(), [](Json &p) { p["app"] = "gr.other.app"; }), notForUs},
        {valid, with(updatetest::payload(), [](Json &p) { p["platforms"].erase("windows"); }), notForUs},
        {valid, with(updatetest::payload(), [](Json &p) { p["schema"] = 2; }), notForUs},
        {valid, with(updatetest::payload(), [](Json &p) { p["build"] = 0; }), notForUs},
        {valid, with(updatetest::payload(), [](Json &p) { p["version"] = "1.5"; }), notForUs},
        {valid, url("https://elsewhere.example/brevanto/updates/Brevanto-1.5.0.zip"), badFile},
        {valid, url("https://service.brevanto.gr/brevanto/updates/Brevanto-1.5.0.zip?x=1"), badFile},
        {valid, url("https://service.brevanto.gr:8443/brevanto/updates/Brevanto-1.5.0.zip"), badFile},
        {valid, url("http://service.brevanto.gr/brevanto/updates/Brevanto-1.5.0.zip"), badFile},
        {valid, url("https://service.brevanto.gr/brevanto/updates/Brevanto-1.5.0.exe"), badFile},
        {valid, url("https://user@service.brevanto.gr/brevanto/updates/Brevanto-1.5.0.zip"), badFile},
        {valid, url("https://service.brevanto.gr/brevanto/updates/Brevanto-1.5.0.zip#top"), badFile},
        {valid, url("https://service.brevanto.gr/brevanto/updates/../Brevanto-1.5.0.zip"), badFile},
        {valid, url("https://service.brevanto.gr/brevanto/updates/Brevanto-%2F..zip"), badFile},
        {valid, updatetest::payload(address, 0), badFile},
        {valid, updatetest::payload(address, 300 * 1024 * 1024 + 1), badFile},
        {valid, updatetest::payload(address, 1024, QString(64, u'A')), badFile},
        {valid, updatetest::payload(address, 300 * 1024 * 1024), offered},
    };
    QList<std::pair<QString, Json>> payloads;
    for (const Case &c : cases)
        payloads.append({c.how, c.payload});
    testsupport::HttpPeer peer;
    const updatetest::Signed manifests = updatetest::sign(payloads);
    // The loop pairs manifests[at] with cases[at], which holds only if the script returned one for
    // each payload.
    ASSERT_EQ(manifests.manifests.size(), cases.size());
    const app::UpdateService service = updatetest::service(manifests.publicKey, peer);
    for (qsizetype at = 0; at < cases.size(); ++at)
        EXPECT_EQ(verdictOf(manifests.manifests[at], service), cases[at].verdict) << at;

    const app::AppUpdate offer = app::verifyUpdateManifest(manifests.manifests[0], QStringLiteral("windows"), service);
    EXPECT_EQ(offer.sha256, QString(64, u'a'));
    EXPECT_EQ(offer.url, QStringLiteral("https://service.brevanto.gr/brevanto/updates/Brevanto-1.5.0.zip"));
    EXPECT_EQ(offer.size, 1024);
    EXPECT_EQ(offer.notes, QStringLiteral("Διορθώσεις"));
    // The language is a global setting. It picks notes_en here and goes back to Greek before the
    // checks below, which compare Greek messages.
    app::i18n::use(u"en");
    EXPECT_EQ(app::verifyUpdateManifest(manifests.manifests[0], QStringLiteral("windows"), service).notes,
              QStringLiteral("Fixes"));
    app::i18n::use(u"el");
    // 131,073 characters are one more than 128 * 1024. Text of that length gets a message of its
    // own, not the one about the signature.
    EXPECT_EQ(verdictOf(QString(131073, u' '), service), QStringLiteral("Η ενημέρωση αγνοήθηκε (μη έγκυρο κανάλι)."));
    // A payload of the wrong type and a missing signature end in the ordinary signature message,
    // not in an exception from the JSON library.
    EXPECT_EQ(verdictOf(QStringLiteral("{\"payload\": 1}"), service), badSignature);
    // An unsigned manifest nested 8,192 levels deep, read where the stack is 1 MB.
    const QString nested = QStringLiteral("{\"payload\":") + QString(8192, u'[') + QString(8192, u']') + u'}';
    testsupport::onSmallStack([&] { EXPECT_EQ(verdictOf(nested, service), badSignature); });
}

TEST(UpdateManifest, VersionsCompareNumberByNumber)
{
    const std::pair<const char *, bool> cases[] = {{"1.4.12", true},  {"1.5", true},       {"2", true},
                                                   {"1.4.11", false}, {"1.4.11.0", false}, {"1.4.9", false},
                                                   {"1.4.x", false},  {"1.10.0", true}};
    for (const auto &[version, newer] : cases)
        EXPECT_EQ(app::isNewer(QString::fromLatin1(version)), newer) << version;
}

// Four checks use up four answers in turn. A 404 means there is no update and is not a failure, a
// 500 throws with its number, 1.5.0 is offered, and 1.4.11 gives nothing although its signature is
// valid, because it is not newer.
TEST(UpdateCheck, AnswersOfTheChannel)
{
    testsupport::HttpPeer peer;
    const updatetest::Signed manifests = updatetest::sign(
        {{QStringLiteral("valid"), updatetest::payload()},
         {QStringLiteral("valid"), with(updatetest::payload(), [](Json &p) { p["version"] = "1.4.11"; })}});
    ASSERT_EQ(manifests.manifests.size(), 2);
    const app::UpdateService service = updatetest::service(manifests.publicKey, peer);
    peer.enqueue(PeerAnswer::reply(404));
    peer.enqueue(PeerAnswer::reply(500));
    peer.enqueue(PeerAnswer::reply(200, manifests.manifests[0].toUtf8()));
    peer.enqueue(PeerAnswer::reply(200, manifests.manifests[1].toUtf8()));

    EXPECT_FALSE(runTask(app::checkUpdate(service)));
    EXPECT_EQ(testsupport::failureOf(app::checkUpdate(service)),
              QStringLiteral("Ο έλεγχος για ενημέρωση απέτυχε (500)."));
    const std::optional<app::AppUpdate> offer = runTask(app::checkUpdate(service));
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->version, QStringLiteral("1.5.0"));
    EXPECT_FALSE(runTask(app::checkUpdate(service)));
    // Exactly one request for each check, so the 500 was not followed by another try.
    ASSERT_EQ(peer.requests().size(), 4);
    EXPECT_EQ(peer.requests()[0].method, "GET");
    EXPECT_EQ(peer.requests()[0].path, QStringLiteral("/updates/brevanto/stable.json"));
}

// Takes back the system override, which would otherwise reach later tests in the same process.
class UpdateStateTest : public StartedStateTest {
protected:
    void TearDown() override
    {
        platform::overrideOnWindows(std::nullopt);
        StartedStateTest::TearDown();
    }
};

// The silent check gives nothing, while the check called with true and the install both fail with
// the reason. An empty offer is enough for the install, since the refusal is about the system and
// not about the offer.
TEST_F(UpdateStateTest, OffWindowsNothingIsAskedAndTheUserIsToldWhy)
{
    testsupport::HttpPeer peer;
    platform::overrideOnWindows(false);
    auto state = start({.updateService = updatetest::service(QByteArray(32, '\0'), peer)});
    EXPECT_FALSE(runTask(state->checkForUpdate()));
    EXPECT_TRUE(testsupport::failureOf(state->checkForUpdate(true)).contains(QStringLiteral("μόνο στα Windows")));
    EXPECT_TRUE(testsupport::failureOf(state->installUpdate(app::AppUpdate{}, {}))
                    .contains(QStringLiteral("μόνο στα Windows")));
    EXPECT_TRUE(peer.requests().isEmpty());
}

// The same 503 has two outcomes: the silent check hands back the offer found before, and the check
// called with true throws. The last line shows that the failure did not clear the stored offer.
TEST_F(UpdateStateTest, ASilentCheckKeepsTheLastOfferWhenTheChannelFails)
{
    testsupport::HttpPeer peer;
    const updatetest::Signed manifests = updatetest::sign({{QStringLiteral("valid"), updatetest::payload()}});
    ASSERT_EQ(manifests.manifests.size(), 1);
    platform::overrideOnWindows(true);
    auto state = start({.updateService = updatetest::service(manifests.publicKey, peer)});
    peer.enqueue(PeerAnswer::reply(200, manifests.manifests[0].toUtf8()));
    peer.enqueue(PeerAnswer::reply(503));
    peer.enqueue(PeerAnswer::reply(503));
    ASSERT_TRUE(runTask(state->checkForUpdate()));
    const std::optional<app::AppUpdate> kept = runTask(state->checkForUpdate());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->version, QStringLiteral("1.5.0"));
    EXPECT_EQ(testsupport::failureOf(state->checkForUpdate(true)),
              QStringLiteral("Ο έλεγχος για ενημέρωση απέτυχε (503)."));
    EXPECT_EQ(state->update(), kept);
}
