// The voice order page as the homes open it: pushed through its slot with the
// program's recogniser, here the scripted one.
#include "tests/support/screenshot.h"
#include "tests/support/scripted_speech.h"
#include "tests/ui/screen_fixture.h"
#include "ui/common/page_stack.h"
#include "ui/common/screen_slots.h"
#include "ui/common/snack_host.h"
#include "ui/touch/voice_order_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Step = testsupport::ScriptedSpeechRecognition::Step;
using namespace std::chrono_literals;

class VoiceOrderPageTest : public testsupport::UiTest {
protected:
    void TearDown() override
    {
        // The slot's function captures this fixture, so it is cleared before the fixture goes.
        ui::screenSlots().speechRecognition = nullptr;
        UiTest::TearDown();
    }

    // Opens the page over a fresh stack with a recogniser that plays the script.
    QCoro::Task<std::optional<ui::VoiceDictation>> open(QList<Step> script, bool available = true,
                                                        QSize size = {390, 844})
    {
        // When a test opens a second page, the old stack has to go before the recogniser is
        // replaced below, because its page still uses that recogniser.
        stack.reset();
        speech = std::make_unique<testsupport::ScriptedSpeechRecognition>(std::move(script), available);
        // The function looks up the member when it is called, so the slot gives the recogniser of
        // the latest open().
        ui::screenSlots().speechRecognition = [this] { return speech.get(); };
        auto *base = new QWidget;
        stack = std::make_unique<ui::PageStack>(base);
        stack->resize(size);
        // The stack counts as shown without appearing on a screen, so isVisible(), focus and the
        // screenshots can be used.
        stack->setAttribute(Qt::WA_DontShowOnScreen);
        stack->show();
        // The task runs up to its first wait within this call, so the page is already on the stack
        // when the next line looks for it. It ends when the page is left, with the dictation or
        // with nothing.
        QCoro::Task<std::optional<ui::VoiceDictation>> opening = ui::screenSlots().voiceOrder(base);
        page = stack->findChild<ui::VoiceOrderPage *>();
        return opening;
    }
    // Looked up anew at each call, because the rows come and go with the lines.
    QList<QWidget *> lineRows() const { return page->findChildren<QWidget *>(QStringLiteral("voiceLine")); }
    bool waitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, 5000); }
    QPushButton *button(const QString &name) const { return page->findChild<QPushButton *>(name); }
    QPushButton *dialogButton(const QString &text) const
    {
        // Searches the whole stack and skips buttons that are not on show, such as one with the
        // same text in a dialog that has closed. The text must be in the language in use; without
        // a match the result is null.
        for (QPushButton *found : stack->findChildren<QPushButton *>())
            if (found->text() == text && found->isVisible())
                return found;
        return nullptr;
    }
    // Opens the editor by clicking inside the given row, which must exist. Null means that there
    // was no field, or that it did not become visible with the focus in time, so the tests check
    // the result before they type.
    QLineEdit *openEditor(int row)
    {
        QTest::mouseClick(lineRows().at(row), Qt::LeftButton, {}, QPoint(60, 10));
        auto *field = stack->findChild<QLineEdit *>(QStringLiteral("voiceLineField"));
        return field && waitFor([field] { return field->isVisible() && field->window()->focusWidget() == field; })
                   ? field
                   : nullptr;
    }

    // The stack goes first: its page cancels the recogniser as it goes.
    std::unique_ptr<testsupport::ScriptedSpeechRecognition> speech;
    std::unique_ptr<ui::PageStack> stack;
    // Turns null when the page is deleted, which is how a test can wait for the page to be gone.
    QPointer<ui::VoiceOrderPage> page;
};

