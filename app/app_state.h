#pragma once

#include "app/account_session.h"
#include "app/app_update.h"
#include "app/order.h"
#include "app/ordered_ids.h"
#include "app/problem_report.h"
#include "app/settings.h"
#include "app/storage.h"
#include "engine/catalog.h"
#include "engine/customers.h"
#include "engine/learned_store.h"
#include "mail/mail_types.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QCoroTask>
#include <memory>
#include <optional>

namespace app {

// The one owner of everything that outlives a screen. Screens hold it, read its
// fields, call its operations and refresh on changed(). Everything runs on the
// UI thread; background workers get snapshots (the immutable catalog, a copy of
// the store) and return values.
class AppState : public QObject {
    Q_OBJECT

public:
    // The system's secret store unless one is given (tests give their own).
    explicit AppState(std::unique_ptr<platform::SecretStore> secretStore = {}, QObject *parent = nullptr);

    // The start-up sequence. A failure ends it at its step; the fields keep what
    // was loaded so far, the failure becomes the state's error, and loading ends.
    QCoro::Task<> init();
    QCoro::Task<> _loadLocal();

    // Listeners hear of a change once per turn of the event loop, however many
    // changes were made in it.
    void notify();
    // For screens that changed an order's rows in place.
    void touch() { notify(); }

    bool demoMode() const { return settings.demo; }
    // The mail domain of the demo company, whose salesperson sends one of the
    // demo mails: shared while the demo runs, so it never names a customer.
    static QString demoCompanyDomain() { return QStringLiteral("poteia-demo.gr"); }
    // The export folder of the settings, else defaultExportDir().
    QString outDir() const;

    // The problem report with the state's facts and settings (makeReport).
    QCoro::Task<ReportOutcome> reportProblem(QString description);
    void openQuickAssist() const;

    // Stores and applies the settings; reconnect rebuilds the mail sources.
    QCoro::Task<> saveSettings(bool reconnect = false);
    QCoro::Task<> _writeSettings();
    QCoro::Task<> setLanguage(QString language);

    // The error's text without a leading type prefix.
    static QString _msg(const std::exception &error);

    Storage storage;
    Settings settings;
    std::shared_ptr<const engine::Catalog> catalog;
    std::shared_ptr<const engine::Customers> customers;
    engine::Store store;
    QList<mail::MailHeader> mails;
    QList<mail::MailHeader> scans;
    OrderedIds sentIds;
    OrderedIds readIds;
    std::optional<QString> warning;
    std::optional<Order> currentOrder;
    std::optional<QString> sendError;
    std::optional<QByteArray> logo;
    bool loading = true;
    std::optional<QString> error;
    QString installationCode;
    std::optional<AppUpdate> update;
    QHash<QString, mail::MailRead> readCache;
    bool isDesktop = false;
    std::optional<QStringList> localModels;
    bool localWarmed = false;
    std::optional<QDateTime> lastRefresh;
    int newCount = 0;
    std::optional<QString> lastExport;
    nlohmann::ordered_json companySettings = nlohmann::ordered_json::object();
    QString companySettingsJson;
    std::optional<AccountSession> session;

signals:
    void changed();

private:
    QCoro::Task<> establishInstallationCode();
    OrderedIds idsOf(const QString &document) const;

    bool m_notifyPending = false;
};

}  // namespace app
