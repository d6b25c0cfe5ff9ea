#pragma once

// A speech recogniser for tests that plays a script of partial and final results,
// status words and errors, each step a delay after the one before.
#include "host_api/services/speech_recognition.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <utility>

namespace testsupport {

class ScriptedSpeechRecognition final : public services::SpeechRecognition {
public:
    struct Step {
        enum Kind { Partial, Final, Status, Error } kind;
        QString text;
        std::chrono::milliseconds after{0};
    };

    explicit ScriptedSpeechRecognition(QList<Step> script, bool available = true,
                                       QStringList locales = {QStringLiteral("el_GR")})
        : m_script(std::move(script))
        , m_available(available)
        , m_locales(std::move(locales))
    {}

    QCoro::Task<bool> initialize(ErrorHandler onError, StatusHandler onStatus) override
    {
        m_onError = std::move(onError);
        m_onStatus = std::move(onStatus);
        co_return m_available;
    }

    QStringList localeIds() const override { return m_locales; }

    // Every listen plays the script from its start; its end stops listening.
    void listen(services::ListenOptions options, ResultHandler onResult) override
    {
        listens.append(options);
        m_onResult = std::move(onResult);
        m_listening = true;
        m_pending.clear();
        status(QStringLiteral("listening"));
        play(++m_generation, 0);
    }

    void stop() override
    {
        if (!m_listening)
            return;
        if (stopDelay == std::chrono::milliseconds::zero()) {
            if (!m_pending.isEmpty() && m_onResult)
                m_onResult({m_pending, true});
            end();
            return;
        }
        // As a real recogniser does: it says at once that it stopped listening,
        // and delivers the phrase in progress, then "done", some time later.
        const int generation = ++m_generation;
        const QString pending = std::exchange(m_pending, QString());
        m_listening = false;
        status(QStringLiteral("notListening"));
        QTimer::singleShot(stopDelay, &m_context, [this, generation, pending] {
            if (generation != m_generation)
                return;
            if (!pending.isEmpty() && m_onResult)
                m_onResult({pending, true});
            status(QStringLiteral("done"));
        });
    }

    void cancel() override
    {
        if (m_listening)
            end();
        else
            ++m_generation;  // a delivery that stop put off is dropped too
    }

    bool isListening() const override { return m_listening; }

    QList<services::ListenOptions> listens;  // what each listen asked for
    std::chrono::milliseconds stopDelay{0};  // how late stop delivers the phrase in progress

private:
    void play(int generation, qsizetype index)
    {
        if (generation != m_generation)
            return;
        if (index == m_script.size()) {
            end();
            return;
        }
        QTimer::singleShot(m_script[index].after, &m_context, [this, generation, index] {
            if (generation != m_generation)
                return;
            perform(m_script[index]);
            play(generation, index + 1);
        });
    }

    void perform(const Step &step)
    {
        switch (step.kind) {
        case Step::Partial:
        case Step::Final:
            m_pending = step.kind == Step::Partial ? step.text : QString();
            if (m_onResult)
                m_onResult({step.text, step.kind == Step::Final});
            break;
        case Step::Status:
            status(step.text);
            break;
        case Step::Error:
            if (m_onError)
                m_onError(step.text);
            break;
        }
    }

    void end()
    {
        ++m_generation;
        m_listening = false;
        m_pending.clear();
        status(QStringLiteral("done"));
    }

    void status(const QString &word)
    {
        if (m_onStatus)
            m_onStatus(word);
    }

    QList<Step> m_script;
    bool m_available;
    QStringList m_locales;
    ErrorHandler m_onError;
    StatusHandler m_onStatus;
    ResultHandler m_onResult;
    bool m_listening = false;
    QString m_pending;  // the partial phrase not yet delivered as final
    int m_generation = 0;
    QObject m_context;  // ends the pending steps with the recogniser
};

}  // namespace testsupport
