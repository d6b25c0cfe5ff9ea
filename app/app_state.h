#pragma once

#include "app/account/account_session.h"
#include "app/orders/kept_orders.h"
#include "app/orders/order.h"
#include "app/state_services.h"
#include "app/stats/stats_file.h"
#include "app/storage/erp_file.h"
#include "app/storage/ordered_ids.h"
#include "app/storage/settings.h"
#include "app/storage/storage.h"
#include "app/system/app_update.h"
#include "engine/customers.h"
#include "engine/learned_store.h"
#include "mail/mail_source.h"
#include "mail/mail_types.h"
#include "platform/clock.h"
#include "platform/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QCoroTask>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace ai {
class AiLog;
class CloudAi;
class LocalAi;
}  // namespace ai

namespace engine {
class Catalog;
}  // namespace engine

namespace app {

class CatalogLoads;
class SingleFlight;
class SnapshotWriter;
class WriteGate;
template <typename T>
class SharedJob;
struct DesktopImport;
struct DispatchServices;
struct Duplicate;
struct ReportOutcome;
struct SharedItem;

// What the clerk asked for: the export, the send action, or the share action.
enum class SendWay { exportFile, send, share };

struct SendOutcome {
    QString way;  // "export", "sent", "email" or "share"
    std::optional<QString> warning;
};
class KolvAccountClient;
struct CompanyConfig;
struct ImportCount;
class TradeloomClient;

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
    // Over the program's own services unless others are given (the session's
    // company assets, a test's peers).
    explicit AppState(StateServices services = {}, QObject *parent = nullptr);
    ~AppState() override;

    // What the state reaches outside itself; a test changes a member between
    // operations to point the state at peers made after it.
    StateServices &services() { return m_services; }
    const StateServices &services() const { return m_services; }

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
    // Starts Windows Quick Assist without waiting; elsewhere AppError says there is none.
    void openQuickAssist() const;

    // Takes, applies and stores the settings; reconnect rebuilds the mail sources.
    QCoro::Task<> saveSettings(Settings settings, bool reconnect = false);
    QCoro::Task<> setLanguage(QString language);

    // The records of the orders passed on, oldest first; the demo records in demo
    // mode. Never fails.
    QCoro::Task<QList<OrderStat>> loadStats();
    // Records an order that has left by the way via, at the time given; never
    // fails. Completes once the record is on disk.
    QCoro::Task<> recordStat(Order order, QString via, QDateTime time);
    // The demo records, counted back from the clock's today; none without a catalog.
    QList<OrderStat> demoRecords(const platform::Clock &clock) const;
    // Every recorded order line as "Brevanto-history.csv": saved into the export
    // folder on the desktop (the path is the result), else handed to the share
    // sheet ("share"). A failed save or share raises its error.
    QCoro::Task<QString> exportHistory(DispatchServices services);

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

    // Reads the entry, finds its customer, order number and delivery date and
    // analyses its lines in a background worker (a repeat takes its rows from
    // its file); an entry whose order is kept gives that order as the clerk
    // left it. The newest open becomes the open order. Fails without a catalog.
    QCoro::Task<std::shared_ptr<Order>> open(mail::MailHeader header);
    // The order the screens show, shared with them; none while none is open.
    const std::shared_ptr<Order> &currentOrder() const { return m_currentOrder; }
    void setCurrentOrder(std::shared_ptr<Order> order) { m_currentOrder = std::move(order); }
    // The orders the screens have shown while the program runs, with the
    // clerk's edits; open() gives an entry's kept order instead of reading it anew.
    KeptOrders &keptOrders() { return m_keptOrders; }
    const KeptOrders &keptOrders() const { return m_keptOrders; }
    // Analyses the order again (after its customer changed). The analysis started
    // last wins; its rows replace the order's only while the order is still the
    // open one. Nothing for a repeat.
    QCoro::Task<> reanalyze(std::shared_ptr<Order> order);
    // An order passed on in the last 48 hours for the same customer that shares
    // enough of the rows' items, with the number shared.
    QCoro::Task<std::optional<Duplicate>> duplicateFor(std::shared_ptr<const Order> order);

    // Passes the order on as a workbook: saved into the export folder, mailed
    // from the account when automatic sending is on, else handed to the mail
    // program or the share sheet. A failed save or share raises and changes
    // nothing; once the order has left, a failure of the bookkeeping after it is
    // the outcome's warning.
    QCoro::Task<SendOutcome> send(std::shared_ptr<const Order> order, SendWay way, DispatchServices services);
    // Why the last automatic mail did not go, until the next send.
    std::optional<QString> lastSendError() const;
    const QString &lastExportPath() const { return m_lastExportPath; }

