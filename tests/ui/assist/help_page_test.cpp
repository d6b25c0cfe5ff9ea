/*
 * Tests the help conversation at two levels: first as a bare ui::HelpChat whose list of messages
 * is read directly, then through the page that shows it beside a wide window or as a page of a
 * narrow one. In the page tests a question goes into the field, is sent with Return and comes back
 * as labels and buttons, which are found by object name. Their fixture swaps the shared screen
 * openers for lambdas that write to a log, so a topic's button can be pressed without building the
 * real screen. Pictures are taken only after the list has settled at its end.
 */
#include "ui/assist/help_chat.h"
#include "ui/assist/help_launcher.h"
#include "ui/assist/help_page.h"
#include "ui/common/page_stack.h"
#include "ui/common/screen_slots.h"

#include "base/maker_contact.h"
#include "help/help_engine.h"

#include "tests/support/coro.h"
#include "tests/support/cut_texts.h"
#include "tests/support/qt_printers.h"
#include "tests/support/screenshot.h"
#include "tests/ui/screen_fixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// Turns pointers to entries into their ids, in the same order, so that a failed comparison prints
// readable names.
QStringList idsOf(const QList<const help::HelpEntry *> &entries)
{
    QStringList ids;
    for (const help::HelpEntry *entry : entries)
        ids.append(entry->id);
    return ids;
}

// The order counts: the welcome and the fallback are both compared with this whole list, and the
// English page test clicks the chip at index 3, email_setup.
const QStringList starters{QStringLiteral("open_order"), QStringLiteral("yellow"), QStringLiteral("export"),
                           QStringLiteral("email_setup"), QStringLiteral("catalogue")};

// Finds an entry of the engine by id. The id has to exist, since the search result is dereferenced
// as it is. The tests use the address of the entry, which they compare with a message's topic
// pointer.
const help::HelpEntry &topic(const char *id)
{
    const QList<help::HelpEntry> &entries = help::brevantoHelp().entries();
    return *std::find_if(entries.cbegin(), entries.cend(),
                         [id](const help::HelpEntry &entry) { return entry.id == QLatin1String(id); });
}

TEST(HelpChat, ANoteComesBeforeTheWelcomeAndItsStarters)
{
    // The bool picks English and the last argument is the optional note. Without a note the
    // welcome moves up to index 0, as in the English chat below.
    const ui::HelpChat chat(help::brevantoHelp(), false, QStringLiteral("Brevanto"), QStringLiteral("Σημείωση"));
    ASSERT_EQ(chat.messages().size(), 2);
    EXPECT_EQ(chat.messages()[0].text, QStringLiteral("Σημείωση"));
    // The starters hang on the welcome alone; a note that offered them too would show the same
    // chips twice.
    EXPECT_TRUE(chat.messages()[0].related.isEmpty());
    EXPECT_EQ(chat.messages()[1].text,
              QStringLiteral("Γεια σου! Είμαι ο Βοηθός του Brevanto. Ρώτα με πώς γίνεται κάτι στην εφαρμογή. Οι "
                             "απαντήσεις είναι από τον οδηγό χρήσης και δουλεύουν και χωρίς internet."));
    EXPECT_EQ(idsOf(chat.messages()[1].related), starters);
    const ui::HelpChat english(help::brevantoHelp(), true, QStringLiteral("Brevanto"));
    ASSERT_EQ(english.messages().size(), 1);
    EXPECT_EQ(english.messages()[0].text, QStringLiteral("Hi! I am the Brevanto Assistant. Ask me how to do something "
                                                         "in the app. Answers come from the user guide and work "
                                                         "offline."));
}

