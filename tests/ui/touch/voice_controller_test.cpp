// Dictation against the scripted recogniser, with the controller's timer fired by hand.
#include "base/user_error.h"
#include "tests/support/scripted_speech.h"
#include "tests/ui/screen_fixture.h"
#include "ui/touch/voice_controller.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using Step = testsupport::ScriptedSpeechRecognition::Step;
using namespace std::chrono_literals;

// The controller's timer: nothing runs until the test fires it.
struct ManualTimer {
    // Calls wait here in the order they were scheduled. An empty list means that nothing has been
    // scheduled since the last fire(), which is how the tests see that no restart is due.
    QList<std::pair<std::chrono::milliseconds, std::function<void()>>> pending;

    // The returned function keeps a pointer to this timer, so the timer must outlive a controller
    // that was given it.
    ui::VoiceController::Schedule schedule()
    {
        return [this](std::chrono::milliseconds delay, std::function<void()> call) {
            pending.append({delay, std::move(call)});
        };
    }
    // Runs every call now due; their delays.
    QList<std::chrono::milliseconds> fire()
    {
        QList<std::chrono::milliseconds> delays;
        // The list is emptied before the calls run. A call that schedules again therefore appends
        // to the fresh list, not to the one being walked, and its new entry waits for the next
        // fire().
        for (auto &[delay, call] : std::exchange(pending, {})) {
            delays << delay;
            call();
        }
        return delays;
    }
};

class VoiceControllerTest : public testsupport::UiTest {
protected:
    // A recogniser that outlives every controller of the test.
    testsupport::ScriptedSpeechRecognition &recogniser(QList<Step> script, bool available = true,
                                                       QStringList locales = {QStringLiteral("el_GR")})
    {
        // The recognisers are held by pointer, so the returned reference stays valid when the
        // vector grows. A test can make a second recogniser while its controller still uses the
        // first.
        recognisers.push_back(
            std::make_unique<testsupport::ScriptedSpeechRecognition>(std::move(script), available, std::move(locales)));
        return *recognisers.back();
    }
    // Can be called again within a test: the new controller is built first, and the assignment
    // then destroys the earlier one. Calls that the earlier one left in the timer stay there until
    // the test clears or fires them.
    void startWith(testsupport::ScriptedSpeechRecognition *recogniser)
    {
        controller = std::make_unique<ui::VoiceController>(recogniser, timer.schedule());
        // Set before start(), so that a dictation handed over from then on is recorded. The tests
        // read an empty list as "nothing handed over yet".
        controller->onFinished = [this](ui::VoiceDictation dictation) { finished.append(std::move(dictation)); };
        testsupport::runTask(controller->start());
    }
    // qWaitFor runs the event loop while it polls, which lets the script's steps play. It gives
    // false after five seconds, so a step scripted 60 seconds away does not arrive during a wait.
    bool waitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, 5000); }
    bool waitForLines(const QStringList &lines)
    {
        // The whole list is compared, so a line too many, or lines in another order, keeps the
        // wait going until it fails.
        return waitFor([&] { return controller->lineTexts() == lines; });
    }

    // Members are destroyed in reverse order of declaration: the controller goes before the timer
    // it schedules on and before the recognisers it listens to.
    std::vector<std::unique_ptr<testsupport::ScriptedSpeechRecognition>> recognisers;
    ManualTimer timer;
    std::unique_ptr<ui::VoiceController> controller;
    QList<ui::VoiceDictation> finished;
};

TEST_F(VoiceControllerTest, ListensByItselfInGreekAppliesEachPhraseAndListensAgainAfterThePause)
{
    // The 100 ms before the final result leave time to see the partial one. Of the three locales,
    // "EL-gr" has to be picked although its case is unusual and el_CY follows it, and it has to
    // come back in exactly the recogniser's spelling.
    auto &speech = recogniser({{Step::Partial, QStringLiteral("δύο κιβώτια")},
                               {Step::Final, QStringLiteral("δύο κιβώτια martini bianco και ένα barzini"), 100ms}},
                              true, {QStringLiteral("en_US"), QStringLiteral("EL-gr"), QStringLiteral("el_CY")});
    startWith(&speech);

    // While there is a partial phrase but no line yet, the dictation cannot be finished.
    ASSERT_TRUE(waitFor([&] { return controller->partial() == u"δύο κιβώτια"; }));
    EXPECT_TRUE(controller->listening());
    EXPECT_FALSE(controller->canFinish());
    // One final phrase gives two lines: it is split at «και», and the number words become digits,
    // δύο to 2 and ένα to 1.
    ASSERT_TRUE(waitForLines({QStringLiteral("2 κιβώτια martini bianco"), QStringLiteral("1 barzini")}));
    EXPECT_TRUE(controller->partial().isEmpty());
    EXPECT_TRUE(controller->canFinish());

    // The script's end is the recogniser stopping after its pause.
    ASSERT_TRUE(waitFor([&] { return !speech.isListening(); }));
    // The comparison with a list of one also proves that a single call was pending. Running that
    // call makes the controller listen for the second time.
    EXPECT_EQ(timer.fire(), QList{ui::VoiceController::restartDelay});
    // An assertion that ends the test, since the lines below index the second listen.
    ASSERT_EQ(speech.listens.size(), 2);
    EXPECT_EQ(speech.listens[1].localeId, QStringLiteral("EL-gr"));
    EXPECT_EQ(speech.listens[1].pauseFor, 3s);
    EXPECT_EQ(speech.listens[1].listenFor, 60s);
    EXPECT_TRUE(speech.listens[1].partialResults);
}

