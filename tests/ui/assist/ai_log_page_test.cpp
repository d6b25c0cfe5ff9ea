/*
 * Checks the page that lists what was sent to AI, using a real application state and a clock the
 * tests move by hand. Entries are written through the state first; then a page is opened on a
 * PageStack, its asynchronous read is awaited, and its widgets are looked up by object name.
 * Language and theme are shared by the whole process, so tests that change them put them back.
 * Screenshots are taken of newly opened pages, not of the page under test.
 */
#include "ui/assist/ai_log_page.h"

#include "ui/common/page_stack.h"
#include "ui/common/theme.h"

#include "tests/support/coro.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/qt_printers.h"
#include "tests/support/screenshot.h"
#include "tests/ui/screen_fixture.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

class AiLogPageTest : public testsupport::StateScreenTest {
protected:
    void SetUp() override
    {
        StateScreenTest::SetUp();
        start({});
        // Log entries take their time from this clock, which is what lets the tests expect exact
        // minutes. It is a plain pointer to a member of the fixture.
        state.services().clock = &m_clock;
    }
    void TearDown() override
    {
        // The applied theme outlives a test, so the next one would otherwise start with whichever
        // was used last.
        ui::applyTheme(ui::appTheme(ui::Brightness::light, true));
        StateScreenTest::TearDown();
    }

    // A photo reading, an assistant question cut at the log's limit and a tool
    // result with markup in it, written a minute apart.
    void writeEntries()
    {
        // Sets the clock and then runs the write to its end, so the entry carries exactly that
        // minute.
        const auto logAt = [this](int minute, const char *provider, const char *kind, QString text) {
            m_clock.set(QDateTime(QDate(2026, 3, 3), QTime(9, minute)));
            testsupport::runTask(state.logAi(QString::fromUtf8(provider), QString::fromUtf8(kind), std::move(text)));
        };
        logAt(5, "claude", "ανάγνωση φωτογραφίας",
              QStringLiteral("Φωτογραφία (χωρίς στοιχεία τοποθεσίας/συσκευής), 212 KB"));
        QString question = QStringLiteral("Πόσα κιβώτια νερό 500ml πήρε ο Πελάτης 1 τον Φεβρουάριο; ");
        // The opening is 57 characters and each addition 67, so 47 additions end the loop at 57 +
        // 3149 = 3206, safely above the length at which the log cuts.
        while (question.size() < 3200)
            question += QStringLiteral("Σύγκρινε με τον Ιανουάριο και τις γραμμές [EMAIL] της παραγγελίας. ");
        logAt(6, "openai", "βοηθός · ερώτηση", question);
        logAt(7, "gemini", "βοηθός · search_items",
              QStringLiteral("{\"items\":[{\"code\":\"X1\",\"name\":\"<b>Water</b>500ml\",\"box\":24},"
                             "{\"code\":\"X2\",\"name\":\"Cola330ml\",\"box\":24},{\"code\":\"X3\",\"name\":"
                             "\"Soda1L\",\"box\":12},{\"code\":\"X4\",\"name\":\"Juice250ml\",\"box\":24}]}"));
    }

    // A page over a window's stack, its log read.
    std::unique_ptr<ui::PageStack> openPage()
    {
        // The plain widget is the bottom of the stack, and the log page opens on top of it as the
        // current widget.
        auto stack = std::make_unique<ui::PageStack>(new QWidget);
        stack->resize(720, 760);
        ui::AiLogPage::open(stack->widget(0), state);
        auto *page = qobject_cast<ui::AiLogPage *>(stack->currentWidget());
        // The null check comes first, so a wrong current widget is reported here instead of
        // crashing inside the wait.
        EXPECT_TRUE(page && QTest::qWaitFor([page] { return page->loaded(); }, 5000));
        return stack;
    }

    // The cast is not checked: the log page must be on top of the stack.
    static ui::AiLogPage &pageOn(ui::PageStack &stack) { return *qobject_cast<ui::AiLogPage *>(stack.currentWidget()); }

