#pragma once

#include "app/ordered_ids.h"
#include "app/problem_report.h"
#include "app/settings.h"
#include "app/storage.h"
#include "engine/learned_store.h"

#include <QByteArray>
#include <QObject>
#include <QCoroTask>
#include <memory>
#include <optional>

namespace app {

// The one owner of everything that outlives a screen. Screens hold it, read its
// fields through the accessors, change them only through its operations and
// refresh on changed(). Everything runs on the UI thread; background workers get
// snapshots (the immutable catalog, a copy of the store) and return values.
//
// Screens must go before the state they hold. An operation still under way when
// the state is destroyed stops at its next step without touching it.
class AppState : public QObject {
    Q_OBJECT

public:
    // The system's secret store unless one is given (tests give their own).
    explicit AppState(std::unique_ptr<platform::SecretStore> secretStore = {}, QObject *parent = nullptr);

    // The start-up sequence. A failure ends it at its step; the fields keep what
    // was loaded so far, the failure becomes the state's error, and loading ends.
    QCoro::Task<> init();

    // Listeners hear of a change once per turn of the event loop, however many
    // changes were made in it.
    void notify();
    // For screens that changed an order's rows in place.
    void touch() { notify(); }

    const Storage &storage() const { return m_storage; }
    const Settings &settings() const { return m_settings; }
    const engine::Store &store() const { return m_store; }
    const OrderedIds &sentIds() const { return m_sentIds; }
    const OrderedIds &readIds() const { return m_readIds; }
    const std::optional<QByteArray> &logo() const { return m_logo; }
    bool loading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const QString &installationCode() const { return m_installationCode; }
    bool isDesktop() const { return m_isDesktop; }
    // The company settings' text as last stored in the secret store.
    const QString &companySettingsJson() const { return m_companySettingsJson; }

    bool demoMode() const { return m_settings.demo; }
    // The mail domain of the demo company, whose salesperson sends one of the
    // demo mails: shared while the demo runs, so it never names a customer.
    static QString demoCompanyDomain() { return QStringLiteral("poteia-demo.gr"); }
    // The export folder of the settings, else defaultExportDir().
    QString outDir() const;

    // The problem report with the state's facts and settings (makeReport).
    QCoro::Task<ReportOutcome> reportProblem(QString description);
    void openQuickAssist() const;

    // Takes, applies and stores the settings; reconnect rebuilds the mail sources.
    QCoro::Task<> saveSettings(Settings settings, bool reconnect = false);
    QCoro::Task<> setLanguage(QString language);

    // The error's text without a leading type prefix.
    static QString _msg(const std::exception &error);

signals:
    void changed();

private:
    QCoro::Task<> _loadLocal();
    QCoro::Task<> _writeSettings();
    // What the settings imply elsewhere: the store's shared domains and the
    // display language.
    void applySettings();
    QCoro::Task<> establishInstallationCode();
    OrderedIds idsOf(const QString &document) const;

    Storage m_storage;
    Settings m_settings;
    engine::Store m_store;
    OrderedIds m_sentIds;
    OrderedIds m_readIds;
    std::optional<QByteArray> m_logo;
    bool m_loading = true;
    std::optional<QString> m_error;
    QString m_installationCode;
    bool m_isDesktop = false;
    nlohmann::ordered_json m_companySettings = nlohmann::ordered_json::object();
    QString m_companySettingsJson;
    bool m_notifyPending = false;
};

}  // namespace app
