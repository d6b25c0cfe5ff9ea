/*
 * Drives ui::ScreenOperation and ui::runOnScreen with work whose end the test decides. A step is
 * started and waits on a reply, the state is checked meanwhile, and then the reply is resolved and
 * the task run to its end. The screen writes each change of busy and each failure shown into one
 * list, so whole sequences can be compared. Some tests also delete the screen's object while the
 * work still waits.
 */
#include "ui/common/screen_operation.h"

#include "platform/lifetime_guard.h"
#include "ui/common/reply.h"

#include "tests/support/coro.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A step of work that ends when the test says so: with a value, or failing.
struct HeldStep {
    // Copies share one pending answer: the lambdas below hold their own copy of the step, yet
    // resolving the test's reply wakes them.
    ui::Reply<QString> reply;

    QCoro::Task<QString> wait() const { return waitFor(reply); }

    // Takes the reply by value, so it lives in the coroutine's frame. A member coroutine would
    // keep only this, and the step may be gone when the work resumes.
    static QCoro::Task<QString> waitFor(ui::Reply<QString> reply)
    {
        const std::optional<QString> answer = co_await reply;
        // An empty answer makes the step fail. The second argument fills {0}, which gives the text
        // of shownFailure.
        if (!answer)
            throw base::UserError(QStringLiteral("Δεν απάντησε ο διακομιστής {0}."), {QStringLiteral("mail.firma.gr")});
        co_return *answer;
    }
};

const QString busyMark = QStringLiteral("busy");
const QString idleMark = QStringLiteral("idle");
const QString shownFailure = QStringLiteral("✖ Δεν απάντησε ο διακομιστής mail.firma.gr.");

// A screen with one operation, which logs what the clerk would see of it.
struct Screen {
    // Stands for the life of the screen. Each test deletes it by hand.
    QObject *object = new QObject;
    QStringList seen;
    // Declared last, because it is built from object and its callback writes into seen.
    ui::ScreenOperation operation{object, [this] { seen << (operation.busy() ? busyMark : idleMark); }};

    std::function<void(const base::UserError &)> failureLine()
    {
        // The suffix records whether the operation was still busy at that moment, so the log
        // proves the order.
        return [this](const base::UserError &error) {
            seen << QStringLiteral("✖ ") + error.message() + (operation.busy() ? QStringLiteral(" (busy)") : QString());
        };
    }
};