    // Comes in child order, which the tests compare with the order of the entries.
    static QList<QWidget *> cards(QWidget &page) { return page.findChildren<QWidget *>(QStringLiteral("aiLogEntry")); }
    static QString text(QWidget &within, const char *name)
    {
        // Takes the first label of that name at any depth, so pass a single card to read that
        // card's text. The label must exist.
        return within.findChild<QLabel *>(QString::fromLatin1(name))->text();
    }

    // The page in each language and theme.
    void shootAll(const QString &name, QSize size, const std::function<void(ui::AiLogPage &)> &arrange = {})
    {
        // Opens a new page for each combination, so `arrange` always starts from cards that are
        // still closed.
        testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
            const std::unique_ptr<ui::PageStack> stack = openPage();
            if (arrange)
                arrange(pageOn(*stack));
            const QString shot = name + u'_' + suffix;
            EXPECT_FALSE(testsupport::saveScreenshot(*stack, shot, size).isEmpty()) << shot.toStdString();
        });
    }

    // Uses the system's zone because the QDateTime is in local time; the hours expected in the
    // subtitles then hold on any machine.
    testsupport::FixedClock m_clock{QDateTime(QDate(2026, 3, 3), QTime(9, 0)), QTimeZone::systemTimeZone()};
};

}  // namespace

TEST_F(AiLogPageTest, AnEmptyLogShowsThePrivacyNoticeAndSaysNothingWasSent)
{
    // Built by hand, since openPage() returns only after the log is read and the waiting state
    // would be missed.
    ui::PageStack stack(new QWidget);
    ui::AiLogPage::open(stack.widget(0), state);
    auto &page = pageOn(stack);
    // Until the log is read the page waits.
    EXPECT_FALSE(page.loaded());
    // The stack is never shown, so isVisible() would be false for every widget; isHidden() tells
    // whether the page itself hid this one.
    EXPECT_FALSE(page.findChild<QProgressBar *>(QStringLiteral("aiLogProgress"))->isHidden());
    ASSERT_TRUE(QTest::qWaitFor([&page] { return page.loaded(); }, 5000));

    EXPECT_EQ(text(page, "aiLogTitle"), QStringLiteral("Τι στάλθηκε στο AI"));
    EXPECT_TRUE(text(page, "aiPrivacyText").startsWith(QStringLiteral("Πριν φύγει οτιδήποτε")));
    EXPECT_FALSE(page.findChild<QLabel *>(QStringLiteral("aiLogEmpty"))->isHidden());
    EXPECT_EQ(text(page, "aiLogEmpty"), QStringLiteral("Δεν έχει σταλεί τίποτα σε AI στο internet."));
    EXPECT_TRUE(cards(page).isEmpty());

    // Back closes the page.
    page.findChild<QPushButton *>(QStringLiteral("aiLogBack"))->click();
    // Only the plain widget at the bottom is left.
    EXPECT_EQ(stack.depth(), 1);

    shootAll(QStringLiteral("ai_log_empty"), {720, 480});
}

