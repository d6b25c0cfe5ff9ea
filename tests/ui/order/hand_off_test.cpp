/*
 * Drives the hand-off import from the typed code to the stored entry, with a local HTTP peer
 * answering in place of the server. Each test signs a state in over the peer and, where a claim is
 * expected, queues its reply before the import starts. The dialog tests start the import as a
 * coroutine, work its dialogs by object name or button label, and then run the task to its end for
 * the result.
 */
#include "ui/common/page_stack.h"
#include "ui/common/window_dialog.h"
#include "ui/order/hand_off.h"

#include "app/account/account_session.h"
#include "app/system/error_text.h"
#include "app/system/maker_service.h"

#include "tests/support/coro.h"
#include "tests/support/http_peer.h"
#include "tests/support/qt_printers.h"
#include "tests/ui/screen_fixture.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QString code = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
// The phone is an object instead of text, which the dialog has to survive. The handoff_id comes
// back in the id of the stored entry.
const char *claimReply = R"({"handoff_id":"0f8fad5b-d9cb-469f-a165-70867728950e","customer":{"name":"Ταβέρνα Θάλασσα",)"
                         R"("address":"Λιμάνι 4, Πάρος","phone":{"home":1},"email":"info@thalassa.gr"},"team_id":7})";

class HandOffTest : public testsupport::StateScreenTest {
protected:
    // A signed-in state over the peer; demo mode brings the demo customers.
    std::unique_ptr<app::AppState> signedIn(bool demo)
    {
        seed({{"demo", demo}});
        auto store = std::make_unique<testsupport::MemorySecretStore>();
        // The session expires 3600 seconds from now, so it is still valid for the whole test. It
        // has to be in the store before the store is moved into the state.
        const app::AccountSession session{QStringLiteral("eleni@example.gr"), QStringLiteral("a1"),
                                          QStringLiteral("r1"), QDateTime::currentDateTimeUtc().addSecs(3600)};
        store->secrets.insert(QStringLiteral("kolv_session"), session.toJson());
        auto made = std::make_unique<app::AppState>(
            app::StateServices{.secretStore = std::move(store),
                               .makerService = {m_peer.url(), QByteArrayLiteral("key"), QByteArray(32, '\x01')}});
        testsupport::runTask(made->init());
        return made;
    }

    // The button of the open in-window dialog with the label.
    static QPushButton *dialogButton(QWidget &window, const QString &label)
    {
        // Only visible buttons count, so the window must be shown before this is called. Without a
        // match the result is null, and callers click it directly.
        for (QPushButton *button : window.findChildren<QPushButton *>())
            if (button->text() == label && button->isVisible())
                return button;
        return nullptr;
    }

    // Lives in the fixture, so it outlasts the states that the test bodies hold as locals and that
    // talk to its address.
    testsupport::HttpPeer m_peer;
};

// Without demo mode there are no customers to match. If the import threw nothing, the text would
// stay empty and the comparison would fail.
TEST_F(HandOffTest, AnEmptyCustomerListStopsAfterTheClaim)
{
    const auto signedOff = signedIn(false);
    m_peer.enqueue(testsupport::PeerAnswer::reply(200, claimReply));
    QWidget screen;
    QString shown;
    try {
        testsupport::runTask(ui::importVistrelCode(&screen, *signedOff, code));
    } catch (const std::exception &error) {
        shown = app::shownMessage(error);
    }
    EXPECT_EQ(shown, QStringLiteral("Φορτώστε πρώτα το αρχείο πελατών της επιχείρησής σας."));
    // Shows that the claim went out before the import stopped; other requests may surround it.
    EXPECT_TRUE(std::any_of(m_peer.requests().cbegin(), m_peer.requests().cend(), [](const auto &request) {
        return request.path.endsWith(QStringLiteral("claim_tradeloom_handoff_account"));
    }));
}

// Code, contact, match, pick: the entry of the chosen customer.
TEST_F(HandOffTest, TheCodeAndTheChosenCustomerMakeTheEntry)
{
    const auto demo = signedIn(true);
    ASSERT_TRUE(demo->customers() && !demo->customers()->list().isEmpty());
    m_peer.enqueue(testsupport::PeerAnswer::reply(200, claimReply));
    ui::PageStack window(new QWidget);
    window.resize(900, 700);
    window.show();
    auto importing = ui::importVistrel(window.widget(0), *demo);

    auto *field = window.findChild<QPlainTextEdit *>(QStringLiteral("transferCode"));
    ASSERT_TRUE(field);
    // The blanks and the newline stand for a careless paste; the import must still reach the
    // customer's dialog.
    field->setPlainText(QStringLiteral("  ") + code + QStringLiteral("\n"));
    dialogButton(window, QStringLiteral("Συνέχεια"))->click();

    QLabel *title = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Looked up again on each poll, because the title belongs to whichever dialog is open
            // at that moment.
            title = window.findChild<QLabel *>(QStringLiteral("dialogTitle"));
            return title && title->text() == QStringLiteral("Ταβέρνα Θάλασσα");
        },
        5000));
    // A phone that is no text reads as none.
    EXPECT_TRUE(window.findChild<QLabel *>(QStringLiteral("dialogText"))
                    ->text()
                    .startsWith(QStringLiteral("Λιμάνι 4, Πάρος\n\n\nΕπιλέξτε τον αντίστοιχο")));
    dialogButton(window, QStringLiteral("Αντιστοίχιση πελάτη"))->click();

    QListWidget *list = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            list = window.findChild<QListWidget *>();
            return list && list->count() > 0;
        },
        5000));
    // The text is copied before the click, since choosing a row may take the list and its items
    // away.
    const QString chosen = list->item(0)->text();
    emit list->itemClicked(list->item(0));
    const std::optional<QString> id = testsupport::runTask(std::move(importing));
    EXPECT_EQ(id, QStringLiteral("scan:tradeloom_0f8fad5b-d9cb-469f-a165-70867728950e.repeat"));
    const platform::Json data = testsupport::runTask(demo->readRepeatFile(*id));
    EXPECT_TRUE(chosen.contains(platform::textAt(data, "c"))) << chosen.toStdString();
    EXPECT_EQ(platform::textAt(data, "tradeloom_id"), QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
}

TEST_F(HandOffTest, CancellingTheCodeStopsQuietly)
{
    const auto demo = signedIn(true);
    ui::PageStack window(new QWidget);
    window.resize(900, 700);
    window.show();
    auto importing = ui::importVistrel(window.widget(0), *demo);
    dialogButton(window, QStringLiteral("Ακύρωση"))->click();
    EXPECT_EQ(testsupport::runTask(std::move(importing)), std::nullopt);
    // Signing in may itself have reached the peer, so requests are allowed as long as the last is
    // no claim.
    EXPECT_TRUE(m_peer.requests().isEmpty() || !m_peer.requests().last().path.contains(QStringLiteral("tradeloom")));
}

}  // namespace
