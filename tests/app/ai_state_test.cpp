/*
 * Runs the reading of photos and PDFs by AI through the state, with one peer as the cloud provider
 * and another as the local server. The settings decide which of them is asked, and the tests check
 * that choice by counting the requests at both peers and the entries in the log. Other cases cover
 * the stored keys, the choice and warm-up of the local model, the corrections learnt from users
 * and the display of the log. The last test needs no state and checks the cleaning of a page image
 * by itself.
 */
#include "ai/ai_log.h"
#include "ai/cloud_ai.h"
#include "ai/local_ai.h"
#include "app/orders/ocr_page.h"
#include "app/storage/translation.h"
#include "app/system/ai_log_view.h"
#include "mail/attachments.h"
#include "tests/ai/cloud_peer.h"
#include "tests/app/app_state_fixture.h"
#include "tests/app/test_images.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/waits.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using testsupport::failureOf;
using testsupport::HttpPeer;
using testsupport::PeerAnswer;
using testsupport::runTask;

namespace {

QImage imageOf(const QByteArray &jpeg)
{
    return QImage::fromData(jpeg);
}

// A PDF of that many pages, each with a bar as wide as its number.
QByteArray pdfOfPages(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one unit of the painter is one point, so the bars are measured in the
    // same units as the 200 by 300 page.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QSizeF(200, 300), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    for (int page = 1; page <= pages; ++page) {
        // The writer begins on a first page of its own; asking for one there too would leave a
        // blank page in front.
        if (page > 1)
            writer.newPage();
        painter.fillRect(QRectF(10, 10, 10 * page, 20), Qt::black);
    }
    // Ending the painter writes the rest of the document, so it has to happen before the bytes are
    // returned.
    painter.end();
    return bytes;
}

// One reply of the local server's chat, with the given text as the assistant's message.
PeerAnswer localAnswer(const char *content)
{
    return jsonReply({{"message", {{"role", "assistant"}, {"content", content}}}});
}

class AiStateTest : public StartedStateTest {
protected:
    void SetUp() override
    {
        StartedStateTest::SetUp();
        m_state = start({.cloudAi = std::make_shared<ai::CloudAi>(hostsAt(m_cloudPeer)),
                         .localAi = localServerAt(m_localPeer.url(QString()))});
    }

    // The hook is global to the process and is installed by saving settings, so without this it
    // would outlast the state it reads through and reach into the next test.
    void TearDown() override
    {
        mail::aiReadingHook() = nullptr;
        StartedStateTest::TearDown();
    }

    // Short limits keep the cases without a working server quick.
    static std::shared_ptr<ai::LocalAi> localServerAt(const QUrl &base)
    {
        ai::LocalServerLimits limits;
        limits.base = base;
        limits.status = 500ms;
        limits.chat = 2s;
        return std::make_shared<ai::LocalAi>(limits);
    }

    // Swaps the local client of a state that is already running, so a test can go from a closed
    // port to the peer.
    void useLocalServerAt(const QUrl &base) { m_state->services().localAi = localServerAt(base); }

    // By default the provider is asked directly; the two flags prefer the local server or allow
    // nothing else.
    void useAi(const QString &provider, bool localFirst = false, bool localOnly = false)
    {
        changeSettings(*m_state, [&](app::Settings &settings) {
            settings.aiProvider = provider;
            settings.aiLocalFirst = localFirst;
            settings.aiLocalOnly = localOnly;
        });
    }

    HttpPeer m_cloudPeer;
    HttpPeer m_localPeer;
    std::unique_ptr<app::AppState> m_state;
};

