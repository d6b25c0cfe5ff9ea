#pragma once

// The one way a screen runs what the clerk started. The operation is busy from
// its first step to its last exit, so that a second press starts nothing; its
// failure is always shown, the screen's own way; and once the screen has
// closed, nothing more is done on it. QCoro drops the failure of a task that
// nobody awaits, so every user-started task ends here.
#include "base/user_error.h"
#include "platform/lifetime_guard.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class QWidget;

namespace ui {

// What shows a failure's message, after `mark` ("✖ " or none), as the window's snack message.
std::function<void(const base::UserError &)> snackFailure(QWidget *context, QString mark = {});

// What an operation yields: true, or the work's value, once it has ended well
// on a screen still open; false or nothing otherwise.
template <typename T>
struct OperationOutcome {
    using type = std::optional<T>;
};
template <>
struct OperationOutcome<void> {
    using type = bool;
};
template <typename Work>
using OperationOutcomeOf = typename OperationOutcome<typename std::invoke_result_t<Work &>::value_type>::type;

// Runs `work()` on `screen` beside whatever else runs there (learning from an
// edit, a follow-up of a finished operation). A failure goes to
// `showFailure`: at once, or, when it returns a task (a dialog), awaited.
// Once the screen has closed, nothing is shown and the operation ends there,
// as the screen's coroutines do (platform::Gone).
template <typename Work, typename ShowFailure>
QCoro::Task<OperationOutcomeOf<Work>> runOnScreen(QObject *screen, Work work, ShowFailure showFailure)
{
    using Outcome = OperationOutcomeOf<Work>;
    using Value = typename std::invoke_result_t<Work &>::value_type;
    const platform::Guard guard(screen);
    Outcome outcome = Outcome();
    std::exception_ptr failure;
    try {
        auto working = work();
        if constexpr (std::is_void_v<Value>) {
            co_await guard(std::move(working));
            outcome = true;
        } else {
            Value value = co_await guard(std::move(working));
            outcome = std::move(value);
        }
    } catch (const platform::Gone &) {
        // No failure to show, though the handler below would take it: once the
        // screen has closed, the operation ends here; on a screen still open,
        // the work ended with the object it was for.
        guard.check();
        co_return Outcome();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return outcome;
    const base::UserError error = base::userErrorOf(failure);
    if constexpr (std::is_void_v<std::invoke_result_t<ShowFailure &, const base::UserError &>>) {
        showFailure(error);
    } else {
        auto showing = showFailure(error);
        co_await guard(std::move(showing));
    }
    co_return Outcome();
}

// One operation at a time on a screen, which holds this as a member: busy
// from its first step to its last exit, so that a second press starts nothing.
class ScreenOperation {
public:
    // `busyChanged` lets the screen disable and enable its controls.
    explicit ScreenOperation(QObject *screen, std::function<void()> busyChanged = {})
        : m_screen(screen)
        , m_busyChanged(std::move(busyChanged))
    {}

    bool busy() const { return m_busy; }

    // As runOnScreen, unless an operation runs already; busy meanwhile, a
    // failure's dialog included.
    template <typename Work, typename ShowFailure>
    QCoro::Task<OperationOutcomeOf<Work>> run(Work work, ShowFailure showFailure)
    {
        using Outcome = OperationOutcomeOf<Work>;
        if (m_busy)
            co_return Outcome();
        // Once the screen is gone, so is this member of it.
        const platform::Guard guard(m_screen);
        setBusy(true);
        auto running = runOnScreen(m_screen, std::move(work), std::move(showFailure));
        Outcome outcome = co_await guard(std::move(running));
        setBusy(false);
        co_return outcome;
    }

private:
    void setBusy(bool busy)
    {
        m_busy = busy;
        if (m_busyChanged)
            m_busyChanged();
    }

    QPointer<QObject> m_screen;
    std::function<void()> m_busyChanged;
    bool m_busy = false;
};

}  // namespace ui