    // Passes the order into Pylon: through the maker's relay in relay mode,
    // else straight to Pylon with the customer's tax number. Records it as
    // "pylon" once it has gone and marks nothing sent; the text to show.
    QCoro::Task<QString> sendPylon(std::shared_ptr<const Order> order, QString taxNumber);
    // Signs in to Pylon with settings that may not be saved yet; the typed
    // password, else the stored one. PylonError when Pylon refuses.
    QCoro::Task<> testPylon(TextMap pylonSettings, QString typedPassword);
    // An empty password deletes the stored one.
    // PylonError when the secret store refuses.
    QCoro::Task<> setPylonPassword(QString password);
    QCoro::Task<bool> hasPylonPassword();
    bool pylonReady() const;
    bool pylonBridge() const;
    // One call of the relay's set-up: activation (no IP), an allowed IP, or a
    // new database password (reset); the relay's reply.
    QCoro::Task<platform::Json> setupPylonBridge(std::optional<QString> ip, bool reset);
    // Downloads the items and the customers from the Pylon scripts and imports
    // them as the ERP files; the summary of both steps. A failed customers
    // step keeps the new items.
    QCoro::Task<QString> importFromPylon();

    // Corrections on an open order and the knowledge they leave behind.
    // The row's pieces, boxes and pieces per box from the catalog.
    void fillTotals(engine::Row &row) const;
    // Gives a row made on a screen its identity among the open rows, and its totals.
    void adoptRow(engine::Row &row);
    // Remembers the order's customer for its sender; true when it was
    // remembered for a usable (not shared, not empty) address.
    QCoro::Task<bool> confirmCustomer(Order order);
    // Learns the row's source line as its item in the customer's scope.
    QCoro::Task<> learn(Order order, engine::Row row);
    // The norm keys of the lines marked as not an item, oldest first, read afresh.
    QStringList notItems() const;
    bool isNotItem(const QString &text) const;
    QCoro::Task<> setNotItem(QString text, bool on);
    // The line looks like an item that matched no row and is not marked otherwise.
    bool looksMissing(const QString &text) const;
    bool isInactive(const engine::Row &row) const;
    // The customer's 9-digit tax number, or empty.
    QString afmOf(const Order &order) const;
    std::optional<double> perBoxOf(const QString &code) const;
    // Stores the clerk's pieces per box of an item and applies it to the catalog.
    QCoro::Task<> setPerBox(QString code, int pieces);

    // The clock of every rule that depends on the time.
    const platform::Clock &clock() const { return *m_services.clock; }

    // Local scans: the files of the folder "scans" as inbox entries ("scan:"
    // and the file name). Every operation that takes an id refuses one that
    // names no scan file of that folder (AppError).
    static bool isScan(const QString &id);
    static bool isRepeat(const QString &id);
    const QList<mail::MailHeader> &scans() const { return m_scans; }
    // Lists the folder again into scans(): the files newer than the setting
    // days. A listing never replaces the result of one started after it.
    QCoro::Task<> loadScans();
    // The scan file read by its kind, each time anew (screens read through
    // readMail, which keeps a reading for the connection); fails with a Greek
    // message. A photo or PDF is read by AI once (the services' transcriber),
    // and from its text cache afterwards.
    QCoro::Task<mail::MailRead> readScanFile(QString id);
    // The object of a ".repeat" scan; empty when the file is gone, FormatError
    // when it is no JSON object.
    QCoro::Task<platform::Json> readRepeatFile(QString id);

    // Each stores a new scan, never over another (a taken name gets " (2)" and
    // so on before its ending), lists the scans again, notifies and returns the
    // new id. A photo is stored as it is given.
    QCoro::Task<QString> addScan(QByteArray bytes, bool pdf = false);
    QCoro::Task<QString> addText(QString text);
    QCoro::Task<QString> addVoice(QString title, QStringList lines);
    // What a share handed over: texts and links as messages, PDFs as they are,
    // images as shrunk photos; other kinds are skipped unread. The id of the
    // first entry stored, none when nothing was. A failure ends it with the
    // entries stored before it kept.
    QCoro::Task<std::optional<QString>> addShared(QList<SharedItem> items);
    // One page from the scanner as a shrunk photo; none when the user cancelled.
    QCoro::Task<std::optional<QString>> scanFromScanner();
    // The customer's newest recorded order with items, stored to be passed on
    // again; none when there is no such order.
    QCoro::Task<std::optional<QString>> addRepeat(engine::Customer customer);
    // Deletes the scan with its text cache and its read message, then lists
    // the scans again and notifies.
    QCoro::Task<> deleteScan(QString id);

