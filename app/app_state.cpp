#include "app/app_state.h"

#include "app/account/account_client.h"
#include "app/account/company_settings_p.h"
#include "app/account/device_code_p.h"
#include "app/catalog/catalog_loading_p.h"
#include "app/storage/learned_memory.h"
#include "app/storage/shared_job_p.h"
#include "app/storage/snapshot_writer_p.h"
#include "app/storage/translation.h"
#include "app/storage/write_gate_p.h"
#include "app/system/desktop_programs.h"
#include "app/system/error_text.h"
#include "app/system/export_files.h"
#include "app/system/problem_report.h"
#include "app/system/single_flight_p.h"
#include "mail/demo_source.h"
#include "platform/background_work.h"
#include "platform/clock.h"
#include "platform/device_kind.h"
#include "platform/json.h"
#include "platform/keychain_secret_store.h"
#include "platform/lifetime_guard.h"

#include <QTimer>

namespace app {

AppState::AppState(StateServices services, QObject *parent)
    : QObject(parent)
    , m_storage(services.secretStore ? std::move(services.secretStore)
                                     : std::make_unique<platform::KeychainSecretStore>())
    , m_services(std::move(services))
    // Known before start-up, so that the first frame already has the desktop's theme.
    , m_isDesktop(platform::isDesktop())
    , m_catalogLoads(std::make_unique<CatalogLoads>())
    , m_source(std::make_shared<mail::DemoSource>())
    , m_refreshes(std::make_unique<SingleFlight>([this] { return refreshOnce(); }))
    , m_renewal(std::make_unique<SharedJob<std::optional<AccountSession>>>())
    , m_companySync(std::make_unique<SharedJob<void>>())
    , m_writeGate(std::make_unique<WriteGate>())
{
    addBuiltInSourceMakers();
}

AppState::~AppState() = default;

void AppState::notify()
{
    if (m_notifyPending)
        return;
    m_notifyPending = true;
    QTimer::singleShot(0, this, [this] {
        m_notifyPending = false;
        emit changed();
    });
}

QString AppState::outDir() const
{
    return m_settings.outDir.isEmpty() ? defaultExportDir() : m_settings.outDir;
}

// The failures the screens show: the start-up's or the catalog's, and the inbox's.
QCoro::Task<ReportOutcome> AppState::reportProblem(QString description)
{
    const QDateTime now = clock().now();
    QStringList errors;
    if (m_error)
        errors.append(shownMessage(m_error));
    if (const std::optional<QString> inbox = inboxError())
        errors.append(*inbox);
    const ReportFacts facts{now,
                            m_installationCode,
                            m_source->label(),
                            m_catalog ? m_catalog->items().size() : 0,
                            errors.isEmpty() ? std::nullopt : std::optional<QString>(errors.join(u'\n')),
                            warning(),
                            description};
    QCoro::Task<ReportOutcome> making =
        makeReport(reportText(facts), reportSettingsText(m_settings), description, m_installationCode, now);
    co_return co_await std::move(making);
}

void AppState::openQuickAssist() const
{
    app::openQuickAssist();
}

// Every coroutine of the state awaits through its guard: the screens may have
// closed the program meanwhile.
QCoro::Task<> AppState::init()
{
    const platform::Guard guard(this);
    try {
        co_await guard(m_storage.init());
        co_await guard(removeOldDispatchFolders(m_storage.tempDir()));
        co_await guard(migrateOnFirstRun());
        co_await guard(loadStoredData());
        m_isDesktop = platform::isDesktop();
        co_await guard(establishInstallationCode());
        co_await guard(refreshAccount());
        co_await guard(importPendingConfig());
        co_await guard(reloadChangedFiles());
        co_await guard(loadCatalog());
    } catch (const std::exception &) {
        m_error = std::current_exception();
        // The first refresh would end the loading condition; this start never
        // reaches it, and no screen may wait for it forever.
        m_loading = false;
        notify();
        co_return;
    }
    auto connecting = connect();
    co_await guard(std::move(connecting));
}

QCoro::Task<> AppState::loadStoredData()
{
    const platform::Guard guard(this);
    const std::optional<QString> company = co_await guard(m_storage.secret(QStringLiteral("company_settings")));
    m_companySettings = companySettingsFrom(company);
    m_companySettingsJson = companySettingsText(m_companySettings);
    m_settings =
        Settings::fromJson(withCompanySettings(m_storage.readJson(QStringLiteral("settings")), m_companySettings));
    // The memory of years is built on a worker, straight from the documents' texts.
    QCoro::Task<engine::Store> reading = platform::inBackground(
        [learned = m_storage.jsonText(QStringLiteral("learned")),
         senders = m_storage.jsonText(QStringLiteral("senders"))] { return learnedMemoryOf(learned, senders); });
    engine::Store store = co_await guard(std::move(reading));
    m_store = std::move(store);
    m_store.useCustomerList(m_customers.get());
    applySettings();
    m_sentIds = idsOf(QStringLiteral("sent"));
    m_readIds = idsOf(QStringLiteral("read"));
    std::optional<QByteArray> logo = co_await guard(m_storage.readLogo());
    m_logo = std::move(logo);
}

void AppState::applySettings()
{
    m_store.setShared(demoMode() ? QStringList{demoCompanyDomain()} + m_settings.sharedDomains
                                 : m_settings.sharedDomains);
    i18n::use(m_settings.language);
}

// The documents hold the ids newest first; the sets keep them oldest first.
OrderedIds AppState::idsOf(const QString &document) const
{
    OrderedIds ids;
    const platform::Json stored = m_storage.readJson(document);
    const auto list = stored.find("ids");
    if (list == stored.end() || !list->is_array())
        return ids;
    for (auto it = list->rbegin(); it != list->rend(); ++it)
        ids.add(platform::textForm(*it));
    return ids;
}

QCoro::Task<> AppState::establishInstallationCode()
{
    const platform::Guard guard(this);
    std::optional<QString> code = co_await guard(m_storage.secret(QStringLiteral("device_code")));
    if (!code || code->isEmpty()) {
        const platform::Json device = m_storage.readJson(QStringLiteral("device"));
        const auto stored = device.find("code");
        code = stored != device.end() && stored->is_string() ? platform::textForm(*stored) : QString();
    }
    if (code->isEmpty()) {
        code = newDeviceCode();
        co_await guard(m_storage.setSecret(QStringLiteral("device_code"), *code));
        // Read-only documents keep it for this run only, and start-up goes on.
        if (!m_storage.readOnly()) {
            platform::Json device = {{"code", platform::toUtf8(*code)}};
            co_await guard(m_storage.writeJson(QStringLiteral("device"), std::move(device)));
        }
    }
    m_installationCode = *code;
}

// A write the storage refuses leaves the state as stored, so that no screen
// shows values that the next start would not find. Of saves that overlap,
// only the newest goes back, as the ones before it never showed for long.
QCoro::Task<> AppState::saveSettings(Settings settings, bool reconnect)
{
    const platform::Guard guard(this);
    if (m_settingsSavesInFlight++ == 0)
        m_storedSettings = {m_settings, m_companySettings};
    const quint64 save = ++m_settingsSaves;
    m_settings = std::move(settings);
    applySettings();
    applyOcrSetting();
    std::exception_ptr refused;
    try {
        co_await guard(writeSettings());
    } catch (const std::exception &) {
        refused = std::current_exception();
    }
    --m_settingsSavesInFlight;
    if (refused) {
        if (save == m_settingsSaves) {
            m_settings = m_storedSettings.settings;
            m_companySettings = m_storedSettings.companySettings;
            applySettings();
            applyOcrSetting();
            notify();
        }
        std::rethrow_exception(refused);
    }
    notify();
    if (!reconnect)
        co_return;
    auto connecting = connect();
    co_await guard(std::move(connecting));
}

QCoro::Task<> AppState::writeSettings()
{
    const platform::Guard guard(this);
    StoredSettings split = storedSettings(m_settings, m_companySettings);
    m_companySettings = std::move(split.companySettings);
    StoredSettingsValues writing{m_settings, m_companySettings};
    co_await guard(m_storage.writeJson(QStringLiteral("settings"), std::move(split.document)));
    m_storedSettings = std::move(writing);
    const QString text = companySettingsText(m_companySettings);
    if (text == m_companySettingsJson)
        co_return;
    const std::optional<QString> secret = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    // Remembered only once stored, so that a failed write is tried again at the next save.
    const bool written = co_await guard(m_storage.setSecret(QStringLiteral("company_settings"), secret));
    if (written)
        m_companySettingsJson = text;
}

QCoro::Task<> AppState::setLanguage(QString language)
{
    Settings changed = m_settings;
    changed.language = i18n::normalise(language);
    return saveSettings(std::move(changed));
}

}  // namespace app
