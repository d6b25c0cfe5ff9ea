#include "ui/assist/assistant_page.h"

#include "ai/local_ai.h"
#include "ui/common/page_stack.h"
#include "ui/common/theme.h"
#include "ui/order/order_page.h"

#include "tests/assistant/provider_peer.h"
#include "tests/support/coro.h"
#include "tests/support/cut_texts.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/qt_printers.h"
#include "tests/support/screenshot.h"
#include "tests/ui/screen_fixture.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

using platform::Json;
using Role = ui::ChatMessage::Role;
using testsupport::runTask;

// One tool call in the shape the scripted replies carry, name and arguments under "function".
// Without arguments an empty object is sent, so the key is present either way.
Json call(const char *name, const Json &arguments = Json::object())
{
    return {{"function", {{"name", name}, {"arguments", arguments}}}};
}

class AssistantPageTest : public testsupport::StateScreenTest {
protected:
    // The program sets its theme before its first screen.
    void SetUp() override
    {
        StateScreenTest::SetUp();
        ui::applyTheme(ui::appTheme(ui::Brightness::light, true));
    }

    // Starts the state with the given provider, then replaces its local AI service by one whose
    // base address is the peer, so questions to the local model are answered from the queue.
    void startWith(const char *provider)
    {
        start({{"aiProvider", provider}});
        state.services().clock = &m_clock;
        runTask(state.connect());
        ai::LocalServerLimits limits;
        limits.base = m_peer.http().url(QString());
        state.services().localAi = std::make_shared<ai::LocalAi>(limits);
    }

    // Opens the mail with this id and waits for its order, which the assistant's tools then work
    // on. An unknown id records a failure and returns null.
    std::shared_ptr<app::Order> openDemo(const char *id)
    {
        for (const mail::MailHeader &header : state.allMails())
            if (header.id == QString::fromLatin1(id))
                return runTask(state.open(header));
        ADD_FAILURE() << "no mail " << id;
        return nullptr;
    }

    // A page over a window's stack, its assistant made.
    ui::AssistantPage &openPage(ui::PageStack &stack)
    {
        // The stack must outlive the returned reference, since the page lives on it.
        stack.resize(520, 720);
        ui::AssistantPage::open(stack.widget(0), state);
        auto *page = qobject_cast<ui::AssistantPage *>(stack.currentWidget());
        // The assistant is made asynchronously; until ready() there is nothing to type to.
        EXPECT_TRUE(QTest::qWaitFor([page] { return page->ready(); }, 5000));
        return *page;
    }

    // Replaces the field's text and presses Return, the same way a user sends a question. Whether
    // it is sent is left to the page.
    static void type(ui::AssistantPage &page, const QString &text)
    {
        auto *field = page.findChild<QPlainTextEdit *>(QStringLiteral("assistantField"));
        field->setPlainText(text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    static QPushButton *button(ui::AssistantPage &page, const char *name)
    {
        return page.findChild<QPushButton *>(QString::fromLatin1(name));
    }

    // Pairs each message's role with its text as displayed in the current language, so a whole
    // conversation can be compared at once.
    static QList<std::pair<Role, QString>> shown(const ui::AssistantPage &page)
    {
        QList<std::pair<Role, QString>> messages;
        for (const ui::ChatMessage &message : page.chat().messages())
            messages.append({message.role, ui::AssistantChat::shown(message)});
        return messages;
    }

    // Must stay above m_clock, whose initializer uses it; members are initialised in the order
    // they are declared.
    const QTimeZone athens{"Europe/Athens"};
    testsupport::FixedClock m_clock{QDateTime(QDate(2026, 12, 16), QTime(10, 0), athens), athens};
    ProviderPeer m_peer;
};

}  // namespace

TEST_F(AssistantPageTest, WithoutAKeyACloudProviderOffersNoAssistant)
{
    startWith("claude");
    ui::PageStack stack(new QWidget);
    ui::AssistantPage &page = openPage(stack);
    EXPECT_FALSE(page.hasAssistant());
    EXPECT_EQ(page.chat().messages().back().text, QStringLiteral("Λείπει το κλειδί API: Ρυθμίσεις → AI."));
    EXPECT_FALSE(button(page, "assistantSend")->isEnabled());
    // Return must do no more than the disabled button: the count stays at the two messages there
    // were before.
    type(page, QStringLiteral("Γεια"));
    EXPECT_EQ(page.chat().messages().size(), 2);
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("assistantProvider"))->text(),
              QStringLiteral("Claude (Anthropic)"));
    // Back leaves the page.
    button(page, "assistantBack")->click();
    EXPECT_EQ(stack.depth(), 1);

    // Each picture gets a page of its own, opened under that language and theme.
    testsupport::inEachLanguageAndTheme([this](const QString &suffix) {
        ui::PageStack shot(new QWidget);
        openPage(shot);
        EXPECT_FALSE(
            testsupport::saveScreenshot(shot, QStringLiteral("assistant_no_key_") + suffix, {520, 560}).isEmpty());
    });
}