    // The inbox. The current mail source: the demo inbox until start-up connects.
    const mail::MailSource &source() const { return *m_source; }
    // The source's entries of the last days, as the last successful refresh of
    // this connection found them.
    const QList<mail::MailHeader> &mails() const { return m_mails; }
    // Scans and mails together, newest first.
    QList<mail::MailHeader> allMails() const;
    // Why the last refresh could not list the mails, in the display language;
    // none when it could. (error() is the failure of the start-up.)
    std::optional<QString> inboxError() const;
    // What the last refresh could not read although it listed the rest.
    std::optional<QString> warning() const;
    // When a refresh last listed the mails.
    const std::optional<QDateTime> &lastRefresh() const { return m_lastRefresh; }
    // The entries the last successful refresh found that the list before it
    // lacked; 0 when that list was empty.
    int newCount() const { return m_newCount; }

    // Builds the source the settings describe, puts it in the place of the
    // current one, closes that and refreshes. Never fails: a source that cannot
    // work says so when listed.
    QCoro::Task<> connect();
    // Lists the scans and the mails again. Never fails: a failure becomes
    // inboxError() or warning(), and loading ends in every case. A refresh asked
    // for while one runs waits for one that starts after it.
    QCoro::Task<> refresh();
    // Remembers an opened entry and, with the setting markRead, marks it at its
    // server once; a failure of that marking is dropped.
    QCoro::Task<> markOpened(QString id);
    // The message of an entry, read once per connection; the source's failure
    // passes on.
    QCoro::Task<mail::MailRead> readMail(QString id);
    bool isOrder(const mail::MailHeader &header) const;
    // Stored as given: an empty password reads like none. A write the secret
    // store refuses fails with its Greek message.
    QCoro::Task<> setImapPassword(QString value);
    QCoro::Task<> setImap2Password(QString value);
    // The folders of an IMAP account from the settings screen, as (id, label)
    // pairs; the current source and the settings stay as they are.
    QCoro::Task<QList<std::pair<QString, QString>>> testImap(QString host, int port, QString user, QString password);
    // Signs in to Microsoft 365 in the browser, keeps the account in the
    // settings (without reconnecting) and gives its mail folders as (id, label);
    // msSignInStep tells how far it is.
    QCoro::Task<QList<std::pair<QString, QString>>> signInMicrosoft();

signals:
    void changed();

private:
    QCoro::Task<> loadStoredData();
    QCoro::Task<> writeSettings();
    // What the settings imply elsewhere: the store's shared domains and the
    // display language.
    void applySettings();
    QCoro::Task<> establishInstallationCode();
    // Start-up: re-imports all remembered files when one of them changed on disk.
    // Never fails; a kind that does not re-import keeps its stored file.
    QCoro::Task<> reloadChangedFiles();
    QCoro::Task<> loadDemoCatalog();
    // Reads and checks the workbook, stores it and records it in the settings;
    // the count text is the result.
    QCoro::Task<QString> storeImport(ErpFile kind, QString fileName, QByteArray bytes);
    // One catalog load from the stored files, or from the demo workbooks.
    QCoro::Task<> buildAndSwapCatalog(bool demo);
    OrderedIds idsOf(const QString &document) const;
    // The file name stem of a new scan: the current local time.
    QString scanStem() const;
    // Stores the bytes as a new scan under the name or a free one; the id.
    QCoro::Task<QString> storeScan(QString name, QByteArray bytes);
    // The document of an id set: the newest 3,000, newest first.
    static platform::Json idsDocument(const OrderedIds &ids);
    void addBuiltInSourceMakers();
    // One run of refresh().
    QCoro::Task<> refreshOnce();
    QCoro::Task<std::unique_ptr<mail::MailSource>> buildSource();
    QCoro::Task<std::unique_ptr<mail::MailSource>> makeImapSource();
    // An IMAP account through the services' opener, else the program's own client.
    std::unique_ptr<mail::ImapSource> openImap(QString host, int port, QString user, QString password,
                                               QString folder) const;
    QCoro::Task<std::unique_ptr<mail::MailSource>> makeMicrosoftSource();
    // The analysis of reanalyze(), applied while it is the order's newest.
    QCoro::Task<> analyse(std::shared_ptr<Order> order, bool onlyWhileOpen);
    // Gives the rows their identities and their totals.
    void adoptRows(QList<engine::Row> &rows);
    // The customer of a repeat or hand-off file.
    std::optional<engine::Customer> repeatCustomer(const platform::Json &repeat) const;
    // Keeps the refresh token that the Microsoft service renewed.
    QCoro::Task<> saveMsToken(QString token);
    std::function<void(QString)> msTokenKeeper();
    // Starts a new generation of the source: answers of work begun before it are dropped.
    void nextGeneration() { ++m_sourceGeneration; }

