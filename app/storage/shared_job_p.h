#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace app {

// Tells the callers who joined a job that it has ended.
class JobLanding : public QObject {
    Q_OBJECT
signals:
    void landed();
};

// Work that must happen once at a time: a call while the job runs joins it and
// gets its result (or its failure) instead of starting it again. The owner may
// go while a job runs; the job's callers still get its end.
template <typename T>
class SharedJob {
public:
    bool running() const { return bool(m_slot->current); }

    QCoro::Task<T> run(std::function<QCoro::Task<T>()> job) { return fly(m_slot, std::move(job)); }

private:
    struct Flight {
        JobLanding landing;
        bool done = false;
        std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
        std::exception_ptr failure;
    };
    struct Slot {
        std::shared_ptr<Flight> current;
    };

    static QCoro::Task<T> fly(std::shared_ptr<Slot> slot, std::function<QCoro::Task<T>()> job)
    {
        std::shared_ptr<Flight> flight = slot->current;
        if (!flight) {
            flight = std::make_shared<Flight>();
            slot->current = flight;
            const std::weak_ptr<Slot> owner = slot;
            slot.reset();
            try {
                QCoro::Task<T> running = job();
                if constexpr (std::is_void_v<T>) {
                    co_await std::move(running);
                } else {
                    T result = co_await std::move(running);
                    flight->value.emplace(std::move(result));
                }
            } catch (...) {
                flight->failure = std::current_exception();
            }
            flight->done = true;
            if (const std::shared_ptr<Slot> still = owner.lock())
                still->current.reset();
            emit flight->landing.landed();
        } else {
            slot.reset();
            while (!flight->done)
                co_await qCoro(&flight->landing, &JobLanding::landed);
        }
        if (flight->failure)
            std::rethrow_exception(flight->failure);
        if constexpr (!std::is_void_v<T>) {
            // Every caller gets its own copy: returning the shared value would move it away.
            T result = *flight->value;
            co_return result;
        }
    }

    std::shared_ptr<Slot> m_slot = std::make_shared<Slot>();
};

}  // namespace app