TEST_F(AiStateTest, KeysLiveInTheSecretStoreAndAnEmptyKeyDeletesThem)
{
    runTask(m_state->setAiKey(QStringLiteral("claude"), QStringLiteral("sk-ant")));
    EXPECT_EQ(runTask(m_state->aiKey(QStringLiteral("claude"))), QStringLiteral("sk-ant"));
    EXPECT_EQ(runTask(m_state->aiKey()), QStringLiteral("sk-ant")) << "the setting's provider";
    EXPECT_EQ(runTask(storageOf(*m_state).secret(QStringLiteral("ai_key_claude"))), QStringLiteral("sk-ant"));
    runTask(m_state->setAiKey(QStringLiteral("claude"), QString()));
    EXPECT_EQ(runTask(m_state->aiKey(QStringLiteral("claude"))), QString());
    // The deleted key is gone from the store and not kept as an empty text, although aiKey() gives
    // an empty text in both cases.
    EXPECT_EQ(runTask(storageOf(*m_state).secret(QStringLiteral("ai_key_claude"))), std::nullopt);
}

TEST_F(AiStateTest, LocalOnlyRefusesTheCloudBeforeAnythingIsSentOrLogged)
{
    // No key is stored and no answer is queued: the refusal comes before either would be needed.
    useAi(QStringLiteral("claude"), true, true);
    EXPECT_EQ(failureOf(m_state->transcribe("%PDF-", true)),
              QStringLiteral("Η εταιρεία επιτρέπει μόνο τοπικό AI (χωρίς internet): Ρυθμίσεις → AI → Τοπικό AI."));
    EXPECT_TRUE(m_cloudPeer.requests().isEmpty());
    EXPECT_TRUE(m_localPeer.requests().isEmpty());
    EXPECT_TRUE(runTask(m_state->aiLog()).isEmpty());
}

TEST_F(AiStateTest, LocalFirstWithTheServerDownAsksTheCloudWithTheShrunkPhotoAndLogsIt)
{
    // Nothing listens on this port, so the local attempt fails and the reading moves on to the
    // cloud.
    useLocalServerAt(loopback(closedPort()));
    useAi(QStringLiteral("claude"), true);
    runTask(m_state->setAiKey(QStringLiteral("claude"), QStringLiteral("sk-ant")));
    m_cloudPeer.enqueue(jsonReply({{"content", platform::Json::array({{{"type", "text"}, {"text", "2 κιβ ΟΥΖΟ"}}})}}));
    const QByteArray photo = testimages::encoded(testimages::halvesRedBlue(4000, 3000), "PNG");
    EXPECT_EQ(runTask(m_state->transcribe(photo, false)).lines, QStringList{QStringLiteral("2 κιβ ΟΥΖΟ")});

    ASSERT_EQ(m_cloudPeer.requests().size(), 1);
    const QByteArray sent = QByteArray::fromBase64(QByteArray::fromStdString(
        bodyOf(m_cloudPeer.requests().front())["messages"][0]["content"][0]["source"]["data"]));
    // The longer side goes from 4000 to 2000 and the shorter follows by the same factor, from 3000
    // to 1500.
    EXPECT_EQ(imageOf(sent).size(), QSize(2000, 1500));
    const QList<platform::Json> log = runTask(m_state->aiLog());
    // A single entry, for the cloud provider: the local attempt that failed is not logged.
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.front()["p"], "claude");
    EXPECT_EQ(log.front()["k"], "ανάγνωση φωτογραφίας");
    // The size is that of the image as sent, after shrinking, and not of the original photo.
    EXPECT_EQ(log.front()["x"],
              platform::toUtf8(QStringLiteral("Φωτογραφία (χωρίς στοιχεία τοποθεσίας/συσκευής), %1 KB")
                                   .arg(std::lround(sent.size() / 1024.0))));
}

