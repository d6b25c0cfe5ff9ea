#pragma once

// Dictation of an order: keeps the shared speech recogniser listening, turns
// every finished phrase into lines or commands and holds the lines, which the
// clerk may also correct by hand. No widgets: the voice order page shows it.
#include "ui/common/screen_slots.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

namespace services {
class SpeechRecognition;
struct SpeechResult;
}  // namespace services

namespace ui {

class VoiceController {
public:
    // Runs the call once after the delay, unless its owner is gone by then.
    using Schedule = std::function<void(std::chrono::milliseconds delay, std::function<void()> call)>;

    // A dictated line keeps its id while dictation leaves it as it is, so that
    // an edit begun on it lands nowhere once dictation has changed or removed it.
    struct Line {
        int id;
        QString text;
        bool operator==(const Line &) const = default;
    };

    // After the recogniser stops, listening resumes this much later.
    static constexpr std::chrono::milliseconds restartDelay{300};
    // How long a stopped recogniser may take to deliver the phrase in progress.
    static constexpr std::chrono::milliseconds lastPhraseWait{2000};
    // Listens in a row that fail before anything is heard, after which listening stops.
    static constexpr int failedListensLimit = 3;

    // Without a recogniser, recognition is simply not available.
    VoiceController(services::SpeechRecognition *speech, Schedule schedule);
    ~VoiceController();
    VoiceController(const VoiceController &) = delete;
    VoiceController &operator=(const VoiceController &) = delete;

    // Initialises recognition and, when it is available, starts listening.
    QCoro::Task<> start();
    void toggle();
    // Stops listening and, once the phrase in progress has arrived, hands over
    // the dictation.
    void finish();

    // Both do nothing when the line is no longer there.
    bool editLine(int id, const QString &text);
    void removeLine(int id);
    void setCustomer(const QString &customer) { m_customer = customer; }

    bool available() const { return m_available; }
    // The clerk wants listening and the recogniser is listening.
    bool listening() const;
    bool finishing() const { return m_finishing; }
    bool canFinish() const { return !m_lines.isEmpty() && !m_finishing; }
    const QString &customer() const { return m_customer; }
    const QList<Line> &lines() const { return m_lines; }
    QStringList lineTexts() const;
    const QString &partial() const { return m_partial; }
    // In the display language; empty when there is no trouble.
    QString errorText() const;

    // Something shown changed.
    std::function<void()> onChange;
    // The dictation is over; called once.
    std::function<void(VoiceDictation)> onFinished;

private:
    enum class Trouble { none, unavailable, notStarted, recognition };

    void listen();
    void heard(const services::SpeechResult &result);
    void statusChanged(const QString &status);
    void failed(const QString &message);
    void restartIfWanted();
    void handOver();
    void setLines(const QStringList &texts);
    void changed();
    // The call, for the recogniser or a timer, dropped once this controller is gone.
    template <typename... Args>
    std::function<void(Args...)> guarded(void (VoiceController::*member)(Args...));

    services::SpeechRecognition *m_speech;
    Schedule m_schedule;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_available = false;
    bool m_wanted = false;  // the clerk wants the recogniser to listen
    bool m_finishing = false;
    bool m_finished = false;
    QString m_localeId;
    QString m_customer;
    QList<Line> m_lines;
    int m_nextId = 1;
    QString m_partial;
    Trouble m_trouble = Trouble::none;
    QString m_troubleMessage;
    std::exception_ptr m_startFailure;
    // The listen under way: whether it heard anything or failed, and whether
    // its end has been seen (a recogniser may report the end more than once).
    bool m_listenHeard = false;
    bool m_listenFailed = false;
    bool m_listenEnded = true;
    int m_failedListens = 0;
};

}  // namespace ui