TEST(HelpChat, QuestionsTopicsAndTheFallback)
{
    ui::HelpChat chat(help::brevantoHelp(), false, QStringLiteral("Brevanto"));
    // Spaces and a tab are no question: ask() refuses them and the list keeps just its welcome.
    EXPECT_FALSE(chat.ask(QStringLiteral("  \t ")));
    EXPECT_EQ(chat.messages().size(), 1);

    // An accepted question adds two messages, the user's and the answer. With the welcome at 0
    // this pair takes 1 and 2, the next 3 and 4, and the opened topic 5 and 6. The outer spaces
    // are gone from the stored text.
    ASSERT_TRUE(chat.ask(QStringLiteral("  διπλή παραγγελία; ")));
    ASSERT_EQ(chat.messages().size(), 3);
    EXPECT_TRUE(chat.messages()[1].fromUser);
    EXPECT_EQ(chat.messages()[1].text, QStringLiteral("διπλή παραγγελία;"));
    // Compares addresses, so the answer has to point at the engine's own entry and not at an equal
    // copy.
    EXPECT_EQ(chat.messages()[2].topic, &topic("duplicate"));
    EXPECT_EQ(idsOf(chat.messages()[2].related), QStringList{QStringLiteral("open_order")});

    // Only the first 300 characters are asked; the whole text is the user's message.
    const QString longQuestion = QString(300, u'x') + QStringLiteral(" excel");
    // The text has 306 characters and "excel" begins at the 302nd, past the cut. The null topic
    // below shows that the word took no part in the search.
    ASSERT_TRUE(chat.ask(longQuestion));
    EXPECT_EQ(chat.messages()[3].text, longQuestion);
    EXPECT_EQ(chat.messages()[4].topic, nullptr);
    EXPECT_EQ(chat.messages()[4].text,
              QStringLiteral("Δεν βρήκα έτοιμη απάντηση γι' αυτό. Δοκίμασε με άλλες λέξεις ή διάλεξε ένα θέμα. Για "
                             "οτιδήποτε άλλο: ")
                  + base::supportEmail() + QStringLiteral(" · ") + base::supportPhone() + u'.');
    EXPECT_EQ(idsOf(chat.messages()[4].related), starters);

    // A topic opened directly leaves the same pair as a typed question: its title stands as the
    // user's text, followed by the answer.
    chat.openTopic(topic("stats"));
    EXPECT_EQ(chat.messages()[5].text, QStringLiteral("Στατιστικά και ιστορικό πελάτη"));
    EXPECT_EQ(chat.messages()[6].topic, &topic("stats"));
    EXPECT_TRUE(chat.messages()[6].related.isEmpty());

    ui::HelpChat english(help::brevantoHelp(), true, QStringLiteral("Brevanto"));
    english.ask(QStringLiteral("zzz"));
    // In English the phone number carries the +30 prefix, which the Greek fallback above leaves
    // out.
    EXPECT_TRUE(english.messages().last().text.endsWith(QStringLiteral("For anything else: ") + base::supportEmail()
                                                        + QStringLiteral(" · +30 ") + base::supportPhone() + u'.'));
}

// Runs the page against a started state with logging screen openers, and puts the real openers
// back after each test.
class HelpPageTest : public testsupport::StateScreenTest {
protected:
    void SetUp() override
    {
        StateScreenTest::SetUp();
        start({});
        // The slots are one object shared by the whole program, so they are copied before the
        // first is replaced. Left in place, the lambdas below would outlive the fixture they
        // capture.
        ui::ScreenSlots &screens = ui::screenSlots();
        m_kept = screens;
        // The section follows a colon, so the log tells "desktop settings:email" from settings
        // opened without a section, "desktop settings:".
        screens.desktopSettings = [this](QWidget *, app::AppState &, QString section) {
            m_opened.append(QStringLiteral("desktop settings:") + section);
        };
        screens.settingsPage = [this](QWidget *, app::AppState &) { m_opened.append(QStringLiteral("settings page")); };
        screens.statistics = [this](QWidget *, app::AppState &) { m_opened.append(QStringLiteral("stats")); };
        // An empty slot: its topic offers no button.
        screens.pickingList = nullptr;
    }
    void TearDown() override
    {
        ui::screenSlots() = m_kept;
        StateScreenTest::TearDown();
    }

    // A window of the width with a page stack, the help opened over it.
    std::unique_ptr<ui::PageStack> openHelp(int width, std::optional<QString> note = std::nullopt,
                                            app::AppState *over = nullptr)
    {
        // The width given here decides the form of the help: at 1100 it stands over the root page
        // and the depth stays 1, at 420 it is pushed as a second page.
        auto stack = std::make_unique<ui::PageStack>(new QWidget);
        stack->resize(width, 760);
        stack->show();
        // The fixture's state is used unless the test brings another one, as the phone case does.
        ui::showOrderHelp(stack->widget(0), over ? *over : state, std::move(note));
        return stack;
    }

