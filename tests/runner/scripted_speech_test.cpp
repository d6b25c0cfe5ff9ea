// The scripted speech recogniser behaves as the recogniser's interface says.
#include "tests/support/coro.h"
#include "tests/support/scripted_speech.h"
#include "tests/support/waits.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Step = testsupport::ScriptedSpeechRecognition::Step;
using namespace std::chrono_literals;

// Collects what the recogniser reports, each kind in order of arrival.
struct Heard {
    QStringList results, statuses, errors;
};

// Listens until what was heard meets the condition, then stops.
Heard listenTo(testsupport::ScriptedSpeechRecognition &speech, const std::function<bool(const Heard &)> &until)
{
    // The callbacks below write into this local by reference, so listening is stopped before the
    // function returns.
    Heard heard;
    testsupport::runTask(speech.initialize([&](QString message) { heard.errors << message; },
                                           [&](QString status) { heard.statuses << status; }));
    speech.listen({}, [&](services::SpeechResult result) {
        // The prefix keeps the kind of result next to its words, so one list comparison checks
        // both.
        heard.results << (result.isFinal ? QStringLiteral("final:") : QStringLiteral("partial:")) + result.words;
    });
    // Runs the event loop until the condition holds, for at most five seconds by default; a script
    // that never meets it is a failure, but what was heard is still returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return until(heard); }));
    speech.stop();
    return heard;
}

// The last step is due only after five seconds, and the stop comes as soon as "ένα" is heard. The
// script's own final phrase is therefore never reached.
TEST(ScriptedSpeech, PlaysItsScriptAndStopDeliversThePhraseInProgressAsFinal)
{
    testsupport::ScriptedSpeechRecognition speech({{Step::Partial, QStringLiteral("δύο")},
                                                   {Step::Final, QStringLiteral("δύο κιβώτια")},
                                                   {Step::Error, QStringLiteral("no_match")},
                                                   {Step::Partial, QStringLiteral("ένα"), 10ms},
                                                   {Step::Final, QStringLiteral("ένα barzini"), 5s}});
    // Stopped while the last phrase is in progress.
    const Heard heard =
        listenTo(speech, [](const Heard &sofar) { return sofar.results.contains(QStringLiteral("partial:ένα")); });

    // The closing "final:ένα" comes from stop(), which repeats the latest partial words as final.
    EXPECT_EQ(heard.results, (QStringList{QStringLiteral("partial:δύο"), QStringLiteral("final:δύο κιβώτια"),
                                          QStringLiteral("partial:ένα"), QStringLiteral("final:ένα")}));
    // The error in the middle did not end the session: the partial phrase after it still arrived.
    EXPECT_EQ(heard.errors, QStringList{QStringLiteral("no_match")});
    EXPECT_EQ(heard.statuses, (QStringList{QStringLiteral("listening"), QStringLiteral("done")}));
    EXPECT_FALSE(speech.isListening());
}

TEST(ScriptedSpeech, EndOfScriptStopsListeningAndCancelDeliversNothing)
{
    testsupport::ScriptedSpeechRecognition speech({{Step::Final, QStringLiteral("αυτά")}});
    // Here the script runs out by itself, and listenTo() calls stop() only afterwards. The status
    // list below shows that this late stop adds no second "done".
    Heard heard = listenTo(speech, [](const Heard &sofar) { return sofar.statuses.contains(QStringLiteral("done")); });
    EXPECT_EQ(heard.results, QStringList{QStringLiteral("final:αυτά")});
    EXPECT_EQ(heard.statuses, (QStringList{QStringLiteral("listening"), QStringLiteral("done")}));

    // The phrase is due at once, but the test goes from listen() to cancel() without running the
    // event loop, so the cancel comes first.
    testsupport::ScriptedSpeechRecognition slow({{Step::Partial, QStringLiteral("τρία"), 0ms}});
    QStringList results;
    slow.listen({}, [&](services::SpeechResult result) { results << result.words; });
    slow.cancel();
    testsupport::quietWindow();
    EXPECT_TRUE(results.isEmpty());
    // The call to listen() stays on record although it was cancelled.
    EXPECT_EQ(slow.listens.size(), 1);
}

}  // namespace
