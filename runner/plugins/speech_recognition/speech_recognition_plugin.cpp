#include "runner/plugins/speech_recognition/speech_recognition_plugin.h"

#include "host_api/services/service_lookup.h"
#include "host_api/services/speech_recognition.h"

namespace plugins {

namespace {

// Linux has no system speech recogniser: it answers "unavailable" and, asked to
// listen anyway, reports the error and that it is not listening.
class NoSpeechRecognition final : public services::SpeechRecognition {
public:
    QCoro::Task<bool> initialize(ErrorHandler onError, StatusHandler onStatus) override
    {
        m_onError = std::move(onError);
        m_onStatus = std::move(onStatus);
        co_return false;
    }

    QStringList localeIds() const override { return {}; }

    void listen(services::ListenOptions, ResultHandler) override
    {
        if (m_onError)
            m_onError(QStringLiteral("Η αναγνώριση φωνής δεν είναι διαθέσιμη σε αυτό το σύστημα."));
        if (m_onStatus)
            m_onStatus(QStringLiteral("notListening"));
    }

    void stop() override {}
    void cancel() override {}
    bool isListening() const override { return false; }

private:
    ErrorHandler m_onError;
    StatusHandler m_onStatus;
};

}  // namespace

}  // namespace plugins

void SpeechRecognitionPluginRegisterWithRegistrar(UiHostPluginRegistrarRef registrar)
{
    services::publish<services::SpeechRecognition>(registrar, std::make_unique<plugins::NoSpeechRecognition>());
}