TEST_F(AiStateTest, ACloudPdfGoesAsItIsAndIsLoggedBeforeTheRequestWhateverItsOutcome)
{
    useAi(QStringLiteral("gemini"));
    runTask(m_state->setAiKey(QStringLiteral("gemini"), QStringLiteral("g-key")));
    changeSettings(*m_state, [](app::Settings &settings) {
        settings.aiModels.insert(QStringLiteral("gemini"), QStringLiteral("gemini-2.5-pro"));
    });
    // The request fails, yet the entry checked below is there, because it is written before the
    // request goes out.
    m_cloudPeer.enqueue(PeerAnswer::reply(503));
    // These bytes are no real PDF, which is fine because they are passed on unopened. 350000 /
    // 1024 is 341.8, logged as 342 KB.
    const QByteArray pdf(350000, 'x');
    EXPECT_EQ(failureOf(m_state->transcribe(pdf, true)), QStringLiteral("Gemini (Google): σφάλμα 503."));
    ASSERT_EQ(m_cloudPeer.requests().size(), 1);
    EXPECT_EQ(m_cloudPeer.requests().front().target, "/v1beta/models/gemini-2.5-pro:generateContent");
    EXPECT_EQ(bodyOf(m_cloudPeer.requests().front())["contents"][0]["parts"][0]["inline_data"]["data"],
              pdf.toBase64().toStdString());
    const QList<platform::Json> log = runTask(m_state->aiLog());
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.front()["k"], "ανάγνωση PDF");
    EXPECT_EQ(log.front()["x"], "Αρχείο PDF, 342 KB");
}

TEST_F(AiStateTest, ALocalPdfReadingRendersAtMostFivePagesAndIsNeverLogged)
{
    useAi(QStringLiteral("local"));
    changeSettings(*m_state, [](app::Settings &settings) {
        settings.aiModels.insert(QStringLiteral("local_vision"), QStringLiteral("qwen3-vl:8b-instruct"));
    });
    // One answer for each page, since every page is sent in a request of its own.
    m_localPeer.enqueue(localAnswer("1 κιβ ΟΥΖΟ"));
    m_localPeer.enqueue(localAnswer("ΠΕΛΑΤΗΣ: Κάβα Νίκος\n2 κιβ MIXER"));
    m_localPeer.enqueue(localAnswer("3 τεμ GIFFARD"));
    const mail::AiReading three = runTask(m_state->transcribe(pdfOfPages(3), true));
    EXPECT_EQ(three.customer, QStringLiteral("Κάβα Νίκος"));
    // The lines of the three pages are joined in page order. The line that names the customer is
    // taken out of the second page and becomes the reading's customer.
    EXPECT_EQ(three.lines, (QStringList{QStringLiteral("1 κιβ ΟΥΖΟ"), QStringLiteral("2 κιβ MIXER"),
                                        QStringLiteral("3 τεμ GIFFARD")}));
    ASSERT_EQ(m_localPeer.requests().size(), 3);
    const platform::Json body = bodyOf(m_localPeer.requests().front());
    EXPECT_EQ(body["model"], "qwen3-vl:8b-instruct");
    const QImage page =
        imageOf(QByteArray::fromBase64(QByteArray::fromStdString(body["messages"][1]["images"][0].get<std::string>())));
    // The page of 200 by 300 points is rendered so that its longer side has 1600 pixels.
    EXPECT_EQ(page.height(), 1600);
    EXPECT_TRUE(page.isGrayscale());

    // Five answers for a PDF of eight pages: the last three are never rendered or sent.
    for (int i = 0; i < 5; ++i)
        m_localPeer.enqueue(localAnswer("1 τεμ"));
    EXPECT_EQ(runTask(m_state->transcribe(pdfOfPages(8), true)).lines.size(), 5);
    // Three requests from the first PDF and five from the second.
    EXPECT_EQ(m_localPeer.requests().size(), 8);
    EXPECT_TRUE(m_cloudPeer.requests().isEmpty());
    EXPECT_TRUE(runTask(m_state->aiLog()).isEmpty());
}