    // Works for both forms, since the card and the pushed page are both descendants of the window.
    // Null when no help is open.
    static ui::HelpPage *pageIn(QWidget &window) { return window.findChild<ui::HelpPage *>(); }

    // Gathers the labels of one object name in the order findChildren walks the tree; the tests
    // take first() as the oldest message and last() as the newest.
    static QStringList texts(QWidget &within, const char *name)
    {
        QStringList found;
        for (const QLabel *label : within.findChildren<QLabel *>(QString::fromLatin1(name)))
            found.append(label->text());
        return found;
    }

    // Earlier answers may have left buttons in the conversation, so the last one is taken as the
    // newest answer's. Null means that no answer so far offers one.
    static QPushButton *actionButton(ui::HelpPage &page)
    {
        const auto buttons = page.findChildren<QPushButton *>(QStringLiteral("helpAction"));
        return buttons.isEmpty() ? nullptr : buttons.last();
    }

    // Sends a real Return key to the field instead of calling the chat, so the page's own way of
    // submitting is tested as well.
    void ask(ui::HelpPage &page, const QString &question)
    {
        page.field()->setText(question);
        QTest::keyClick(page.field(), Qt::Key_Return);
    }

    // Waits until the conversation stands still at its end: the list grows on
    // its next layout pass and then glides there.
    static void waitUntilSettled(ui::HelpPage &page)
    {
        // Without this first turn the bar could still stand at the end of the old, shorter list,
        // and the check would pass too early.
        testsupport::turnEventLoop();
        const QScrollBar *bar = page.findChild<QScrollArea *>(QStringLiteral("helpList"))->verticalScrollBar();
        EXPECT_TRUE(QTest::qWaitFor([&] {
            // A layout still to come would lengthen the list after the check, and the glide to its new end with it.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            // Both halves are needed: a list that has not begun to glide has no animation either,
            // and a bar at its maximum may still have one running.
            return page.findChildren<QPropertyAnimation *>().isEmpty() && bar->value() == bar->maximum();
        }));
    }

    // The openers as they stood before SetUp replaced them.
    ui::ScreenSlots m_kept;
    // What the replaced openers were called for, in order. Tests with several cases clear it
    // before each.
    QStringList m_opened;
};

TEST_F(HelpPageTest, AWideWindowShowsItAgainstItsRightEdgeWithTheFieldFocused)
{
    const auto window = openHelp(1100, QStringLiteral("Ο Βοηθός AI δεν είναι ενεργός."));
    ui::HelpPage *page = pageIn(*window);
    ASSERT_TRUE(page);
    // The help lies over the root page here, so the stack has gained no page.
    EXPECT_EQ(window->depth(), 1);
    const QRect card = page->parentWidget()->geometry();
    // A card 520 wide with a margin of 24: its left edge is at 1100 - 520 - 24 = 556 and its
    // height is 760 - 48 = 712.
    EXPECT_EQ(card, QRect(1100 - 520 - 24, 24, 520, 760 - 48));
    EXPECT_TRUE(QTest::qWaitFor([page] { return page->window()->focusWidget() == page->field(); }, 2000));
    // The same limit as the 300 characters that the chat asks, so nothing typed here is left out
    // of the search.
    EXPECT_EQ(page->field()->maxLength(), 300);
    EXPECT_EQ(texts(*page, "helpText").first(), QStringLiteral("Ο Βοηθός AI δεν είναι ενεργός."));
    EXPECT_EQ(page->findChildren<QPushButton *>(QStringLiteral("helpChip")).size(), 5);
    // Starter chips of the welcome carry no «Σχετικά:».
    EXPECT_TRUE(texts(*page, "helpRelatedLabel").isEmpty());

    ask(*page, QStringLiteral("τίποτα σχετικό εδώ"));
    EXPECT_TRUE(page->field()->text().isEmpty());
    // The question finds no topic, and the fallback offers the five starters again: 5 + 5 chips,
    // still without the label, which belongs to related topics of an answer.
    EXPECT_EQ(page->findChildren<QPushButton *>(QStringLiteral("helpChip")).size(), 10);
    EXPECT_TRUE(texts(*page, "helpRelatedLabel").isEmpty());
    ask(*page, QStringLiteral("Ιστορικό πελάτη"));
    EXPECT_EQ(texts(*page, "helpRelatedLabel"), QStringList{QStringLiteral("Σχετικά:")});
}

