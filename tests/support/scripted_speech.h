#pragma once

// A speech recogniser for tests that plays a script of partial and final results,
// status words and errors, each step a delay after the one before.
#include "runner/services/speech_recognition.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <chrono>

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
        : script_(std::move(script)), available_(available), locales_(std::move(locales))
    {
    }

    QCoro::Task<bool> initialize(ErrorHandler onError, StatusHandler onStatus) override
    {
        onError_ = std::move(onError);
        onStatus_ = std::move(onStatus);
        co_return available_;
    }

    QStringList localeIds() const override { return locales_; }

    // Every listen plays the script from its start; its end stops listening.
    void listen(services::ListenOptions options, ResultHandler onResult) override
    {
        listens.append(options);
        onResult_ = std::move(onResult);
        listening_ = true;
        pending_.clear();
        status(QStringLiteral("listening"));
        play(++generation_, 0);
    }

    void stop() override
    {
        if (!listening_)
            return;
        if (!pending_.isEmpty() && onResult_)
            onResult_({pending_, true});
        end();
    }

    void cancel() override
    {
        if (listening_)
            end();
    }

    bool isListening() const override { return listening_; }

    QList<services::ListenOptions> listens;  // what each listen asked for

private:
    void play(int generation, qsizetype index)
    {
        if (generation != generation_)
            return;
        if (index == script_.size()) {
            end();
            return;
        }
        QTimer::singleShot(script_[index].after, &context_, [this, generation, index] {
            if (generation != generation_)
                return;
            perform(script_[index]);
            play(generation, index + 1);
        });
    }

    void perform(const Step &step)
    {
        switch (step.kind) {
        case Step::Partial:
        case Step::Final:
            pending_ = step.kind == Step::Partial ? step.text : QString();
            if (onResult_)
                onResult_({step.text, step.kind == Step::Final});
            break;
        case Step::Status:
            status(step.text);
            break;
        case Step::Error:
            if (onError_)
                onError_(step.text);
            break;
        }
    }

    void end()
    {
        ++generation_;
        listening_ = false;
        pending_.clear();
        status(QStringLiteral("done"));
    }

    void status(const QString &word)
    {
        if (onStatus_)
            onStatus_(word);
    }

    QList<Step> script_;
    bool available_;
    QStringList locales_;
    ErrorHandler onError_;
    StatusHandler onStatus_;
    ResultHandler onResult_;
    bool listening_ = false;
    QString pending_;  // the partial phrase not yet delivered as final
    int generation_ = 0;
    QObject context_;  // ends the pending steps with the recogniser
};

}  // namespace testsupport