TEST_F(VoiceControllerTest, TheMicrophoneStopsListeningKeepsThePhraseInProgressAndNothingRestarts)
{
    // The final result is 60 seconds away, so the phrase is still in progress when the microphone
    // is pressed.
    auto &speech =
        recogniser({{Step::Partial, QStringLiteral("τρία ούζο")}, {Step::Final, QStringLiteral("τρία ούζο"), 60s}});
    startWith(&speech);
    ASSERT_TRUE(waitFor([&] { return !controller->partial().isEmpty(); }));

    controller->toggle();
    // Checked straight after toggle(), with no turn of the event loop between: the unfinished
    // phrase has to be a line by the time the call returns.
    EXPECT_EQ(controller->lineTexts(), QStringList{QStringLiteral("3 ούζο")});
    EXPECT_FALSE(controller->listening());
    // A stop by hand schedules no restart, unlike the recogniser stopping by itself after a pause.
    EXPECT_TRUE(timer.pending.isEmpty());

    // The second press listens again within the call, without going through the timer, which makes
    // two listens in total.
    controller->toggle();
    EXPECT_TRUE(controller->listening());
    EXPECT_EQ(speech.listens.size(), 2);
}

TEST_F(VoiceControllerTest, SayingDoneStopsListeningButOnlyTheFinishHandsOverTheSpokenCustomer)
{
    // The third phrase, «αυτά», is the one that ends the listening. The fourth is 60 seconds away
    // and would show up as an extra line if the dictation went on.
    auto &speech = recogniser({{Step::Final, QStringLiteral("πελάτης Ωμέγα")},
                               {Step::Final, QStringLiteral("δύο ούζο")},
                               {Step::Final, QStringLiteral("αυτά")},
                               {Step::Final, QStringLiteral("ένα τσίπουρο"), 60s}});
    startWith(&speech);
    // The customer is set before the wait lets the script play, so the spoken «Ωμέγα» has to
    // replace it.
    controller->setCustomer(QStringLiteral("Άλφα"));
    ASSERT_TRUE(waitFor([&] { return !speech.isListening(); }));

    EXPECT_EQ(controller->customer(), QStringLiteral("Ωμέγα"));
    // Neither the customer phrase nor «αυτά» leaves a line behind.
    EXPECT_EQ(controller->lineTexts(), QStringList{QStringLiteral("2 ούζο")});
    EXPECT_FALSE(controller->listening());
    EXPECT_TRUE(timer.pending.isEmpty());
    EXPECT_TRUE(finished.isEmpty());

    // A customer set after the spoken one wins in turn, and its outer spaces are gone in what is
    // handed over.
    controller->setCustomer(QStringLiteral("  Ωμέγα Α.Ε. "));
    controller->finish();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0].customer, QStringLiteral("Ωμέγα Α.Ε."));
    EXPECT_EQ(finished[0].lines, QStringList{QStringLiteral("2 ούζο")});
}

TEST_F(VoiceControllerTest, SilenceIsNotShownOtherErrorsAreUntilTheNextResult)
{
    // The first two errors mean silence and the fourth a real problem. The delays keep each state
    // standing long enough for the polling waits to see it.
    auto &speech = recogniser({{Step::Error, QStringLiteral("error_no_match")},
                               {Step::Error, QStringLiteral("error_speech_timeout")},
                               {Step::Partial, QStringLiteral("ένα"), 50ms},
                               {Step::Error, QStringLiteral("error_network"), 100ms},
                               {Step::Final, QStringLiteral("ένα ούζο"), 100ms}});
    startWith(&speech);
    ASSERT_TRUE(waitFor([&] { return !controller->partial().isEmpty(); }));
    // The partial phrase comes after both silence errors, so by now they have been handled and
    // have left no text.
    EXPECT_TRUE(controller->errorText().isEmpty());
    ASSERT_TRUE(waitFor([&] { return !controller->errorText().isEmpty(); }));
    EXPECT_EQ(controller->errorText(), QStringLiteral("Πρόβλημα με την αναγνώριση φωνής (error_network)."));
    // The final result both adds its line and clears the network error.
    ASSERT_TRUE(waitForLines({QStringLiteral("1 ούζο")}));
    EXPECT_TRUE(controller->errorText().isEmpty());
}

