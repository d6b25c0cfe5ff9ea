#include "app/app_state.h"

#include "app/company_settings.h"
#include "app/desktop_programs.h"
#include "app/device_code.h"
#include "app/export_files.h"
#include "app/translation.h"
#include "engine/learned_store_json.h"
#include "platform/device_kind.h"
#include "platform/error_message.h"
#include "platform/keychain_secret_store.h"
#include "platform/json.h"

#include <QTimer>

namespace app {

AppState::AppState(std::unique_ptr<platform::SecretStore> secretStore, QObject *parent)
    : QObject(parent)
    , storage(secretStore ? std::move(secretStore) : std::make_unique<platform::KeychainSecretStore>())
    // Known before start-up, so that the first frame already has the desktop's theme.
    , isDesktop(platform::isDesktop())
{}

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
    return settings.outDir.isEmpty() ? defaultExportDir() : settings.outDir;
}

QCoro::Task<ReportOutcome> AppState::reportProblem(QString description)
{
    const QDateTime now = QDateTime::currentDateTime();
    // The state has no mail source of its own yet: no account is connected.
    const ReportFacts facts{now,
                            installationCode,
                            QStringLiteral("Χωρίς λογαριασμό email"),
                            catalog ? catalog->items().size() : 0,
                            error,
                            warning,
                            description};
    QCoro::Task<ReportOutcome> making =
        makeReport(reportText(facts), reportSettingsText(settings), description, installationCode, now);
    co_return co_await std::move(making);
}

void AppState::openQuickAssist() const
{
    app::openQuickAssist();
}

QString AppState::_msg(const std::exception &error)
{
    return platform::userMessage(error);
}

QCoro::Task<> AppState::init()
{
    try {
        co_await storage.init();
        co_await _loadLocal();
        i18n::use(settings.language);
        isDesktop = platform::isDesktop();
        co_await establishInstallationCode();
    } catch (const std::exception &failure) {
        error = _msg(failure);
    }
    // The inbox refresh ends the loading condition once there is one; until
    // then start-up ends it here, also after a failure, so no screen waits forever.
    loading = false;
    notify();
}

QCoro::Task<> AppState::_loadLocal()
{
    companySettings = companySettingsFrom(co_await storage.secret(QStringLiteral("company_settings")));
    companySettingsJson = companySettingsText(companySettings);
    settings = Settings::fromJson(withCompanySettings(storage.readJson(QStringLiteral("settings")), companySettings));
    store = engine::Store(engine::learnedFromJson(storage.readJson(QStringLiteral("learned"))),
                          engine::sendersFromJson(storage.readJson(QStringLiteral("senders"))), settings.sharedDomains);
    sentIds = idsOf(QStringLiteral("sent"));
    readIds = idsOf(QStringLiteral("read"));
    logo = co_await storage.readLogo();
}

// The documents hold the ids newest first; the sets keep them oldest first.
OrderedIds AppState::idsOf(const QString &document) const
{
    OrderedIds ids;
    const platform::Json stored = storage.readJson(document);
    const auto list = stored.find("ids");
    if (list == stored.end() || !list->is_array())
        return ids;
    for (auto it = list->rbegin(); it != list->rend(); ++it)
        ids.add(platform::textForm(*it));
    return ids;
}

QCoro::Task<> AppState::establishInstallationCode()
{
    std::optional<QString> code = co_await storage.secret(QStringLiteral("device_code"));
    if (!code || code->isEmpty()) {
        const platform::Json device = storage.readJson(QStringLiteral("device"));
        const auto stored = device.find("code");
        code = stored != device.end() && stored->is_string() ? platform::textForm(*stored) : QString();
    }
    if (code->isEmpty()) {
        code = newDeviceCode();
        co_await storage.setSecret(QStringLiteral("device_code"), *code);
        platform::Json device = {{"code", platform::toUtf8(*code)}};
        co_await storage.writeJson(QStringLiteral("device"), std::move(device));
    }
    installationCode = *code;
}

QCoro::Task<> AppState::saveSettings(bool reconnect)
{
    i18n::use(settings.language);
    store.setShared(demoMode() ? QStringList{demoCompanyDomain()} + settings.sharedDomains : settings.sharedDomains);
    co_await _writeSettings();
    notify();
    // The mail sources are rebuilt here once the inbox can connect.
    (void)reconnect;
}

QCoro::Task<> AppState::_writeSettings()
{
    StoredSettings split = storedSettings(settings, companySettings);
    companySettings = std::move(split.companySettings);
    co_await storage.writeJson(QStringLiteral("settings"), std::move(split.document));
    const QString text = companySettingsText(companySettings);
    if (text == companySettingsJson)
        co_return;
    const std::optional<QString> secret = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    // Remembered only once stored, so that a failed write is tried again at the next save.
    const bool written = co_await storage.setSecret(QStringLiteral("company_settings"), secret);
    if (written)
        companySettingsJson = text;
}

QCoro::Task<> AppState::setLanguage(QString language)
{
    settings.language = i18n::normalise(language);
    co_await saveSettings();
}

}  // namespace app
