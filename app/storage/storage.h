#pragma once

#include "app/storage/document_store.h"
#include "app/storage/erp_file.h"
#include "app/storage/files.h"
#include "platform/json.h"
#include "platform/secret_store.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoroTask>
#include <memory>
#include <optional>
#include <utility>

namespace app {

// The one persistence facade: named JSON documents, named secrets and the files
// under the application-support folder. It absorbs the failures of the system in
// fixed ways: a missing or malformed document reads as an empty object, a secret
// that cannot be read as absent, and without an application-support folder every
// file operation does nothing. File system failures while reading or writing a
// file, and a document the database refuses, raise AppError.
//
// Lives as long as the program; call init() first. Runs on the UI thread.
class Storage {
public:
    Storage();  // the system's secret store
    explicit Storage(std::unique_ptr<platform::SecretStore> secretStore);
    ~Storage();
    Storage(const Storage &) = delete;
    Storage &operator=(const Storage &) = delete;

    // Finds the application-support folder and opens the documents in it.
    QCoro::Task<> init();

    // The documents can be read but changes to them cannot be saved.
    bool readOnly() const { return m_documents.readOnly(); }

    platform::Json readJson(const QString &name) const;
    // The document without a copy, valid until the next write of a document.
    const platform::Json &jsonView(const QString &name) const { return m_documents.view(name); }
    // The document's JSON text as stored, empty when absent: for a worker to
    // read a large document from.
    QByteArray jsonText(const QString &name) const { return m_documents.text(name); }
    QCoro::Task<> writeJson(QString name, platform::Json value);
    // The same with the value's JSON text already made off the UI thread.
    QCoro::Task<> writeEncodedJson(QString name, platform::Json value, QByteArray text);
    // Replaces the documents together: all old or all new after any failure.
    QCoro::Task<> writeJsons(QList<std::pair<QString, platform::Json>> documents);

    // The secret; none when absent and when the secret store fails.
    QCoro::Task<std::optional<QString>> secret(QString name);
    // The same, telling a failing secret store apart from an absent secret (a
    // backup must not take a store it cannot read for one without secrets).
    QCoro::Task<platform::SecretRead> readSecret(QString name);
    // Stores the value; none deletes the secret. Failures are logged, not raised;
    // the result tells whether the store took the change.
    QCoro::Task<bool> setSecret(QString name, std::optional<QString> value);

    const std::optional<QString> &supportDir() const { return m_supportDir; }
    // The system's temporary folder.
    std::optional<QString> tempDir() const;

    // Bytes of none delete the file.
    QCoro::Task<std::optional<QByteArray>> readFile(ErpFile file);
    QCoro::Task<> writeFile(ErpFile file, std::optional<QByteArray> bytes);
    QCoro::Task<std::optional<QByteArray>> readLogo();
    QCoro::Task<> writeLogo(std::optional<QByteArray> bytes);

    // The folder "scans"; a scan is named by a plain file name inside it, and
    // a link there counts as no scan.
    std::optional<QString> scanDir() const;
    QCoro::Task<std::optional<QByteArray>> readScan(QString name);
    QCoro::Task<> writeScan(QString name, std::optional<QByteArray> bytes);
    // Stores a new scan under the name, or under the next free one while the
    // name, or the name + companionSuffix, is taken (app::create); returns the
    // name used. Without a support folder it stores nothing and gives the name.
    QCoro::Task<QString> createScan(QString name, QByteArray bytes, QString companionSuffix);
    QCoro::Task<QList<FileEntry>> listScans();

private:
    std::optional<QString> supportPath(const QString &name) const;
    std::optional<QString> scanPath(const QString &name) const;
    static QCoro::Task<std::optional<QByteArray>> readAt(std::optional<QString> path);
    static QCoro::Task<> writeAt(std::optional<QString> path, std::optional<QByteArray> bytes);

    std::unique_ptr<platform::SecretStore> m_secretStore;
    std::optional<QString> m_supportDir;
    DocumentStore m_documents;
};

}  // namespace app