    Storage m_storage;
    StateServices m_services;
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
    // The settings as the document last stored them, where a refused save
    // goes back to: not the values of a save before it that is still on its way.
    struct StoredSettingsValues {
        Settings settings;
        nlohmann::ordered_json companySettings;
    } m_storedSettings;
    quint64 m_settingsSaves = 0;  // started, so that only the newest one goes back
    int m_settingsSavesInFlight = 0;
    bool m_notifyPending = false;
    StatsFile m_stats;
    std::unique_ptr<CatalogLoads> m_catalogLoads;
    // The items workbook the last import read, with what it read, handed to the
    // load that follows so that the workbook is not read twice.
    QByteArray m_importedItemsBytes;
    std::shared_ptr<const engine::Catalog> m_importedItems;
    QList<mail::MailHeader> m_scans;
    std::shared_ptr<Order> m_currentOrder;
    KeptOrders m_keptOrders;
    std::exception_ptr m_lastSendFailure;
    QString m_lastExportPath;
    quint64 m_opensStarted = 0;
    quint64 m_rowIds = 0;
    // Listings started and the one whose result scans() holds.
    quint64 m_scanListingsStarted = 0;
    quint64 m_scanListingShown = 0;
    // Messages read during this connection, by entry id.
    QHash<QString, mail::MailRead> m_readCache;
    // Shared with the operations under way on it, so that a source replaced by
    // connect lives until they end; closed, it refuses anything new.
    std::shared_ptr<mail::MailSource> m_source;
    // Counts connections: work on the source records the generation it began
    // in and keeps its answer only while it is unchanged.
    quint64 m_sourceGeneration = 0;
    // How connect builds the main source of a value of the setting mailKind:
    // the services' makers first, then these; a value neither has is Microsoft 365.
    QHash<QString, SourceMaker> m_sourceMakers;
    std::unique_ptr<SingleFlight> m_refreshes;
    QList<mail::MailHeader> m_mails;
    // The failure of the last listing, with the label of the source that failed.
    std::exception_ptr m_listFailure;
    QString m_listFailureLabel;
    // The partial failures of the last refresh: the source's own texts, and
    // the scan listing's failure.
    QList<base::UserText> m_sourceErrors;
    std::exception_ptr m_scanFailure;
    std::optional<QDateTime> m_lastRefresh;
    int m_newCount = 0;

    // The maker account and the company configuration.
public:
    const std::optional<AccountSession> &session() const { return m_session; }

    // The account step of start-up, of every inbox refresh and of every account
    // operation: restores the session, renews it when it is about to expire and
    // synchronises the company configuration. Never fails. A renewal the
    // service refuses forgets the session; one that cannot reach it keeps it.
    QCoro::Task<> refreshAccount();
    // The session, renewed when it is about to expire; AccountError without one.
    QCoro::Task<AccountSession> validSession();
    QCoro::Task<> signInAccount(QString email, QString password);
    QCoro::Task<> signInAccountGoogle();
    QCoro::Task<> sendPasswordCode(QString email);
    QCoro::Task<> resetPasswordWithCode(QString email, QString code, QString newPassword);
    // Signed out here at once, whatever the service answers.
    QCoro::Task<> signOutAccount();
    QCoro::Task<> deleteAccount();