TEST_F(VoiceControllerTest, ARecogniserThatFailsAtOnceStopsAfterAFewTriesWhileSilenceGoesOnListening)
{
    auto &broken = recogniser({{Step::Error, QStringLiteral("error_audio")}});
    startWith(&broken);
    // Each round waits for the restart and fires it. If nothing is scheduled within 300 ms, the
    // controller has given up and the loop ends; the bound of 10 ends it for a controller that
    // would go on restarting.
    while (broken.listens.size() < 10 && QTest::qWaitFor([&] { return !timer.pending.isEmpty(); }, 300))
        timer.fire();
    // The first listen counts towards the limit, so the total equals the limit and not the limit
    // plus one.
    EXPECT_EQ(broken.listens.size(), ui::VoiceController::failedListensLimit);
    EXPECT_FALSE(controller->listening());
    EXPECT_EQ(controller->errorText(), QStringLiteral("Πρόβλημα με την αναγνώριση φωνής (error_audio)."));
    app::i18n::use(u"en");
    // The same error now reads in English without a new one arriving, so its text follows the
    // language in use when it is asked for.
    EXPECT_EQ(controller->errorText(), QStringLiteral("Speech recognition problem (error_audio)."));
    // Back to Greek, which the texts expected elsewhere in these tests rely on.
    app::i18n::use(u"el");

    // Pressing the microphone tries again from the start.
    controller->toggle();
    EXPECT_EQ(broken.listens.size(), ui::VoiceController::failedListensLimit + 1);

    // This silence error has no "error_" prefix, unlike those of the test above, and has to be
    // recognised all the same.
    auto &quiet = recogniser({{Step::Error, QStringLiteral("no_match")}});
    startWith(&quiet);
    // One listen from the start and six restarts make the seven expected below. Silence does not
    // count as a failure, so the restarts keep coming.
    for (int restart = 0; restart < 6; ++restart) {
        ASSERT_TRUE(waitFor([&] { return !timer.pending.isEmpty(); }));
        timer.fire();
    }
    EXPECT_EQ(quiet.listens.size(), 7);
    EXPECT_TRUE(controller->errorText().isEmpty());
}

TEST_F(VoiceControllerTest, TheFinishWaitsForThePhraseInProgressAtMostTheRecognisersDelay)
{
    // Played by two recognisers that differ just in how long they take to stop. In both, a
    // finished line is followed by a phrase still in progress.
    const QList<Step> script{{Step::Final, QStringLiteral("ένα ούζο")},
                             {Step::Partial, QStringLiteral("δύο τσίπουρο")},
                             {Step::Final, QStringLiteral("δύο τσίπουρο"), 60s}};
    auto &speech = recogniser(script);
    speech.stopDelay = 200ms;
    startWith(&speech);
    ASSERT_TRUE(waitFor([&] { return !controller->partial().isEmpty(); }));

    controller->finish();
    EXPECT_TRUE(finished.isEmpty());  // told "notListening" at once, the phrase still to come
    EXPECT_FALSE(controller->canFinish());
    // A press of the microphone while the finish is waiting must not start a new listen, hence
    // still one below.
    controller->toggle();
    EXPECT_EQ(speech.listens.size(), 1);
    ASSERT_TRUE(waitFor([&] { return !finished.isEmpty(); }));
    // The last phrase arrives after the 200 ms stop delay and is included in the lines handed
    // over.
    EXPECT_EQ(finished[0].lines, (QStringList{QStringLiteral("1 ούζο"), QStringLiteral("2 τσίπουρο")}));

    // A phrase that never comes is given up after the recogniser's delay.
    auto &mute = recogniser(script);
    // An hour is far beyond the test's waits, so the controller's own timer is what ends this
    // finish.
    mute.stopDelay = 1h;
    finished.clear();
    // Calls left by the first controller would otherwise run in the fire() below and add their
    // delays to its result.
    timer.pending.clear();
    startWith(&mute);
    ASSERT_TRUE(waitFor([&] { return !controller->partial().isEmpty(); }));
    controller->finish();
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_EQ(timer.fire(), QList{ui::VoiceController::lastPhraseWait});
    ASSERT_EQ(finished.size(), 1);
    // The phrase that did not come in time is dropped, although its partial text had been shown.
    EXPECT_EQ(finished[0].lines, QStringList{QStringLiteral("1 ούζο")});
}