TEST_F(VoiceOrderPageTest, TheFinishButtonGivesTheSpokenCustomerAndTheLines)
{
    QCoro::Task<std::optional<ui::VoiceDictation>> opening =
        open({{Step::Final, QStringLiteral("πελάτης Ωμέγα")},
              {Step::Final, QStringLiteral("δύο κιβώτια martini bianco και ένα barzini"), 50ms}});
    ASSERT_NE(page, nullptr);
    // Right after opening there are no lines yet, so there is nothing to finish.
    EXPECT_FALSE(button(QStringLiteral("voiceFinish"))->isEnabled());
    // Both rows come from the second phrase. The customer phrase before it fills the field and
    // adds no row.
    ASSERT_TRUE(waitFor([&] { return lineRows().size() == 2; }));
    EXPECT_EQ(page->findChild<QLineEdit *>(QStringLiteral("voiceCustomer"))->text(), QStringLiteral("Ωμέγα"));

    button(QStringLiteral("voiceFinish"))->click();
    // Waits for the page's answer. An empty optional would mean that the page was left without
    // finishing.
    const std::optional<ui::VoiceDictation> dictation = testsupport::runTask(std::move(opening));
    ASSERT_TRUE(dictation);
    EXPECT_EQ(dictation->customer, QStringLiteral("Ωμέγα"));
    EXPECT_EQ(dictation->lines, (QStringList{QStringLiteral("2 κιβώτια martini bianco"), QStringLiteral("1 barzini")}));
    EXPECT_FALSE(speech->isListening());
}

TEST_F(VoiceOrderPageTest, LeavingByTheBackButtonDiscardsThePhraseInProgressAndGivesNothing)
{
    // The last step is 60 seconds away, so the page is left with one finished line and one phrase
    // in progress.
    QCoro::Task<std::optional<ui::VoiceDictation>> opening = open({{Step::Final, QStringLiteral("ένα ούζο")},
                                                                   {Step::Partial, QStringLiteral("δύο τσίπουρο")},
                                                                   {Step::Final, QStringLiteral("δύο τσίπουρο"), 60s}});
    auto *partial = page->findChild<QLabel *>(QStringLiteral("voicePartial"));
    // The partial label appears once there is a phrase in progress, so its visibility tells that
    // the second step has been played.
    ASSERT_TRUE(waitFor([&] { return partial->isVisible(); }));
    EXPECT_EQ(partial->text(), QStringLiteral("δύο τσίπουρο"));

    button(QStringLiteral("voiceBack"))->click();
    // No dictation comes back, so the line already finished, «ένα ούζο», is discarded along with
    // the phrase in progress.
    EXPECT_FALSE(testsupport::runTask(std::move(opening)));
    // The page may be deleted after the task has ended, in a later turn of the event loop, so this
    // is a wait and not a plain check.
    EXPECT_TRUE(waitFor([&] { return !page; }));
    EXPECT_FALSE(speech->isListening());
}

TEST_F(VoiceOrderPageTest, ALineEditedInItsEditorIsReplacedTrimmedKeptOnCancelAndRemovedWhenEmptied)
{
    // «αυτά» ends the listening, so dictation does not change the lines while they are being
    // edited.
    QCoro::Task<std::optional<ui::VoiceDictation>> opening = open({{Step::Final, QStringLiteral("δύο ούζο")},
                                                                   {Step::Final, QStringLiteral("ένα τσίπουρο")},
                                                                   {Step::Final, QStringLiteral("αυτά")}});
    ASSERT_TRUE(waitFor([&] { return lineRows().size() == 2 && !speech->isListening(); }));

    QLineEdit *field = openEditor(0);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("2 ούζο"));
    ui::applyTheme(ui::appTheme(ui::Brightness::light, true));
    EXPECT_FALSE(testsupport::saveScreenshot(*stack, QStringLiteral("voice_line_editor_phone")).isEmpty());
    field->setText(QStringLiteral("  3 κιβώτια ούζο "));
    // Return in the field accepts the edit, as the OK button does further down. The outer spaces
    // are trimmed from the line.
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return page->controller().lineTexts().first() == u"3 κιβώτια ούζο"; }));

    field = openEditor(1);
    ASSERT_NE(field, nullptr);
    // Typed and then cancelled: the second line must keep its old text.
    field->setText(QStringLiteral("τίποτα"));
    // The editor goes with its dialog.
    ASSERT_TRUE(testsupport::answered(field, [this] { dialogButton(QStringLiteral("Άκυρο"))->click(); }));
    EXPECT_EQ(page->controller().lineTexts(),
              (QStringList{QStringLiteral("3 κιβώτια ούζο"), QStringLiteral("1 τσίπουρο")}));

    // Row 0 is edited both times, because the remaining line moves up when the first is removed:
    // one row is left after the first round and none after the second.
    for (int left = 2; left > 0; --left) {
        field = openEditor(0);
        ASSERT_NE(field, nullptr);
        field->clear();
        dialogButton(QStringLiteral("OK"))->click();
        // Waiting for the row count also makes sure that the next round clicks on the updated
        // rows.
        ASSERT_TRUE(waitFor([&] { return lineRows().size() == left - 1; }));
    }
    EXPECT_FALSE(button(QStringLiteral("voiceFinish"))->isEnabled());
}