TEST_F(AiStateTest, TheInstalledModelsAreKeptOnlyOnceTheServerListedThem)
{
    useLocalServerAt(loopback(closedPort()));
    // With the server down a default name is given, but it is not remembered; otherwise the calls
    // below would go on returning it.
    EXPECT_EQ(runTask(m_state->localVisionModel()), QStringLiteral("qwen2.5vl:7b"));
    useLocalServerAt(m_localPeer.url(QString()));
    m_localPeer.enqueue(jsonReply({{"models", platform::Json::array({{{"name", "qwen3-vl:8b-instruct"}}})}}));
    EXPECT_EQ(runTask(m_state->localVisionModel()), QStringLiteral("qwen3-vl:8b-instruct"));
    EXPECT_EQ(runTask(m_state->localVisionModel()), QStringLiteral("qwen3-vl:8b-instruct"));
    EXPECT_EQ(m_localPeer.requests().size(), 1) << "kept for the rest of the run";
    changeSettings(*m_state, [](app::Settings &settings) {
        settings.aiModels.insert(QStringLiteral("local_vision"), QStringLiteral("llava"));
    });
    // A model named in the settings goes before the one remembered from the server's list.
    EXPECT_EQ(runTask(m_state->localVisionModel()), QStringLiteral("llava"));
}

TEST_F(AiStateTest, SavingTheSettingsInstallsTheHookAndWarmsTheLocalModelUpOncePerRun)
{
    ASSERT_TRUE(m_state->isDesktop());
    EXPECT_FALSE(mail::aiReadingHook());
    // The warm-up takes two requests, the list of models and then the loading of the chosen one,
    // so the answers are queued in that order.
    m_localPeer.enqueue(jsonReply({{"models", platform::Json::array({{{"name", "qwen2.5vl:7b"}}})}}));
    m_localPeer.enqueue(jsonReply({{"done", true}}));
    changeSettings(*m_state, [](app::Settings &settings) {
        settings.aiOcr = true;
        settings.aiProvider = QStringLiteral("local");
    });
    EXPECT_TRUE(mail::aiReadingHook());
    EXPECT_TRUE(m_state->localWarmUpStarted());
    // Waits for the second request, since the warm-up runs on after the settings are saved; the
    // check after it rules out a third.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_localPeer.requests().size() >= 2; }));
    ASSERT_EQ(m_localPeer.requests().size(), 2);
    EXPECT_EQ(m_localPeer.requests()[1].target, "/api/generate");
    EXPECT_EQ(bodyOf(m_localPeer.requests()[1])["model"], "qwen2.5vl:7b");

    changeSettings(*m_state, [](app::Settings &settings) { settings.aiOcr = false; });
    EXPECT_FALSE(mail::aiReadingHook());
    changeSettings(*m_state, [](app::Settings &settings) { settings.aiOcr = true; });
    // Switching the reading off and on installs the hook again, but must not warm the model up
    // again. The pause gives a stray request time to arrive before the count.
    testsupport::quietWindow();
    EXPECT_EQ(m_localPeer.requests().size(), 2) << "no second warm-up";

    // The hook reads through the state: a ".PDF" name is a PDF, which local-only
    // settings refuse for a cloud provider.
    useAi(QStringLiteral("openai"), false, true);
    // The capital ending shows that the case of the file name does not matter.
    EXPECT_EQ(failureOf(mail::aiReadingHook()("%PDF-", QStringLiteral("ORDER.PDF"))),
              QStringLiteral("Η εταιρεία επιτρέπει μόνο τοπικό AI (χωρίς internet): Ρυθμίσεις → AI → Τοπικό AI."));
}

// Only the id is set, as learn() is tested here by where an order came from: its prefix and file
// ending tell a photo or PDF from typed text and mail.
app::Order orderOf(const QString &id)
{
    app::Order order;
    order.header.id = id;
    return order;
}

// `src` is the line as it was read and `name` the product the user chose for it.
engine::Row rowOf(const QString &src, const QString &name)
{
    engine::Row row;
    row.src = src;
    row.name = name;
    row.code = QStringLiteral("C1");
    return row;
}