TEST_F(AssistantPageTest, TheLocalModelStreamsItsAnswerAndTheChangesFollowIt)
{
    startWith("local");
    const std::shared_ptr<app::Order> order = openDemo("m1");
    ui::PageStack stack(new QWidget);
    ui::AssistantPage &page = openPage(stack);
    ASSERT_TRUE(page.hasAssistant());

    // The first reply takes over a second to begin.
    m_peer.enqueue(ProviderPeer::localStream(
        {},
        Json::array(
            {call("get_current_order"), call("set_row_quantity", {{"row", 1}, {"quantity", 3}, {"unit", "ΚΙΒ"}})}),
        std::chrono::milliseconds(1300)));
    // The second reply, given once the results of both tool calls have gone back. Its text comes
    // in two pieces so that a half-written answer can be observed.
    m_peer.enqueue(ProviderPeer::localStream(
        {QStringLiteral("Η γραμμή 1 "), QStringLiteral("είναι τώρα 3 κιβώτια σιρόπι βανίλια.")}));
    // Blank text is not a question: the chat stays idle and no queued reply is used up.
    type(page, QStringLiteral("   "));
    EXPECT_FALSE(page.chat().busy());
    type(page, QStringLiteral("  κάνε τη γραμμή 1 τρία κιβώτια "));
    EXPECT_TRUE(page.chat().busy());
    EXPECT_TRUE(page.findChild<QPlainTextEdit *>(QStringLiteral("assistantField"))->toPlainText().isEmpty());
    EXPECT_FALSE(button(page, "assistantSend")->isEnabled());
    EXPECT_FALSE(button(page, "assistantNewConversation")->isEnabled());
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("assistantThinking"))->text(), QStringLiteral("Σκέφτεται… 0″"));
    // The 1300 ms delay of the first reply leaves time for the counter to reach 1 before anything
    // arrives.
    ASSERT_TRUE(QTest::qWaitFor([&page] { return page.chat().seconds() == 1; }, 3000));
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("assistantThinking"))->text(), QStringLiteral("Σκέφτεται… 1″"));
    // The answer grows in one bubble at the end.
    ASSERT_TRUE(QTest::qWaitFor([&page] { return !page.chat().partial().isEmpty(); }, 5000));
    // Only the first piece has arrived; the second must be appended to it rather than replace it.
    EXPECT_EQ(page.chat().partial(), QStringLiteral("Η γραμμή 1 "));
    ASSERT_TRUE(QTest::qWaitFor([&page] { return !page.chat().busy(); }, 5000));
    // Had the peer turned a request down, its reason would be printed here.
    EXPECT_EQ(m_peer.refused(), 0) << m_peer.lastRefusal().toStdString();
    EXPECT_TRUE(page.chat().partial().isEmpty());
    // The question appears trimmed, each tool call leaves a line, and the list of changes follows
    // the answer. The greeting is taken from the page itself, so its wording is not tested here.
    const QList<std::pair<Role, QString>> expected{
        {Role::info, ui::AssistantChat::shown(page.chat().messages().first())},
        {Role::you, QStringLiteral("κάνε τη γραμμή 1 τρία κιβώτια")},
        {Role::info, QStringLiteral("  · διαβάζω την παραγγελία…")},
        {Role::info, QStringLiteral("  · αλλάζω ποσότητα…")},
        {Role::bot, QStringLiteral("Η γραμμή 1 είναι τώρα 3 κιβώτια σιρόπι βανίλια.")},
        {Role::info, QStringLiteral("Αλλαγές που έγιναν:\n✔ Γραμμή 1: 3 ΚΙΒ")},
    };
    EXPECT_EQ(shown(page), expected);
    // Row 1 for the model is index 0 in the order.
    EXPECT_EQ(order->rows[0].qty, QStringLiteral("3"));
    EXPECT_TRUE(button(page, "assistantSend")->isEnabled());
    // Both pieces ended up in a single bubble.
    EXPECT_EQ(page.findChildren<QWidget *>(QStringLiteral("chatBot")).size(), 1);

    testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
        testsupport::expectShownWhole(stack, page, QStringLiteral("assistant_chat_") + suffix, {520, 720});
    });
    app::i18n::use(u"en");
    // The heading follows the language, while the line about the change stays as it was written
    // when the change was made.
    EXPECT_EQ(shown(page).back().second, QStringLiteral("Changes made:\n✔ Γραμμή 1: 3 ΚΙΒ"));
    app::i18n::use(u"el");

    button(page, "assistantNewConversation")->click();
    // The conversation is emptied down to a single notice.
    EXPECT_EQ(shown(page), (QList<std::pair<Role, QString>>{{Role::info, QStringLiteral("Νέα συνομιλία.")}}));
}