TEST_F(HelpPageTest, TheUsersBubbleStandsInThePrimaryContainerColour)
{
    for (const ui::Brightness brightness : {ui::Brightness::light, ui::Brightness::dark}) {
        ui::applyTheme(ui::appTheme(brightness, true));
        const auto window = openHelp(1100);
        ui::HelpPage *page = pageIn(*window);
        ask(*page, QStringLiteral("διπλή παραγγελία"));
        // The bubble gets its final size with the layout, so it is grabbed only once the list
        // stands still.
        waitUntilSettled(*page);
        const auto asked = page->findChildren<QWidget *>(QStringLiteral("helpUserMessage"));
        ASSERT_EQ(asked.size(), 1);
        auto *bubble = asked.first()->findChild<QFrame *>(QStringLiteral("helpBubble"));
        ASSERT_TRUE(bubble);
        // Inside the bubble's right padding, clear of its text and corners.
        const QImage shown = bubble->grab().toImage();
        // The scheme holds a plain QRgb; fromRgba keeps its alpha, which the QColor constructor
        // for a QRgb would ignore.
        EXPECT_EQ(shown.pixelColor(shown.width() - 4, shown.height() / 2),
                  QColor::fromRgba(ui::colorScheme(brightness).primaryContainer));
    }
    // The theme applies to the whole program, so the light one is set again for the tests that
    // follow.
    ui::applyTheme(ui::appTheme(ui::Brightness::light, true));
}

TEST_F(HelpPageTest, ANarrowWindowPushesAPageAndLeavesTheFieldAlone)
{
    const auto window = openHelp(420);
    // The root page and the help on top of it.
    EXPECT_EQ(window->depth(), 2);
    auto *page = qobject_cast<ui::HelpPage *>(window->currentWidget());
    ASSERT_TRUE(page);
    testsupport::quietWindow();
    EXPECT_NE(page->window()->focusWidget(), page->field());
    page->findChild<QPushButton *>(QStringLiteral("helpClose"))->click();
    // The page may leave the stack some time after the click, so the depth is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&window] { return window->depth() == 1; }, 2000));
}

// The button closes the help first, then opens the topic's screen; topics
// without an action, or whose screen is not there yet, show no button.
TEST_F(HelpPageTest, TopicButtonsCloseTheHelpAndOpenTheirScreen)
{
    // The cases below expect the desktop settings opener, which a phone state would not use.
    ASSERT_TRUE(state.isDesktop());
    struct Case {
        const char *question;
        QString opened;  // empty: no button
    };
    // The second case opens settings without a section, hence nothing after the colon. The last
    // two lack a button for different reasons: the picking list's slot is null in this fixture,
    // and the last answer has no action.
    const Case cases[] = {
        {"σύνδεση email gmail", QStringLiteral("desktop settings:email")},
        {"πρώτη ρύθμιση", QStringLiteral("desktop settings:")},
        {"στατιστικά", QStringLiteral("stats")},
        {"λίστα συλλογής", QString()},
        {"τι κάνει το brevanto", QString()},
    };
    for (const Case &c : cases) {
        m_opened.clear();
        const auto window = openHelp(1100);
        ui::HelpPage *page = pageIn(*window);
        ask(*page, QString::fromUtf8(c.question));
        QPushButton *button = actionButton(*page);
        // Compares two booleans: a button has to be there exactly when a screen is expected. Being
        // an ASSERT, it also stops the test before a missing button is used.
        ASSERT_EQ(button != nullptr, !c.opened.isEmpty()) << c.question;
        if (!button)
            continue;
        EXPECT_EQ(button->text(), c.opened == QStringLiteral("stats") ? QStringLiteral("Άνοιγμα στατιστικών")
                                                                      : QStringLiteral("Άνοιγμα ρυθμίσεων"));
        // Becomes null when the page is deleted. The opener has already run when click() returns,
        // while the page may go later, so the log is read at once and the page waited for.
        const QPointer<ui::HelpPage> watched(page);
        button->click();
        EXPECT_EQ(m_opened, QStringList{c.opened}) << c.question;
        EXPECT_TRUE(QTest::qWaitFor([&watched] { return !watched; }, 2000)) << c.question;
    }

    // Off the desktop the settings page opens, without a section.
    qputenv("BREVANTO_MOBILE", "1");
    // Declared before the window that uses it, so it is destroyed after it.
    app::AppState phone(app::StateServices{.secretStore = std::make_unique<testsupport::MemorySecretStore>()});
    testsupport::runTask(phone.init());
    qunsetenv("BREVANTO_MOBILE");
    m_opened.clear();
    const auto window = openHelp(420, std::nullopt, &phone);
    auto *page = qobject_cast<ui::HelpPage *>(window->currentWidget());
    ask(*page, QStringLiteral("σύνδεση email gmail"));
    actionButton(*page)->click();
    EXPECT_EQ(m_opened, QStringList{QStringLiteral("settings page")});
    EXPECT_TRUE(QTest::qWaitFor([&window] { return window->depth() == 1; }, 2000));
}