    const nlohmann::ordered_json &companySettings() const { return m_companySettings; }
    // The company name of the last configuration applied; empty when none was.
    QString companyConfigFrom() const;
    // Where the installation keeps the key that opens the company's signed
    // configuration files: the secret "company_key". An empty key removes it;
    // one that is not 32 bytes of base64url is refused with AppError.
    QCoro::Task<> setCompanyKey(QString key, QString companyId);
    // The assets' folder "company" of a program made for one company: its
    // "config.bvconf" is applied once, and its "key.json" ({"k": the key, "c":
    // the company id}) becomes the company key, kept beyond an update that
    // ships without it so that the files the company drops later open too.
    // Keeps the shipped company key, then applies the shipped configuration
    // once and every ".bvconf" file dropped into the support folder, deleting
    // each one applied. Never fails; a file refused for the first time is
    // named in configNotice().
    QCoro::Task<> importPendingConfig();
    // Why configuration files were refused at this start, in Greek; none when
    // none was refused or each was reported at an earlier start.
    const std::optional<QString> &configNotice() const { return m_configNotice; }
    // Opens a signed configuration file with the company key and applies it
    // without reconnecting the mail sources; the summary. AppError when refused.
    QCoro::Task<QString> importCompanyConfig(QString text);
    // The present set-up as the configuration's JSON form, without any secret.
    QCoro::Task<QString> exportCompanyConfig(QString customer);

private:
    // Checks the whole configuration first (logo and workbooks read in a
    // background worker), so that one that fails changes nothing; then lays it
    // over the state and saves the settings without reconnecting the mail
    // sources (the callers decide when). The summary of what it applied.
    QCoro::Task<QString> applyCompanyConfig(CompanyConfig config);
    // Applies the account's configuration when its revision changed. Never fails.
    QCoro::Task<> syncCompanyConfig(AccountSession session);
    QCoro::Task<> syncCompanyConfigOnce(AccountSession session);
    // The session renewed at the service, one renewal at a time.
    QCoro::Task<std::optional<AccountSession>> renewedSession();
    QCoro::Task<std::optional<AccountSession>> renewOnce(AccountSession session, quint64 generation);
    // Reads the stored session into the state when it has none.
    QCoro::Task<> restoreSession();
    // Makes the session the state's and stores it (none: forgets it in both places).
    QCoro::Task<> keepSession(std::optional<AccountSession> session);
    // Keeps a new session and runs the account step with it.
    QCoro::Task<> beginSession(AccountSession session);
    QCoro::Task<> keepImport(ErpFile kind, QString fileName, QByteArray bytes, ImportCount count);
    // Stores the key that the company assets ship when it is not the one kept.
    QCoro::Task<> keepShippedCompanyKey();
    // The client of the services' maker service, made anew when that changed.
    std::shared_ptr<KolvAccountClient> accountClient();

    std::optional<AccountSession> m_session;
    // Changes with every session kept, so that a renewal that ends after a
    // sign-out or a new sign-in is dropped.
    quint64 m_sessionGeneration = 0;
    std::shared_ptr<KolvAccountClient> m_accountClient;
    std::unique_ptr<SharedJob<std::optional<AccountSession>>> m_renewal;
    std::unique_ptr<SharedJob<void>> m_companySync;
    // A synchronisation applied a configuration while the inbox could not be
    // rebuilt (inside start-up or a refresh); the end of that refresh reconnects.
    bool m_companyReconnectPending = false;
    std::optional<QString> m_configNotice;

    // AI: the keys, the log of what was sent, reading photos and PDFs.
public:
    // The stored key of the provider (the setting aiProvider when none is
    // named); empty when there is none or it cannot be read.
    QCoro::Task<QString> aiKey(std::optional<QString> provider = std::nullopt);
    // An empty key deletes the stored one.
    // CloudAiError when the secret store refuses.
    QCoro::Task<> setAiKey(QString provider, QString key);
    // Appends to the log of what left for a cloud model; never fails.
    QCoro::Task<> logAi(QString provider, QString kind, QString text);
    // The log's entries, oldest first; never fails.
    QCoro::Task<QList<platform::Json>> aiLog();

    // The services' clients, made on first use when they give none.
    const std::shared_ptr<ai::CloudAi> &cloudAi();
    const std::shared_ptr<ai::LocalAi> &localAi();