TEST_F(VoiceControllerTest, AnEditLandsOnlyOnALineThatDictationLeftAsItWas)
{
    // The third phrase is a correction: «όχι, τρία» changes the quantity of the latest line from 1
    // to 3. The 100 ms gaps leave time to read the ids between the phrases.
    auto &speech = recogniser({{Step::Final, QStringLiteral("δύο κιβώτια ούζο")},
                               {Step::Final, QStringLiteral("ένα τσίπουρο"), 100ms},
                               {Step::Final, QStringLiteral("όχι, τρία"), 100ms}});
    startWith(&speech);
    ASSERT_TRUE(waitForLines({QStringLiteral("2 κιβώτια ούζο")}));
    const int first = controller->lines()[0].id;
    ASSERT_TRUE(waitForLines({QStringLiteral("2 κιβώτια ούζο"), QStringLiteral("1 τσίπουρο")}));
    const int second = controller->lines()[1].id;
    ASSERT_TRUE(waitForLines({QStringLiteral("2 κιβώτια ούζο"), QStringLiteral("3 τσίπουρο")}));

    // The correction gave the line another id, so an edit begun before it finds no line under the
    // old id and is refused.
    EXPECT_FALSE(controller->editLine(second, QStringLiteral("5 τσίπουρο")));
    EXPECT_EQ(controller->lines()[0].id, first);
    // The untouched line kept its id and can be edited. The new text is trimmed.
    EXPECT_TRUE(controller->editLine(first, QStringLiteral("  4 κιβώτια ούζο ")));
    EXPECT_EQ(controller->lineTexts(), (QStringList{QStringLiteral("4 κιβώτια ούζο"), QStringLiteral("3 τσίπουρο")}));
    // The same id still works after an edit by hand. Blank text removes the line, and that counts
    // as a successful edit.
    EXPECT_TRUE(controller->editLine(first, QStringLiteral("   ")));
    EXPECT_EQ(controller->lineTexts(), QStringList{QStringLiteral("3 τσίπουρο")});
    // The id is read afresh, as the one in second went out of use with the correction.
    controller->removeLine(controller->lines()[0].id);
    EXPECT_FALSE(controller->canFinish());
    // Without lines a finish does nothing: no empty dictation is handed over.
    controller->finish();
    EXPECT_TRUE(finished.isEmpty());
}

// A recogniser whose start-up fails.
class FailingSpeech final : public services::SpeechRecognition {
public:
    QCoro::Task<bool> initialize(ErrorHandler, StatusHandler) override
    {
        // The co_return below is not reached, but it makes this function a coroutine. The
        // exception is therefore stored in the task and thrown where the task is awaited, not out
        // of the call to initialize().
        throw base::UserError(QStringLiteral("Δεν δόθηκε άδεια για το μικρόφωνο."));
        co_return false;
    }
    QStringList localeIds() const override { return {}; }
    void listen(services::ListenOptions, ResultHandler) override { ++listens; }
    void stop() override {}
    void cancel() override {}
    bool isListening() const override { return false; }
    // Counts the calls of listen(), so that the test can tell that there were none.
    int listens = 0;
};

TEST_F(VoiceControllerTest, WithoutRecognitionItSaysWhyAndNeverListens)
{
    testsupport::ScriptedSpeechRecognition unavailable({}, false);
    FailingSpeech failing;
    const QString notAvailable = QStringLiteral(
        "Η αναγνώριση φωνής δεν είναι διαθέσιμη. Ελέγξτε ότι επιτρέψατε το μικρόφωνο στο Brevanto και ότι υπάρχει η "
        "εφαρμογή Google.");
    // A recogniser that reports itself unavailable and no recogniser at all give the same message.
    // One that throws has the text of its UserError put after a fixed beginning.
    const std::pair<services::SpeechRecognition *, QString> cases[] = {
        {&unavailable, notAvailable},
        {nullptr, notAvailable},
        {&failing, QStringLiteral("Η αναγνώριση φωνής δεν ξεκίνησε: Δεν δόθηκε άδεια για το μικρόφωνο.")},
    };
    for (const auto &[speech, error] : cases) {
        ui::VoiceController voice(speech, timer.schedule());
        testsupport::runTask(voice.start());
        EXPECT_FALSE(voice.available());
        EXPECT_EQ(voice.errorText(), error);
        // Pressing the microphone after a failed start must not listen either.
        voice.toggle();
        EXPECT_FALSE(voice.listening());
    }
    EXPECT_TRUE(unavailable.listens.isEmpty());
    EXPECT_EQ(failing.listens, 0);
}

}  // namespace
