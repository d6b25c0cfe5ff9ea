/*
 * Keeps the AI page's choices apart from the saved settings until they are proven: m_provider and
 * m_keyText are the page's own, and a successful check stores them. m_ready tells whether the
 * provider has a stored key or, for the local one, a stored model, and setFeature needs it to
 * switch anything on. Checks and saves run through one operation, while load runs outside it and
 * uses m_generation to drop outdated results.
 */
#include "ui/settings/ai_page_state.h"

#include "ai/cloud_ai.h"
#include "ai/local_ai.h"
#include "ai/providers.h"
#include "app/app_state.h"
#include "app/storage/translation.h"
#include "platform/lifetime_guard.h"
#include "ui/settings/settings_draft.h"

namespace ui {

AiPageState::AiPageState(app::AppState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_provider(state.settings().aiProvider)
{}

QStringList AiPageState::providers() const
{
    // The test reads the saved provider, not the page's own: on a phone with a cloud provider
    // saved, the local one is left out.
    QStringList ids;
    for (const ai::AiProvider &provider : ai::aiProviders())
        // A local provider set on the desktop stays visible wherever the settings travel.
        if (provider.id != ai::localProvider || m_state.isDesktop()
            || m_state.settings().aiProvider == ai::localProvider)
            ids.append(provider.id);
    return ids;
}

bool AiPageState::local() const
{
    return m_provider == ai::localProvider;
}

bool AiPageState::feature(Feature feature) const
{
    const app::Settings &settings = m_state.settings();
    return feature == Feature::photoReading ? settings.aiOcr : settings.aiAssistant;
}

void AiPageState::setStatus(const QString &greek, const QStringList &values)
{
    m_task.show(greek, values);
    emit changed();
}

QCoro::Task<> AiPageState::load()
{
    const platform::Guard guard(this);
    // Each load takes a new number. If load 1 still waits for a key when another choice starts
    // load 2, it finds 2 in m_generation on its return and leaves the newer state alone.
    const quint64 generation = ++m_generation;
    const QString provider = m_provider;
    const app::TextMap &models = m_state.settings().aiModels;
    // The local provider has no key, so a model saved by an earlier check stands for readiness;
    // Ollama itself is not asked here.
    bool present = local() && models.contains(ai::localProvider);
    if (!local()) {
        QCoro::Task<QString> reading = m_state.aiKey(provider);
        const QString key = co_await guard(std::move(reading));
        present = !key.isEmpty();
    }
    if (generation != m_generation)
        co_return;
    // Set before setStatus, whose changed signal makes the page read both values.
    m_ready = present;
    m_keyText.clear();
    // Read anew, because the settings may have changed during the wait.
    const app::TextMap &current = m_state.settings().aiModels;
    if (current.contains(provider))
        setStatus(QStringLiteral("Μοντέλο: {0}"), {current.value(provider)});
    else
        setStatus({});
}

QCoro::Task<> AiPageState::choose(QString provider)
{
    if (busy() || provider == m_provider)
        co_return;
    chooseAiProvider(m_provider, m_keyText, provider);
    m_ready = false;
    // Shows the new choice at once, as not ready, before the key is read. Nothing is written to
    // the settings here.
    emit changed();
    QCoro::Task<> loading = load();
    co_await std::move(loading);
}

QCoro::Task<> AiPageState::check()
{
    auto checking = m_operation.run(
        [this] {
            // Makes a load that is still waiting outdated, so it cannot overwrite the result of
            // this check.
            ++m_generation;
            return local() ? checkLocal() : checkCloud(m_provider, m_keyText.trimmed());
        },
        m_task.failure());
    co_await std::move(checking);
}

QCoro::Task<> AiPageState::checkCloud(QString provider, QString typed)
{
    const platform::Guard guard(this);
    // Stands before the key is read and before any request, so the local-only setting stops the
    // check early.
    if (m_state.settings().aiLocalOnly)
        throw platform::CloudAiError(ai::localOnlyRefusal);
    setStatus(QStringLiteral("Έλεγχος…"));
    QString key = typed;
    // An empty field means that the stored key is the one to test.
    if (key.isEmpty()) {
        QCoro::Task<QString> reading = m_state.aiKey(provider);
        key = co_await guard(std::move(reading));
    }
    QCoro::Task<QStringList> listing = m_state.cloudAi()->listModels(provider, key);
    const QStringList models = co_await guard(std::move(listing));
    if (models.isEmpty())
        throw platform::CloudAiError(QStringLiteral("Το κλειδί δεν έχει πρόσβαση σε κατάλληλο μοντέλο."));
    // A typed key is stored only after it has listed at least one model, so a failed check leaves
    // the stored key as it was.
    if (!typed.isEmpty()) {
        QCoro::Task<> storing = m_state.setAiKey(provider, typed);
        co_await guard(std::move(storing));
    }
    // Copied after the waits above, so that changes saved meanwhile are kept.
    app::Settings settings = m_state.settings();
    settings.aiModels.insert(provider, models.first());
    settings.aiProvider = provider;
    QCoro::Task<> saving = m_state.saveSettings(std::move(settings));
    co_await guard(std::move(saving));
    m_ready = true;
    m_keyText.clear();
    m_task.show(QStringLiteral("✔ Σωστό κλειδί. Μοντέλο: {0}."), {models.first()});
}

QCoro::Task<> AiPageState::checkLocal()
{
    const platform::Guard guard(this);
    setStatus(QStringLiteral("Έλεγχος Ollama…"));
    QCoro::Task<QStringList> asking = m_state.localAi()->missing();
    const QStringList missing = co_await guard(std::move(asking));
    if (!missing.isEmpty()) {
        QStringList pulls;
        // Two missing models a and b give "ollama pull a" and "ollama pull b", joined below into
        // one line of instructions.
        for (const QString &model : missing)
            pulls.append(QStringLiteral("ollama pull ") + model);
        throw platform::CloudAiError(
            QStringLiteral("Λείπουν μοντέλα: {0}\nΑνοίξτε τη γραμμή εντολών και γράψτε: {1}"),
            {missing.join(QStringLiteral(", ")), pulls.join(app::i18n::tr(QStringLiteral(" και ")))});
    }
    app::Settings settings = m_state.settings();
    settings.aiModels.insert(ai::localProvider, ai::assistantModel);
    settings.aiProvider = ai::localProvider;
    QCoro::Task<> saving = m_state.saveSettings(std::move(settings));
    co_await guard(std::move(saving));
    QCoro::Task<QString> choosing = m_state.localVisionModel();
    const QString vision = co_await guard(std::move(choosing));
    m_ready = true;
    m_task.show(QStringLiteral("✔ Το τοπικό AI είναι έτοιμο ({0} για φωτογραφίες, {1} για τον βοηθό)."),
                {vision, ai::assistantModel});
}

QCoro::Task<> AiPageState::setFeature(Feature feature, bool on)
{
    if (busy())
        co_return;
    // Switching off needs no check, so a feature can be turned off even without a key.
    if (on && !m_ready) {
        setStatus(aiCheckFirst(local()));
        co_return;
    }
    app::Settings settings = m_state.settings();
    (feature == Feature::photoReading ? settings.aiOcr : settings.aiAssistant) = on;
    // A ready provider is saved along with the switch; one that is not ready leaves the saved
    // provider unchanged.
    if (m_ready)
        settings.aiProvider = m_provider;
    app::AppState *state = &m_state;
    auto saving = m_operation.run([state, settings] { return state->saveSettings(settings); }, m_task.failure());
    co_await std::move(saving);
}

}  // namespace ui
