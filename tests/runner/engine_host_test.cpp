// The UI engine host through its C interface, inside the test program.
#include "running_engine.h"

#include "host_api/host_api.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

TEST(EngineHost, GivesPluginRegistrarsOnlyToARunningEngine)
{
    const UiHostEngineProperties properties{nullptr, nullptr, TEST_APP_RECORDER, nullptr, 0, nullptr};
    UiHostEngineRef engine = UiHostEngineCreate(&properties);
    ASSERT_NE(engine, nullptr);

    // The message goes to the standard error stream, so it is captured around this one call.
    testing::internal::CaptureStderr();
    EXPECT_EQ(UiHostEngineGetPluginRegistrar(engine, "SomePlugin"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "Cannot get plugin registrar on an engine that isn't running; call Run first."),
              std::string::npos);

    ASSERT_TRUE(UiHostEngineRun(engine));
    UiHostPluginRegistrarRef registrar = UiHostEngineGetPluginRegistrar(engine, "SomePlugin");
    EXPECT_NE(registrar, nullptr);
    // Asking again under the same name gives the same registrar, not a second one.
    EXPECT_EQ(UiHostEngineGetPluginRegistrar(engine, "SomePlugin"), registrar);
    UiHostEngineDestroy(engine);
}

// Global, because the destroy callback is a plain function that receives nothing but the service
// pointer.
std::vector<std::string> destroyed;

void recordDestruction(void *service)
{
    destroyed.emplace_back(static_cast<const char *>(service));
}

TEST(EngineHost, KeepsServicesByNameAndDestroysThemAtShutDownNewestFirst)
{
    destroyed.clear();
    {
        RunningEngine engine;
        ASSERT_TRUE(engine.started());
        UiHostPluginRegistrarRef registrar = UiHostEngineGetPluginRegistrar(engine.get(), "Plugin");
        // Static, because the engine was declared earlier and is destroyed later than locals of
        // this block: the callback still reads these texts while the engine shuts down.
        static const char first[] = "first", second[] = "second", replaced[] = "replaced";
        UiHostPluginRegistrarPublishService(registrar, "a", const_cast<char *>(replaced), recordDestruction);
        // Publishing under a name already in use destroys the earlier service at once, before the
        // engine ends.
        UiHostPluginRegistrarPublishService(registrar, "a", const_cast<char *>(first), recordDestruction);
        UiHostPluginRegistrarPublishService(registrar, "b", const_cast<char *>(second), recordDestruction);

        EXPECT_EQ(destroyed, std::vector<std::string>{"replaced"});
        EXPECT_EQ(UiHostEngineGetService(engine.get(), "a"), first);
        EXPECT_EQ(UiHostEngineGetService(engine.get(), "b"), second);
        EXPECT_EQ(UiHostEngineGetService(engine.get(), "c"), nullptr);
    }
    // "b" was published after the final "a", so "second" goes before "first".
    EXPECT_EQ(destroyed, (std::vector<std::string>{"replaced", "second", "first"}));
}

TEST(EngineHost, CallsTheFrameCallbackOnceAfterAFrameOfTheHiddenView)
{
    const UiHostEngineProperties properties{nullptr, nullptr, TEST_APP_RECORDER, nullptr, 0, nullptr};
    UiHostViewControllerRef controller = UiHostViewControllerCreate(640, 480, UiHostEngineCreate(&properties));
    ASSERT_NE(controller, nullptr);
    auto *view = static_cast<QWidget *>(UiHostViewGetNativeWindow(UiHostViewControllerGetView(controller)));
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isVisible());
    // A widget's size is in logical pixels, the size given to the host in physical ones. At a
    // ratio of 2 the widget would measure 320 by 240.
    EXPECT_EQ(view->size() * view->devicePixelRatioF(), QSize(640, 480));

    int frames = 0;
    // The lambda captures nothing, so that it can pass as a C function pointer; the counter
    // travels as the user data.
    UiHostEngineSetNextFrameCallback(
        UiHostViewControllerGetEngine(controller), [](void *count) { ++*static_cast<int *>(count); }, &frames);
    UiHostViewControllerForceRedraw(controller);
    QCoreApplication::processEvents();
    // The second redraw shows that the callback was used up by the first frame: the count stays at
    // 1.
    UiHostViewControllerForceRedraw(controller);
    QCoreApplication::processEvents();

    EXPECT_EQ(frames, 1);
    UiHostViewControllerDestroy(controller);
}

TEST(EngineHost, ResyncWritesOutWhatTheStandardStreamsStillHold)
{
    // Empties the buffer first, so that earlier output goes to the real stream and is not counted
    // in the temporary file.
    std::fflush(stdout);
    const int kept = dup(STDOUT_FILENO);
    std::FILE *console = std::tmpfile();
    ASSERT_NE(console, nullptr);
    // Redirects the descriptor beneath both streams and leaves their buffers alone, which is how
    // text can be held back when the target changes.
    dup2(fileno(console), STDOUT_FILENO);
    std::cout << "before the console";
    std::printf(" and after it");
    // Still 0 here: neither text ends in a newline or fills a buffer, so nothing has reached the
    // file.
    const long heldBack = std::ftell(console);
    UiHostResyncOutputStreams();
    // The file grew through the other descriptor, so its length is found by seeking to its end.
    std::fseek(console, 0, SEEK_END);
    const long written = std::ftell(console);
    // The real stream is back before the checks, so a failure message does not land in the
    // temporary file.
    dup2(kept, STDOUT_FILENO);
    close(kept);
    std::fclose(console);

    EXPECT_EQ(heldBack, 0);
    // The two parts are 18 and 13 bytes long, 31 in all.
    EXPECT_EQ(written, long(std::string("before the console and after it").size()));
}

}  // namespace