    // The local vision model: the one the settings name, else the best one
    // installed. The installed list is asked once and kept once it was read.
    QCoro::Task<QString> localVisionModel();
    bool localWarmUpStarted() const { return m_localWarmUpStarted; }
    // Reads a photo or PDF by AI: locally, by the cloud, or locally first.
    QCoro::Task<mail::AiReading> transcribe(QByteArray bytes, bool isPdf);
    // The stored reading fixes (read, meant), oldest first.
    QList<std::pair<QString, QString>> ocrFixes() const;

private:
    // Loads the local vision model once per run when local reading may happen.
    void startLocalWarmUp();
    // Brings the message reader's AI reading hook in line with the setting aiOcr.
    void applyOcrSetting();
    // The names of the 60 items recorded most often.
    QCoro::Task<QStringList> hintProducts();
    // Remembers what the clerk made of a line that AI read; never fails the correction.
    QCoro::Task<> rememberOcrFix(Order order, engine::Row row);
    QCoro::Task<mail::AiReading> localReading(QByteArray bytes, bool isPdf);
    QCoro::Task<> warmUpVisionModel();

    std::shared_ptr<ai::AiLog> m_aiLog;
    std::optional<QStringList> m_localModels;
    bool m_localWarmUpStarted = false;
    // Backups, updates and the first-run migration.
public:
    // Everything of the installation as a password-protected file. Refused
    // while a secret cannot be read.
    QCoro::Task<QByteArray> makeBackup(QString password);
    // Saves the backup into the folder (the path is the result), or without
    // a folder hands it to the share sheet ("share").
    QCoro::Task<QString> exportBackup(QString password, std::optional<QString> folder, DispatchServices services);
    // Checks the whole file before it writes anything, replaces the stored
    // data and reloads the state; the day the backup was made ("05/03/2026"),
    // empty when the file does not say. The inbox refresh, the statistics and
    // sending wait until the data is restored and reloaded.
    QCoro::Task<QString> restoreBackup(QByteArray bytes, QString password);

    // The newer version the last check found.
    const std::optional<AppUpdate> &update() const { return m_update; }
    // Asks the channel and keeps its answer; a failure is raised only when the
    // user asked. Off Windows no update is offered, which the user is told.
    QCoro::Task<std::optional<AppUpdate>> checkForUpdate(bool fromUser = false);
    // Downloads, checks and starts the update, and ends the program.
    QCoro::Task<> installUpdate(AppUpdate update, std::function<void(double)> onProgress);

private:
    // Takes over the older program's data (start-up does so while "settings"
    // and "migrated" are both empty). A failure leaves what was written.
    QCoro::Task<> importDesktop(DesktopImport input);
    // The first-run migration step of start-up; never fails.
    QCoro::Task<> migrateOnFirstRun();

    std::unique_ptr<WriteGate> m_writeGate;
    std::optional<AppUpdate> m_update;

    // Orders handed over from the sibling field-sales app, and the message relay's key.
public:
    // Claims the hand-off of the transfer code: the reply object.
    QCoro::Task<platform::Json> claimTradeloom(QString code);
    // The entry of the claimed hand-off for the chosen customer, written once:
    // a hand-off claimed again reopens its entry untouched. "scan:" + file name.
    QCoro::Task<QString> addTradeloomOrder(QString code, platform::Json reply, engine::Customer customer);
    // Matches the typed products (one a line) and appends the lines and rows,
    // while the order is still the open one. FormatError without a catalog.
    QCoro::Task<> addWrittenTradeloomProducts(std::shared_ptr<Order> order, QString text);
    // Reports the queued states of hand-off orders, in order, up to the first
    // failure; each reported one leaves the queue. One run at a time: a call
    // during a run is served by the next. Never fails.
    QCoro::Task<> flushTradeloomStatus();
    // An empty key deletes the stored one; a key the secret store did not take is AppError.
    QCoro::Task<> setRelayKey(QString key);
    // Asks the relay at the address once for the last day's messages, with the
    // typed key, else the stored one; nothing is stored. Its failure as it is.
    QCoro::Task<> testRelay(QString address, QString typedKey);

private:
    // The maker-account session (renewed through the account's one renewal
    // when it is about to expire) with the installation code; AppError
    // without a session.
    QCoro::Task<std::shared_ptr<TradeloomClient>> tradeloomClient();
    // Queues the new state of a passed-on hand-off order and starts a flush.
    QCoro::Task<> queueTradeloomState(Order order, QString via);
    QCoro::Task<> flushTradeloomOnce();

    std::unique_ptr<SingleFlight> m_tradeloomFlushes;

    // The learned memory's writes, made on first use. Declared last: it goes
    // first, storing a change still unwritten from the store and through the
    // storage and the gate, which all outlive it.
    SnapshotWriter &learnedWrites();
    std::unique_ptr<SnapshotWriter> m_learnedWrites;
};

}  // namespace app