TEST_F(AiStateTest, CorrectionsOfAiReadLinesAreRememberedAsReadingFixes)
{
    using Fixes = QList<std::pair<QString, QString>>;
    runTask(m_state->learn(orderOf(QStringLiteral("scan:20260101_090000.msg")),
                           rowOf(QStringLiteral("2 κιβ ΜΑΣΤΙΚΑ"), QStringLiteral("ΜΑΣΤΙΧΑ ΧΙΟΥ"))));
    runTask(m_state->learn(orderOf(QStringLiteral("imap-7")), rowOf(QStringLiteral("ΟΥΖΑ"), QStringLiteral("ΟΥΖΟ"))));
    EXPECT_TRUE(m_state->ocrFixes().isEmpty()) << "typed text and mails teach nothing";

    const app::Order photo = orderOf(QStringLiteral("scan:20260101_090000.jpg"));
    // The blanks around the line and the case of its letters do not count when fixes are compared,
    // so the correction two lines below replaces this one instead of adding a second.
    runTask(m_state->learn(photo, rowOf(QStringLiteral(" 2 κιβ ΜΑΣΤΙΚΑ "), QStringLiteral("ΜΑΣΤΙΧΑ ΧΙΟΥ"))));
    // The line and the product differ only in case, so there was no misreading to remember.
    runTask(m_state->learn(photo, rowOf(QStringLiteral("Ουζο"), QStringLiteral("ΟΥΖΟ"))));  // read right
    runTask(m_state->learn(photo, rowOf(QStringLiteral("2 ΚΙΒ μαστικα"), QStringLiteral("ΜΑΣΤΙΧΑ 1L"))));
    EXPECT_EQ(m_state->ocrFixes(), (Fixes{{QStringLiteral("2 ΚΙΒ μαστικα"), QStringLiteral("ΜΑΣΤΙΧΑ 1L")}}));

    // Together with the fix already kept these make 41, one more than the list holds. The oldest
    // drops out, which is why the list then begins with the first line of this loop.
    for (int i = 1; i <= 40; ++i)
        runTask(m_state->learn(orderOf(QStringLiteral("scan:a.pdf")),
                               rowOf(QStringLiteral("γραμμή %1").arg(i), QStringLiteral("ΕΙΔΟΣ %1").arg(i))));
    const Fixes fixes = m_state->ocrFixes();
    ASSERT_EQ(fixes.size(), 40);
    EXPECT_EQ(fixes.front().first, QStringLiteral("γραμμή 1"));
    EXPECT_EQ(fixes.back().first, QStringLiteral("γραμμή 40"));
    // Stored under "f" as pairs, the text as read first and the right name second.
    EXPECT_EQ(storageOf(*m_state).readJson(QStringLiteral("ocr_fixes"))["f"][0],
              platform::Json::array({"γραμμή 1", "ΕΙΔΟΣ 1"}));
}

TEST_F(AiStateTest, TheLogIsWrittenInTheClocksZoneAndShownNewestFirst)
{
    // Athens is two hours ahead of UTC in early March, so 07:05 is logged as 09:05, without a mark
    // of the zone.
    const testsupport::FixedClock clock(QDateTime(QDate(2026, 3, 3), QTime(7, 5), QTimeZone::utc()),
                                        QTimeZone(QByteArrayLiteral("Europe/Athens")));
    m_state->services().clock = &clock;
    runTask(
        m_state->logAi(QStringLiteral("claude"), QStringLiteral("ανάγνωση PDF"), QStringLiteral("Αρχείο PDF, 3 KB")));
    runTask(m_state->logAi(QStringLiteral("openai"), QStringLiteral("βοηθός · ερώτηση"), QStringLiteral("γεια")));
    QList<platform::Json> entries = runTask(m_state->aiLog());
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.front()["t"], "2026-03-03T09:05:00.000");
    // An entry with odd values: a time that is no date, a count given as text and a text given as
    // a number. Its card shows them as they stand. Appended last, it counts as the newest and
    // comes first among the cards.
    entries.append(platform::Json{{"t", "χθες"}, {"p", "gemini"}, {"k", "βοηθός · find"}, {"n", "12"}, {"x", 42}});
    const QList<app::AiLogCard> cards = app::aiLogCards(entries);
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(cards[0], (app::AiLogCard{false, QStringLiteral("βοηθός · find"),
                                        QStringLiteral("χθες · gemini · 12 χαρακτήρες"), QStringLiteral("42")}));
    EXPECT_EQ(cards[1].subtitle, QStringLiteral("03/03 09:05 · openai · 4 χαρακτήρες"));
    EXPECT_TRUE(cards[2].reading);
    EXPECT_EQ(cards[2].text, QStringLiteral("Αρχείο PDF, 3 KB"));

    // The entries stay in Greek; titles and units are translated when the cards are made, so older
    // entries follow a change of language too.
    app::i18n::use(QStringLiteral("en"));
    const QList<app::AiLogCard> english = app::aiLogCards(entries);
    EXPECT_EQ(english[1].subtitle, QStringLiteral("03/03 09:05 · openai · 4 characters"));
    EXPECT_EQ(english[1].title, QStringLiteral("assistant · question"));
    EXPECT_EQ(english[2].title, QStringLiteral("PDF reading"));
    EXPECT_EQ(app::aiPrivacyNotice(true),
              QStringLiteral("The company allows only local AI: nothing is sent to the internet."));
    // The language is shared by the whole process, so it is set back for the tests that follow.
    app::i18n::use(QStringLiteral("el"));
    EXPECT_TRUE(app::aiPrivacyNotice(false).startsWith(QStringLiteral("Πριν φύγει οτιδήποτε")));
}