TEST_F(AiLogPageTest, EntriesShowNewestFirstAndOpenToTheTextAsSent)
{
    writeEntries();
    const std::unique_ptr<ui::PageStack> stack = openPage();
    ui::AiLogPage &page = pageOn(*stack);
    EXPECT_TRUE(page.findChild<QLabel *>(QStringLiteral("aiLogEmpty"))->isHidden());
    const QList<QWidget *> shown = cards(page);
    // An assertion, because the cards are indexed below.
    ASSERT_EQ(shown.size(), 3);
    QList<QPair<QString, QString>> titles;
    for (QWidget *card : shown)
        titles.append({text(*card, "aiLogKind"), text(*card, "aiLogSubtitle")});
    // Written at 09:05, 09:06 and 09:07, so the tool result comes first. The question counts 3206
    // characters, its length before the cut.
    const QList<QPair<QString, QString>> expected{
        {QStringLiteral("βοηθός · search_items"), QStringLiteral("03/03 09:07 · gemini · 185 χαρακτήρες")},
        {QStringLiteral("βοηθός · ερώτηση"), QStringLiteral("03/03 09:06 · openai · 3206 χαρακτήρες")},
        {QStringLiteral("ανάγνωση φωτογραφίας"), QStringLiteral("03/03 09:05 · claude · 55 χαρακτήρες")},
    };
    EXPECT_EQ(titles, expected);

    // The text opens on a click, as written, selectable, and closes again.
    QWidget *tool = shown[0];
    auto *sent = tool->findChild<QLabel *>(QStringLiteral("aiLogText"));
    EXPECT_TRUE(sent->isHidden());
    QTest::mouseClick(tool, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(sent->isHidden());
    // With plain text the <b> tags appear as characters instead of turning into bold type.
    EXPECT_EQ(sent->textFormat(), Qt::PlainText);
    EXPECT_TRUE(sent->text().contains(QStringLiteral("<b>Water</b>500ml")));
    EXPECT_TRUE(sent->textInteractionFlags() & Qt::TextSelectableByMouse);
    // The keyboard toggles a card just as a click does.
    QTest::keyClick(tool, Qt::Key_Space);
    EXPECT_TRUE(sent->isHidden());

    // The long question is stored cut, and shown as stored.
    const QString question = shown[1]->findChild<QLabel *>(QStringLiteral("aiLogText"))->text();
    // 3000 characters kept plus the ellipsis, although the subtitle gives the full 3206.
    EXPECT_EQ(question.size(), 3001);
    EXPECT_TRUE(question.endsWith(u'…'));

    // A language switch changes the texts in place: the open card stays open.
    QTest::keyClick(tool, Qt::Key_Space);
    app::i18n::use(u"en");
    EXPECT_EQ(text(page, "aiLogTitle"), QStringLiteral("What was sent to AI"));
    EXPECT_EQ(text(*tool, "aiLogSubtitle"), QStringLiteral("03/03 09:07 · gemini · 185 characters"));
    EXPECT_FALSE(sent->isHidden());
    app::i18n::use(u"el");

    // A switch of theme redraws the muted texts in the new colours.
    ui::applyTheme(ui::appTheme(ui::Brightness::dark, true));
    // name() gives #rrggbb without the alpha, the form looked for in the style sheet.
    const QString darkMuted = QColor::fromRgba(ui::colorScheme(ui::Brightness::dark).onSurfaceVariant).name();
    EXPECT_TRUE(tool->findChild<QLabel *>(QStringLiteral("aiLogSubtitle"))->styleSheet().contains(darkMuted));
    ui::applyTheme(ui::appTheme(ui::Brightness::light, true));

    // Opens all the cards so that the pictures show the sent texts; hence the greater height.
    shootAll(QStringLiteral("ai_log_entries"), {720, 1100}, [](ui::AiLogPage &shot) {
        for (QWidget *card : cards(shot))
            QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 20));
    });
}

TEST_F(AiLogPageTest, LocalOnlyChangesTheNoticeAndKeepsTheEntriesWrittenBefore)
{
    // The entries have to be written before the setting changes, as the test is about what was
    // already logged.
    writeEntries();
    app::Settings settings = state.settings();
    settings.aiLocalOnly = true;
    testsupport::runTask(state.saveSettings(settings));
    const std::unique_ptr<ui::PageStack> stack = openPage();
    ui::AiLogPage &page = pageOn(*stack);
    EXPECT_EQ(text(page, "aiPrivacyText"),
              QStringLiteral("Η εταιρεία επιτρέπει μόνο τοπικό AI: τίποτα δεν στέλνεται στο internet."));
    // The setting changes the notice but hides none of the earlier entries.
    EXPECT_EQ(cards(page).size(), 3);
}
