#pragma once

#include "app/erp_file.h"
#include "app/export_files.h"
#include "app/order.h"
#include "app/ordered_ids.h"
#include "app/problem_report.h"
#include "app/settings.h"
#include "app/stats_file.h"
#include "app/storage.h"
#include "mail/mail_types.h"
#include "engine/catalog.h"
#include "engine/customers.h"
#include "engine/learned_store.h"
#include "platform/clock.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QCoroTask>
#include <exception>
#include <memory>
#include <optional>

namespace app {

class CatalogLoads;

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
    ~AppState() override;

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
    const std::shared_ptr<const engine::Catalog> &catalog() const { return m_catalog; }
    const std::shared_ptr<const engine::Customers> &customers() const { return m_customers; }
    const OrderedIds &sentIds() const { return m_sentIds; }
    const OrderedIds &readIds() const { return m_readIds; }
    const std::optional<QByteArray> &logo() const { return m_logo; }
    bool loading() const { return m_loading; }
    const std::exception_ptr &error() const { return m_error; }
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

    // The records of the orders passed on, oldest first; the demo records in demo
    // mode. Never fails.
    QCoro::Task<QList<OrderStat>> loadStats();
    // Records an order that has left by the way via, at the time given; never
    // fails. Completes once the record is on disk.
    QCoro::Task<> _recordStat(Order order, QString via, QDateTime time = platform::systemClock().now());
    // The demo records, counted back from the clock's today; none without a catalog.
    QList<OrderStat> _demoStats(const platform::Clock &clock = platform::systemClock()) const;
    // Every recorded order line as "Brevanto-history.csv": saved into the export
    // folder on the desktop (the path is the result), else handed to the share
    // sheet ("share"). A failed save or share raises its error.
    QCoro::Task<QString> exportHistory(HandOnServices services);

    // ERP export files. An import reads the workbook in a background worker and
    // stores it only when it fits its kind (else FormatError, nothing changed),
    // then reloads the catalog; the result is the count text for the settings.
    QCoro::Task<QString> importFile(ErpFile kind, QString fileName, QByteArray bytes);
    // The same from a path, which is remembered with the file's time.
    QCoro::Task<QString> importFileAt(ErpFile kind, QString path);
    QCoro::Task<> removeFile(ErpFile kind);

    // Builds catalog and customer list in a background worker and puts both in
    // place together. The load started last wins; this returns once no load is
    // running. Never fails: a failure becomes the state's error and the catalog
    // in use stays.
    QCoro::Task<> loadCatalog();
    // Returns once no catalog load is running (at once when none is).
    QCoro::Task<> waitForCatalog();

    // Prepares the logo in a background worker and stores it; none removes it.
    QCoro::Task<> setLogo(std::optional<QByteArray> bytes);

    // Local scans: the files of the folder "scans" as inbox entries ("scan:" ids).
    const QList<mail::MailHeader> &scans() const { return m_scans; }
    // Lists the folder again into scans().
    QCoro::Task<> loadScans();
    // The scan read by its kind; fails with a Greek message.
    QCoro::Task<mail::MailRead> _readScan(QString id);

signals:
    void changed();

private:
    QCoro::Task<> _loadLocal();
    QCoro::Task<> _writeSettings();
    // What the settings imply elsewhere: the store's shared domains and the
    // display language.
    void applySettings();
    QCoro::Task<> establishInstallationCode();
    // Start-up: re-imports all remembered files when one of them changed on disk.
    // Never fails; a kind that does not re-import keeps its stored file.
    QCoro::Task<> _reloadChangedFiles();
    QCoro::Task<> _loadDemoCatalog();
    // Reads and checks the workbook, stores it and records it in the settings;
    // the count text is the result.
    QCoro::Task<QString> storeImport(ErpFile kind, QString fileName, QByteArray bytes);
    // One catalog load from the stored files, or from the demo workbooks.
    QCoro::Task<> buildAndSwapCatalog(bool demo);
    OrderedIds idsOf(const QString &document) const;

    Storage m_storage;
    Settings m_settings;
    engine::Store m_store;
    std::shared_ptr<const engine::Catalog> m_catalog;
    std::shared_ptr<const engine::Customers> m_customers;
    OrderedIds m_sentIds;
    OrderedIds m_readIds;
    std::optional<QByteArray> m_logo;
    bool m_loading = true;
    // What ended the start-up; shownMessage() gives its text.
    std::exception_ptr m_error;
    QString m_installationCode;
    bool m_isDesktop = false;
    nlohmann::ordered_json m_companySettings = nlohmann::ordered_json::object();
    QString m_companySettingsJson;
    bool m_notifyPending = false;
    StatsFile m_stats;
    std::unique_ptr<CatalogLoads> m_catalogLoads;
    // The items workbook the last import read, with what it read, handed to the
    // load that follows so that the workbook is not read twice.
    QByteArray m_importedItemsBytes;
    std::shared_ptr<const engine::Catalog> m_importedItems;
    QList<mail::MailHeader> m_scans;
    // Messages read during this connection, by entry id.
    QHash<QString, mail::MailRead> m_readCache;
};

}  // namespace app