TEST_F(HelpPageTest, EnglishShowsEnglishTextsWhileActionLabelsFollowTheTable)
{
    // Chosen before the help opens, so the page is built in English from the start.
    app::i18n::use(u"en");
    const auto window = openHelp(1100);
    ui::HelpPage *page = pageIn(*window);
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("helpTitle"))->text(), QStringLiteral("Assistant"));
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("helpSubtitle"))->text(),
              QStringLiteral("From the user guide · works offline"));
    EXPECT_EQ(page->field()->placeholderText(), QStringLiteral("Type your question"));
    EXPECT_TRUE(texts(*page, "helpText").first().startsWith(QStringLiteral("Hi! I am the Brevanto Assistant.")));
    // Index 3 of the starters is email_setup. Its title then appears twice, as the user's message
    // and as the heading of the answer.
    page->findChildren<QPushButton *>(QStringLiteral("helpChip")).at(3)->click();
    EXPECT_EQ(texts(*page, "helpText").last(), QStringLiteral("Connecting email"));
    EXPECT_EQ(texts(*page, "helpTopicTitle").last(), QStringLiteral("Connecting email"));
    EXPECT_TRUE(page->findChildren<QLabel *>(QStringLiteral("helpTopicBody"))
                    .last()
                    ->text()
                    .contains(QStringLiteral("Settings → Email. Classic Outlook")));
    EXPECT_EQ(actionButton(*page)->text(), QStringLiteral("Open settings"));
}

// The help beside the program's first window and the smallest one its work
// area takes without scrolling (1016 × 640), and as a phone page, with a
// question answered, a topic with its button and a fallback: no text cut.
TEST_F(HelpPageTest, Screenshots)
{
    const QSize windows[] = {{1440, 900}, {1016, 640}, {420, 760}};
    testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
        const bool english = suffix.startsWith(QStringLiteral("en"));
        for (const QSize &size : windows) {
            // The note is given in Greek only; the English pictures begin with the welcome.
            const auto window =
                openHelp(size.width(), english ? std::optional<QString>()
                                               : QStringLiteral("Ο Βοηθός AI δεν είναι ενεργός (⚙ "
                                                                "Ρυθμίσεις → AI). Μέχρι τότε απαντώ σε "
                                                                "ερωτήσεις για τη χρήση της εφαρμογής."));
            // The help was opened at a height of 760; the width stays the same, so this changes
            // its height but not its form.
            window->resize(size);
            ui::HelpPage *page = pageIn(*window);
            ask(*page, english ? QStringLiteral("duplicate order warning") : QStringLiteral("διπλή παραγγελία"));
            ask(*page, english ? QStringLiteral("how do I connect gmail") : QStringLiteral("σύνδεση email gmail"));
            ask(*page, QStringLiteral("zzz"));
            waitUntilSettled(*page);
            // Any limit between 420 and 1016 would part the three sizes above; 700 is not a claim
            // about where the program itself changes form.
            const bool beside = size.width() > 700;
            const QString shot =
                beside ? QStringLiteral("help_dialog_%1x%2_%3").arg(size.width()).arg(size.height()).arg(suffix)
                       : QStringLiteral("help_page_") + suffix;
            // The page's parent is the card, and the card's parent the overlay around it. A pushed
            // page is taken by itself.
            const QWidget *shown = beside ? page->parentWidget()->parentWidget() : page;
            testsupport::expectShownWhole(*window, *shown, shot);
        }
    });
}

}  // namespace