TEST_F(VoiceOrderPageTest, AnEditOfALineThatDictationChangedMeanwhileIsNotAppliedAndSaysSo)
{
    QCoro::Task<std::optional<ui::VoiceDictation>> opening =
        open({{Step::Final, QStringLiteral("δύο ούζο")}, {Step::Final, QStringLiteral("όχι, τρία"), 300ms}});
    ASSERT_TRUE(waitFor([&] { return lineRows().size() == 1; }));
    QLineEdit *field = openEditor(0);
    ASSERT_NE(field, nullptr);
    field->setText(QStringLiteral("5 ούζο"));
    // The line has become 3 while the editor still holds 5, so accepting now means editing a line
    // that is no longer there as it was.
    ASSERT_TRUE(waitFor([&] { return page->controller().lineTexts() == QStringList{QStringLiteral("3 ούζο")}; }));

    QTest::keyClick(field, Qt::Key_Return);
    // The refusal is told in a snack, and the line keeps the dictated 3 and not the typed 5.
    ASSERT_TRUE(waitFor([&] { return !ui::shownSnack(page).isEmpty(); }));
    EXPECT_EQ(page->controller().lineTexts(), QStringList{QStringLiteral("3 ούζο")});
}

TEST_F(VoiceOrderPageTest, ScreenshotsWhileListeningWithLinesAndWithoutARecogniser)
{
    // The long third phrase shows how a line wraps on the narrow page. The last step is 60 seconds
    // away, so the partial phrase stays on show while the screenshots are taken.
    const QList<Step> script{{Step::Final, QStringLiteral("πελάτης Κάβα Παράδειγμα")},
                             {Step::Final, QStringLiteral("δύο κιβώτια martini bianco και ένα barzini")},
                             {Step::Final, QStringLiteral("θέλω τρία ούζο επτακόσια μλ και δύο κιβώτια τσίπουρο "
                                                          "αποσταγμένο διπλής απόσταξης χωρίς γλυκάνισο")},
                             {Step::Partial, QStringLiteral("και έξι τεμάχια βότκα σαράντα")},
                             {Step::Final, QStringLiteral("ποτέ"), 60s}};
    const std::pair<QString, QSize> sizes[] = {{QStringLiteral("phone"), {390, 844}},
                                               {QStringLiteral("tablet"), {1280, 800}}};
    for (const auto &[kind, size] : sizes) {
        QCoro::Task<std::optional<ui::VoiceDictation>> listening = open(script, true, size);
        // The partial phrase is the last step to be played, so by now the customer and the lines
        // before it are on the page.
        ASSERT_TRUE(waitFor([&] { return !page->controller().partial().isEmpty(); }));
        testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
            EXPECT_FALSE(testsupport::saveScreenshot(*stack, QStringLiteral("voice_listening_") + kind + u'_' + suffix)
                             .isEmpty());
        });
        // Opening again destroys the listening page and its stack first. This recogniser has no
        // script and reports itself unavailable.
        QCoro::Task<std::optional<ui::VoiceDictation>> refused = open({}, false, size);
        // The start-up runs as a task, so the error may come after open() has returned.
        ASSERT_TRUE(waitFor([&] { return !page->controller().errorText().isEmpty(); }));
        EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("voiceMic"))->isEnabled());
        testsupport::inEachLanguageAndTheme([&](const QString &suffix) {
            EXPECT_FALSE(
                testsupport::saveScreenshot(*stack, QStringLiteral("voice_unavailable_") + kind + u'_' + suffix)
                    .isEmpty());
        });
    }
}

}  // namespace