TEST_F(AiStateTest, WithoutASupportFolderNothingIsLogged)
{
    // The folders are emptied before the second state starts, so that state has nowhere to write a
    // log. Logging then does nothing and raises no error.
    platform::overrideFolders(platform::Folders{});
    const std::unique_ptr<app::AppState> bare = start();
    runTask(bare->logAi(QStringLiteral("claude"), QStringLiteral("ανάγνωση PDF"), QStringLiteral("x")));
    EXPECT_TRUE(runTask(bare->aiLog()).isEmpty());
}

// The edge runs between columns 199 and 200, the two that the sharpening checks look at.
QImage greyHalves(int left, int right)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(qRgb(right, right, right));
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 200; ++x)
            image.setPixel(x, y, qRgb(left, left, left));
    return image;
}

TEST(CleanedPage, ContrastIsStretchedUnlessThePageIsAlmostUniformAndEdgesAreSharpened)
{
    // A spread of 10 is not stretched; its edge is sharpened all the same.
    const QImage flat = imageOf(app::cleanedPage(testimages::encoded(greyHalves(120, 130), "PNG")));
    // Columns 20 and 380 lie far from the edge, so they show the plain grey of each half without
    // any effect of the sharpening.
    EXPECT_NEAR(qGray(flat.pixel(20, 150)), 120, 2) << "not stretched";
    EXPECT_NEAR(qGray(flat.pixel(380, 150)), 130, 2);
    // Sharpening pushes the two sides of the edge apart: the darker one falls below its 120 and
    // the lighter one rises above its 130.
    EXPECT_LT(qGray(flat.pixel(199, 150)), 119) << "the edge is sharpened";
    EXPECT_GT(qGray(flat.pixel(200, 150)), 131);

    // A spread of 50 is enough for stretching: 100 becomes black and 150 becomes white.
    const QImage stretched = imageOf(app::cleanedPage(testimages::encoded(greyHalves(100, 150), "PNG")));
    EXPECT_NEAR(qGray(stretched.pixel(20, 150)), 0, 3);
    EXPECT_NEAR(qGray(stretched.pixel(380, 150)), 255, 3);
    EXPECT_TRUE(stretched.isGrayscale());

    // The longer side is brought down to 1600, a factor of 0.4, which makes 1200 of the 3000.
    EXPECT_EQ(imageOf(app::cleanedPage(testimages::encoded(greyHalves(0, 255).scaled(4000, 3000), "PNG"))).size(),
              QSize(1600, 1200));
    // Bytes that cannot be decoded as an image come back unchanged.
    EXPECT_EQ(app::cleanedPage("no image"), QByteArray("no image"));
}

}  // namespace
