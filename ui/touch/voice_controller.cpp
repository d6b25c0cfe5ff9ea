/*
 * Carries a dictation from the microphone to the finished order. start() initialises the
 * recogniser, toggle() switches listening on and off, and heard() runs each final phrase through
 * the engine's parser into the lines. When a listen ends while m_wanted holds, statusChanged()
 * schedules restartIfWanted() to open the next one. finish() clears m_wanted, gives the last
 * phrase time to arrive and leaves the result to handOver(). Recogniser callbacks and timers pass
 * through guarded(), whose shared flag the destructor clears.
 */
#include "ui/touch/voice_controller.h"

#include "app/storage/translation.h"
#include "app/system/error_text.h"
#include "engine/spoken_order.h"
#include "host_api/services/speech_recognition.h"

namespace ui {

namespace {

bool isStopStatus(const QString &status)
{
    return status == u"done" || status == u"notListening";
}

// Silence and nothing understood: the next listen simply tries again.
bool isSilence(const QString &message)
{
    return message.contains(u"no_match") || message.contains(u"speech_timeout");
}

}  // namespace

// The lambda owns a share of the flag, so it can still read it after the controller is destroyed,
// and it uses this only when the flag is true. The flag is a plain bool, so callbacks and
// destruction belong on one thread.
template <typename... Args>
std::function<void(Args...)> VoiceController::guarded(void (VoiceController::*member)(Args...))
{
    return [this, alive = m_alive, member](Args... args) {
        if (*alive)
            (this->*member)(args...);
    };
}

VoiceController::VoiceController(services::SpeechRecognition *speech, Schedule schedule)
    : m_speech(speech)
    , m_schedule(std::move(schedule))
{}

VoiceController::~VoiceController()
{
    // Whatever the recogniser still reports belongs to nobody now.
    *m_alive = false;
    m_wanted = false;
    // The flag is already false here, so a status that cancel() reports at once is dropped as
    // well.
    if (m_speech)
        m_speech->cancel();
}

QCoro::Task<> VoiceController::start()
{
    // The coroutine keeps its own share of the flag, because after the wait below m_alive itself
    // may no longer exist.
    const std::shared_ptr<bool> alive = m_alive;
    if (!m_speech) {
        m_trouble = Trouble::unavailable;
        changed();
        co_return;
    }
    bool ready = false;
    std::exception_ptr failure;
    try {
        QCoro::Task<bool> initialising =
            m_speech->initialize(guarded(&VoiceController::failed), guarded(&VoiceController::statusChanged));
        ready = co_await std::move(initialising);
    } catch (...) {
        // The exception is only stored here; handling it writes members, which has to wait for the
        // check of the flag below.
        failure = std::current_exception();
    }
    if (!*alive)
        co_return;
    if (failure) {
        m_trouble = Trouble::notStarted;
        m_startFailure = failure;
    } else if (ready) {
        m_available = true;
        // The first locale starting with "el" in any letter case wins, such as "el_GR". Without
        // one, m_localeId stays empty.
        for (const QString &id : m_speech->localeIds()) {
            if (id.toLower().startsWith(u"el")) {
                m_localeId = id;
                break;
            }
        }
    } else {
        m_trouble = Trouble::unavailable;
    }
    changed();
    if (m_available)
        toggle();
}

void VoiceController::toggle()
{
    // m_available becomes true only after a successful initialize(), so m_speech is not null past
    // this point.
    if (!m_available || m_finishing)
        return;
    m_wanted = !m_wanted;
    if (m_wanted) {
        m_failedListens = 0;
        listen();
    } else {
        m_speech->stop();
    }
    changed();
}

void VoiceController::finish()
{
    if (m_lines.isEmpty() || m_finishing)
        return;
    m_finishing = true;
    m_wanted = false;
    // With no listen running and no partial text, no phrase is pending and there is nothing to
    // wait for.
    if (!m_speech || (!m_speech->isListening() && m_partial.isEmpty())) {
        handOver();
        return;
    }
    changed();
    // The timer is set before stop(), which may report back at once. The last phrase, the "done"
    // status or the timer hands over, whichever comes first; later ones stop at m_finished.
    m_schedule(lastPhraseWait, guarded(&VoiceController::handOver));
    m_speech->stop();
}

bool VoiceController::editLine(int id, const QString &text)
{
    for (qsizetype at = 0; at < m_lines.size(); ++at) {
        if (m_lines[at].id != id)
            continue;
        // Text that is blank after trimming removes the line, which still counts as a successful
        // edit.
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            m_lines.removeAt(at);
        else
            m_lines[at].text = trimmed;
        changed();
        return true;
    }
    return false;
}

void VoiceController::removeLine(int id)
{
    if (m_lines.removeIf([id](const Line &line) { return line.id == id; }) > 0)
        changed();
}

bool VoiceController::listening() const
{
    return m_wanted && m_speech && m_speech->isListening();
}

QStringList VoiceController::lineTexts() const
{
    QStringList texts;
    texts.reserve(m_lines.size());
    for (const Line &line : m_lines)
        texts << line.text;
    return texts;
}

QString VoiceController::errorText() const
{
    switch (m_trouble) {
    case Trouble::none:
        return {};
    case Trouble::unavailable:
        return app::i18n::tr(QStringLiteral("Η αναγνώριση φωνής δεν είναι διαθέσιμη. Ελέγξτε ότι επιτρέψατε το "
                                            "μικρόφωνο στο Brevanto και ότι υπάρχει η εφαρμογή Google."));
    case Trouble::notStarted:
        return app::i18n::trf(QStringLiteral("Η αναγνώριση φωνής δεν ξεκίνησε: {0}"),
                              app::shownMessage(m_startFailure));
    case Trouble::recognition:
        return app::i18n::trf(QStringLiteral("Πρόβλημα με την αναγνώριση φωνής ({0})."),
                              app::i18n::tr(m_troubleMessage));
    }
    return {};
}

void VoiceController::listen()
{
    m_listenHeard = false;
    m_listenFailed = false;
    m_listenEnded = false;
    services::ListenOptions options;
    options.localeId = m_localeId;
    m_speech->listen(options, guarded(&VoiceController::heard));
}

void VoiceController::heard(const services::SpeechResult &result)
{
    m_trouble = Trouble::none;
    m_listenHeard = true;
    if (!result.isFinal) {
        m_partial = result.words;
        changed();
        return;
    }
    m_partial.clear();
    const engine::VoiceUpdate update = engine::parseSpoken(result.words);
    if (!update.customer.isEmpty())
        m_customer = update.customer;
    setLines(engine::applyVoice(lineTexts(), update));
    // The spoken end only stops listening, after the phrase's own lines have been applied. The
    // hand-over still needs finish().
    if (update.done && m_wanted) {
        m_wanted = false;
        m_speech->stop();
    }
    changed();
    if (m_finishing)
        handOver();
}

void VoiceController::statusChanged(const QString &status)
{
    if (isStopStatus(status)) {
        // Only "done" comes after the phrase in progress has been delivered.
        if (m_finishing && status == u"done") {
            handOver();
            return;
        }
        if (!m_listenEnded) {
            m_listenEnded = true;
            if (m_wanted)
                m_schedule(restartDelay, guarded(&VoiceController::restartIfWanted));
        }
    }
    changed();
}

void VoiceController::failed(const QString &message)
{
    // Silence does not set m_listenFailed, so restartIfWanted() resets the count and a quiet clerk
    // does not use up the allowed failures.
    if (isSilence(message))
        return;
    m_trouble = Trouble::recognition;
    m_troubleMessage = message;
    m_listenFailed = true;
    changed();
}

void VoiceController::restartIfWanted()
{
    if (!m_wanted || m_finishing || m_speech->isListening())
        return;
    // A recogniser that fails before hearing anything would otherwise be
    // restarted without end, its error flickering.
    if (m_listenFailed && !m_listenHeard) {
        // The first and second failing listens raise the count to 1 and 2 and are followed by
        // another; the third reaches the limit. toggle() starts again from 0.
        if (++m_failedListens >= failedListensLimit) {
            m_wanted = false;
            changed();
            return;
        }
    } else {
        m_failedListens = 0;
    }
    listen();
}

void VoiceController::handOver()
{
    if (m_finished)
        return;
    m_finished = true;
    if (onFinished)
        onFinished(VoiceDictation{m_customer.trimmed(), lineTexts()});
}

void VoiceController::setLines(const QStringList &texts)
{
    // Dictation changes only the end of the list: the lines before the first
    // difference are the same lines and keep their ids.
    QList<Line> next;
    // With lines A(1), B(2), C(3) and new texts A, X, C, line A keeps id 1 while X gets 4 and C
    // gets 5: past the first difference even an equal text becomes a new line.
    next.reserve(texts.size());
    while (next.size() < m_lines.size() && next.size() < texts.size()
           && m_lines[next.size()].text == texts[next.size()])
        next << m_lines[next.size()];
    for (qsizetype at = next.size(); at < texts.size(); ++at)
        next << Line{m_nextId++, texts[at]};
    m_lines = std::move(next);
}

void VoiceController::changed()
{
    if (onChange)
        onChange();
}

}  // namespace ui