TEST_F(AssistantPageTest, ClosingThePageMidQuestionCancelsIt)
{
    startWith("local");
    // Held here so that the order can still be examined after the page is gone.
    const std::shared_ptr<app::Order> order = openDemo("m1");
    m_peer.enqueue(ProviderPeer::localStream({},
                                             Json::array({call("get_current_order"), call("delete_row", {{"row", 1}})}),
                                             std::chrono::milliseconds(300)));
    {
        // The inner block destroys the stack and the page with it while the reply is still held
        // back.
        ui::PageStack stack(new QWidget);
        ui::AssistantPage &page = openPage(stack);
        type(page, QStringLiteral("σβήσε τη γραμμή 1"));
        // Closing must wait until the peer has received the question; otherwise the test would
        // pass without anything to cancel.
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_peer.requests().size() == 2; }, 5000));
    }
    // Past the answer's 300 ms, nothing of it lands and nothing more is asked.
    testsupport::quietWindow(std::chrono::milliseconds(700));
    // An executed delete_row would have left four rows.
    EXPECT_EQ(order->rows.size(), 5);
    EXPECT_EQ(m_peer.requests().size(), 2);
}

TEST_F(AssistantPageTest, AnOpenedMailBecomesTheOpenOrderAndTheOldPageLeavesIt)
{
    startWith("local");
    ui::PageStack stack(new QWidget);
    stack.resize(520, 720);
    stack.show();
    const std::shared_ptr<app::Order> first = openDemo("m1");
    // An order page for the first mail lies beneath the assistant, so that it can be removed later
    // while another order is open.
    auto *oldPage = new ui::OrderPage(state, first->header, {.order = first});
    stack.push(oldPage);
    ui::AssistantPage &page = openPage(stack);
    // The first reply asks for the mail to be opened, the second ends the turn with a text.
    m_peer.enqueue(ProviderPeer::localStream({}, Json::array({call("open_email", {{"email_id", "m2"}})})));
    m_peer.enqueue(ProviderPeer::localStream({QStringLiteral("Άνοιξε.")}));
    type(page, QStringLiteral("άνοιξε το email του Bar Demo"));
    ASSERT_TRUE(QTest::qWaitFor([&page] { return !page.chat().busy(); }, 5000));
    auto *opened = qobject_cast<ui::OrderPage *>(stack.currentWidget());
    // An assertion, because the page is used right below.
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->order()->header.id, QStringLiteral("m2"));
    // Compares the pointers: the page and the state must share one order, not two copies of it.
    EXPECT_EQ(state.currentOrder(), opened->order());
    // The order page beneath goes and leaves the open order alone.
    stack.pop(oldPage);
    // Pages may be deleted later through the event loop; sending the pending deletions now makes
    // the old page's destructor run before the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(state.currentOrder(), opened->order());

    // On the desktop the window shows the entry itself.
    QStringList shownIds;
    // Given a callback, the page hands over the mail's header instead of opening an order page
    // itself.
    ui::AssistantPage desk(state, [&shownIds](mail::MailHeader entry) { shownIds.append(entry.id); });
    ASSERT_TRUE(QTest::qWaitFor([&desk] { return desk.ready(); }, 5000));
    m_peer.enqueue(ProviderPeer::localStream({}, Json::array({call("open_email", {{"email_id", "m3"}})})));
    m_peer.enqueue(ProviderPeer::localStream({QStringLiteral("Άνοιξε.")}));
    desk.findChild<QPlainTextEdit *>(QStringLiteral("assistantField"))->setPlainText(QStringLiteral("άνοιξε το m3"));
    // Calls send() directly rather than pressing Return as type() does.
    desk.send();
    ASSERT_TRUE(QTest::qWaitFor([&desk] { return !desk.chat().busy(); }, 5000));
    // The callback ran once, for m3. The order became the open one in the state, while the stack
    // still shows the page for m2.
    EXPECT_EQ(shownIds, QStringList{QStringLiteral("m3")});
    EXPECT_EQ(state.currentOrder()->header.id, QStringLiteral("m3"));
    EXPECT_EQ(stack.currentWidget(), opened);
}
