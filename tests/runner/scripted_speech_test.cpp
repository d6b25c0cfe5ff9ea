// The scripted speech recogniser behaves as the recogniser's interface says.
#include "tests/support/coro.h"
#include "tests/support/scripted_speech.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using Step = testsupport::ScriptedSpeechRecognition::Step;
using namespace std::chrono_literals;

struct Heard {
    QStringList results, statuses, errors;
};

Heard listenTo(testsupport::ScriptedSpeechRecognition &speech, std::chrono::milliseconds stopAfter)
{
    Heard heard;
    testsupport::runTask(speech.initialize([&](QString message) { heard.errors << message; },
                                           [&](QString status) { heard.statuses << status; }));
    speech.listen({}, [&](services::SpeechResult result) {
        heard.results << (result.isFinal ? QStringLiteral("final:") : QStringLiteral("partial:")) + result.words;
    });
    QTest::qWait(int(stopAfter.count()));
    speech.stop();
    return heard;
}

TEST(ScriptedSpeech, PlaysItsScriptAndStopDeliversThePhraseInProgressAsFinal)
{
    testsupport::ScriptedSpeechRecognition speech({{Step::Partial, QStringLiteral("δύο")},
                                                   {Step::Final, QStringLiteral("δύο κιβώτια")},
                                                   {Step::Error, QStringLiteral("no_match")},
                                                   {Step::Partial, QStringLiteral("ένα"), 10ms},
                                                   {Step::Final, QStringLiteral("ένα barzini"), 5s}});
    const Heard heard = listenTo(speech, 200ms);

    EXPECT_EQ(heard.results, (QStringList{QStringLiteral("partial:δύο"), QStringLiteral("final:δύο κιβώτια"),
                                          QStringLiteral("partial:ένα"), QStringLiteral("final:ένα")}));
    EXPECT_EQ(heard.errors, QStringList{QStringLiteral("no_match")});
    EXPECT_EQ(heard.statuses, (QStringList{QStringLiteral("listening"), QStringLiteral("done")}));
    EXPECT_FALSE(speech.isListening());
}

TEST(ScriptedSpeech, EndOfScriptStopsListeningAndCancelDeliversNothing)
{
    testsupport::ScriptedSpeechRecognition speech({{Step::Final, QStringLiteral("αυτά")}});
    Heard heard = listenTo(speech, 100ms);
    EXPECT_EQ(heard.results, QStringList{QStringLiteral("final:αυτά")});
    EXPECT_EQ(heard.statuses, (QStringList{QStringLiteral("listening"), QStringLiteral("done")}));

    testsupport::ScriptedSpeechRecognition slow({{Step::Partial, QStringLiteral("τρία"), 0ms}});
    QStringList results;
    slow.listen({}, [&](services::SpeechResult result) { results << result.words; });
    slow.cancel();
    QTest::qWait(50);
    EXPECT_TRUE(results.isEmpty());
    EXPECT_EQ(slow.listens.size(), 1);
}

}  // namespace
