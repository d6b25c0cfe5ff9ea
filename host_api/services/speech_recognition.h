#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace services {

struct SpeechResult {
    QString words;
    bool isFinal = false;
};

struct ListenOptions {
    bool dictation = true;
    bool partialResults = true;
    std::chrono::milliseconds pauseFor{3000};
    std::chrono::milliseconds listenFor{60000};
    QString localeId;  // empty: the recogniser's default
};

// The program's one speech recogniser. Status words "listening", "notListening" and
// "done" go to the status handler; "done" and "notListening" mean it has stopped.
class SpeechRecognition {
public:
    static constexpr const char *serviceName = "speech_recognition";
    using ErrorHandler = std::function<void(QString message)>;
    using StatusHandler = std::function<void(QString status)>;
    using ResultHandler = std::function<void(SpeechResult result)>;

    virtual ~SpeechRecognition() = default;

    // Whether recognition is available; the handlers stay installed.
    virtual QCoro::Task<bool> initialize(ErrorHandler onError, StatusHandler onStatus) = 0;
    virtual QStringList localeIds() const = 0;
    virtual void listen(ListenOptions options, ResultHandler onResult) = 0;
    // Ends listening; the phrase in progress still arrives as a final result.
    virtual void stop() = 0;
    // Ends listening without a result.
    virtual void cancel() = 0;
    virtual bool isListening() const = 0;
};

}  // namespace services