// Lets queued resumptions run.
void settle()
{
    // One resumption can queue the next, so a single turn might stop halfway.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

TEST(ScreenOperation, IsBusyFromItsFirstStepSoThatASecondPressStartsNothing)
{
    Screen screen;
    HeldStep first;
    // The work runs up to its first wait inside this call, so busy can be checked before any event
    // is handled.
    auto running = screen.operation.run([first] { return first.wait(); }, screen.failureLine());
    EXPECT_TRUE(screen.operation.busy());

    bool secondStarted = false;
    auto second = screen.operation.run(
        [&secondStarted] {
            secondStarted = true;
            return []() -> QCoro::Task<> { co_return; }();
        },
        screen.failureLine());
    EXPECT_FALSE(testsupport::runTask(std::move(second))) << "refused at once";
    EXPECT_FALSE(secondStarted);

    first.reply.resolve(QStringLiteral("12 είδη"));
    EXPECT_EQ(testsupport::runTask(std::move(running)), QStringLiteral("12 είδη"));
    EXPECT_FALSE(screen.operation.busy());
    // The refused press has left no mark of its own.
    EXPECT_EQ(screen.seen, (QStringList{busyMark, idleMark}));
    delete screen.object;
}

TEST(ScreenOperation, ShowsTheFailureWhileStillBusyThenEnds)
{
    Screen screen;
    HeldStep step;
    auto running = screen.operation.run([step] { return step.wait(); }, screen.failureLine());
    step.reply.resolve(std::nullopt);
    EXPECT_FALSE(testsupport::runTask(std::move(running)));
    EXPECT_EQ(screen.seen, (QStringList{busyMark, shownFailure + QStringLiteral(" (busy)"), idleMark}));

    // A fault of ours that is not a failure for the clerk is shown too, in general words.
    screen.seen.clear();
    auto faulty = screen.operation.run(
        []() -> QCoro::Task<> {
            // The co_return after it, though not reached, makes the lambda a coroutine, so the
            // exception ends up in the task instead of leaving the call.
            throw std::logic_error("index out of range");
            co_return;
        },
        screen.failureLine());
    EXPECT_FALSE(testsupport::runTask(std::move(faulty)));
    // Busy, the failure, idle. The middle line must not repeat the exception's own words.
    ASSERT_EQ(screen.seen.size(), 3);
    EXPECT_TRUE(screen.seen[1].startsWith(QStringLiteral("✖ "))) << screen.seen[1].toStdString();
    EXPECT_FALSE(screen.seen[1].contains(QStringLiteral("index"))) << screen.seen[1].toStdString();
    delete screen.object;
}

TEST(ScreenOperation, StaysBusyWhileTheFailureDialogIsOpen)
{
    Screen screen;
    HeldStep step;
    HeldStep dialog;
    auto running = screen.operation.run([step] { return step.wait(); },
                                        [dialog](const base::UserError &) -> QCoro::Task<> {
                                            // Copied into the frame before the first wait, so the
                                            // dialog's reply does not depend on the lambda staying
                                            // alive.
                                            HeldStep open = dialog;
                                            const std::optional<QString> closed = co_await open.reply;
                                            Q_UNUSED(closed);
                                        });
    step.reply.resolve(std::nullopt);
    settle();
    EXPECT_TRUE(screen.operation.busy()) << "the clerk is still reading the failure";
    dialog.reply.resolve(QString());
    EXPECT_FALSE(testsupport::runTask(std::move(running)));
    EXPECT_FALSE(screen.operation.busy());
    delete screen.object;
}

TEST(ScreenOperation, DoesNothingMoreOnAClosedScreen)
{
    for (const bool fails : {false, true}) {
        // Shared with both callbacks, so the log outlives the screen and the operation.
        const auto seen = std::make_shared<QStringList>();
        auto *object = new QObject;
        auto operation = std::make_unique<ui::ScreenOperation>(object, [seen] { *seen << busyMark; });
        HeldStep step;
        auto running = operation->run([step] { return step.wait(); },
                                      [seen](const base::UserError &error) { *seen << error.message(); });
        // Drops the busy mark of the start; whatever appears from here on came after the closing.
        seen->clear();
        // The operation is a member of the screen and goes with it.
        delete object;
        operation.reset();
        step.reply.resolve(fails ? std::nullopt : std::optional<QString>(QStringLiteral("12 είδη")));
        // A closed screen ends the work with Gone whether the step succeeded or failed, and
        // neither callback runs.
        EXPECT_THROW(testsupport::runTask(std::move(running)), platform::Gone) << fails;
        EXPECT_TRUE(seen->isEmpty()) << fails;
    }
}

// The work of a screen still open ends when an object it waited on goes: that
// is no failure to show, and the screen is free again.
TEST(ScreenOperation, TheEndOfWhatTheWorkWasForIsNoFailure)
{
    Screen screen;
    auto running = screen.operation.run(
        []() -> QCoro::Task<QString> {
            // Here the screen's own object still exists, so Gone turns into an empty result and
            // not into an exception for the caller.
            throw platform::Gone();
            co_return QString();
        },
        screen.failureLine());
    EXPECT_EQ(testsupport::runTask(std::move(running)), std::nullopt);
    EXPECT_EQ(screen.seen, (QStringList{busyMark, idleMark}));
    delete screen.object;
}

TEST(RunOnScreen, RunsBesideABusyOperationAndShowsItsFailureOnlyWhileTheScreenIsOpen)
{
    Screen screen;
    HeldStep busy;
    auto running = screen.operation.run([busy] { return busy.wait(); }, screen.failureLine());

    HeldStep beside;
    auto learning = ui::runOnScreen(
        screen.object, [beside] { return beside.wait(); }, screen.failureLine());
    beside.reply.resolve(std::nullopt);
    EXPECT_EQ(testsupport::runTask(std::move(learning)), std::nullopt);
    // The suffix comes from the other operation, which is still waiting: runOnScreen neither needs
    // it free nor ends it.
    EXPECT_EQ(screen.seen.last(), shownFailure + QStringLiteral(" (busy)"));

    auto *closing = new QObject;
    HeldStep late;
    bool shown = false;
    auto after = ui::runOnScreen(
        closing, [late] { return late.wait(); }, [&shown](const base::UserError &) { shown = true; });
    delete closing;
    late.reply.resolve(std::nullopt);
    EXPECT_THROW(testsupport::runTask(std::move(after)), platform::Gone);
    EXPECT_FALSE(shown);

    // Ends the first work before the screen goes, so no coroutine is left waiting.
    busy.reply.resolve(QString());
    testsupport::runTask(std::move(running));
    delete screen.object;
}

}  // namespace
