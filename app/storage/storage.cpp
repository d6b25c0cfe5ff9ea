/*
 * Sends each kind of data to its own back end: JSON documents to m_documents, secrets to
 * m_secretStore, and files to the free functions of namespace app, under paths built from
 * m_supportDir. init() must finish first, because it sets that folder and opens the documents in
 * it. While m_supportDir is none, supportPath() yields none, and the file calls that depend on it
 * end without touching the disk or raising an error. Fixed files share readAt() and writeAt(); the
 * names given to readScan() and writeScan() pass platform::pathInside() first.
 */
#include "app/storage/storage.h"

#include "platform/errors.h"
#include "platform/file_names.h"
#include "platform/folders.h"
#include "platform/keychain_secret_store.h"

#include <QLoggingCategory>

#include <utility>

namespace app {

namespace {

Q_LOGGING_CATEGORY(storageLog, "brevanto.storage")

}  // namespace

Storage::Storage() : Storage(std::make_unique<platform::KeychainSecretStore>())
{}

Storage::Storage(std::unique_ptr<platform::SecretStore> secretStore) : m_secretStore(std::move(secretStore))
{}

Storage::~Storage() = default;

QCoro::Task<> Storage::init()
{
    m_supportDir = platform::appSupportDir();
    co_await m_documents.open(m_supportDir);
}

platform::Json Storage::readJson(const QString &name) const
{
    return m_documents.read(name);
}

QCoro::Task<> Storage::writeJson(QString name, platform::Json value)
{
    return m_documents.write(std::move(name), std::move(value));
}

QCoro::Task<> Storage::writeEncodedJson(QString name, platform::Json value, QByteArray text)
{
    return m_documents.writeEncoded(std::move(name), std::move(value), std::move(text));
}

QCoro::Task<> Storage::writeJsons(QList<std::pair<QString, platform::Json>> documents)
{
    return m_documents.writeAll(std::move(documents));
}

QCoro::Task<std::optional<QString>> Storage::secret(QString name)
{
    co_return (co_await readSecret(std::move(name))).value;
}

QCoro::Task<platform::SecretRead> Storage::readSecret(QString name)
{
    return m_secretStore->read(std::move(name));
}

QCoro::Task<bool> Storage::setSecret(QString name, std::optional<QString> value)
{
    bool done = false;
    // The name is not moved into either call, because the warning below still needs it. That
    // warning gives the secret's name but leaves out its value, which must stay out of the log.
    if (value)
        done = co_await m_secretStore->write(name, *value);
    else
        done = co_await m_secretStore->remove(name);
    if (!done)
        qCWarning(storageLog, "the secret \"%s\" was not %s", qUtf8Printable(name), value ? "stored" : "deleted");
    co_return done;
}

std::optional<QString> Storage::tempDir() const
{
    return platform::tempDir();
}

QCoro::Task<std::optional<QByteArray>> Storage::readFile(ErpFile file)
{
    return readAt(supportPath(erpFileName(file)));
}

QCoro::Task<> Storage::writeFile(ErpFile file, std::optional<QByteArray> bytes)
{
    return writeAt(supportPath(erpFileName(file)), std::move(bytes));
}

QCoro::Task<std::optional<QByteArray>> Storage::readLogo()
{
    return readAt(supportPath(QStringLiteral("logo.png")));
}

QCoro::Task<> Storage::writeLogo(std::optional<QByteArray> bytes)
{
    return writeAt(supportPath(QStringLiteral("logo.png")), std::move(bytes));
}

std::optional<QString> Storage::scanDir() const
{
    return supportPath(QStringLiteral("scans"));
}

QCoro::Task<std::optional<QByteArray>> Storage::readScan(QString name)
{
    const std::optional<QString> path = scanPath(name);
    if (!path)
        co_return std::nullopt;
    co_return co_await app::readPlain(*path);
}

QCoro::Task<> Storage::writeScan(QString name, std::optional<QByteArray> bytes)
{
    const std::optional<QString> folder = scanDir();
    if (!folder)
        co_return;
    // Done here rather than through scanPath(), which answers none both for a missing folder and
    // for a refused name: the first is ignored, the second must raise, or the caller would take
    // the scan for stored.
    const std::optional<QString> path = platform::pathInside(*folder, name);
    if (!path)
        throw platform::AppError(QStringLiteral("Μη έγκυρο όνομα αρχείου: {0}"), {name});
    co_await app::write(*path, std::move(bytes));
}

QCoro::Task<QString> Storage::createScan(QString name, QByteArray bytes, QString companionSuffix)
{
    const std::optional<QString> folder = scanDir();
    if (!folder)
        co_return name;
    co_return co_await app::create(*folder, std::move(name), std::move(bytes), std::move(companionSuffix));
}

QCoro::Task<QList<FileEntry>> Storage::listScans()
{
    const std::optional<QString> folder = scanDir();
    if (!folder)
        co_return QList<FileEntry>();
    co_return co_await app::list(*folder);
}

std::optional<QString> Storage::supportPath(const QString &name) const
{
    if (!m_supportDir)
        return std::nullopt;
    // The name is joined unchecked, so pass only names the program itself chooses, such as
    // "logo.png"; one containing "../" could lead out of the folder.
    return *m_supportDir + u'/' + name;
}

std::optional<QString> Storage::scanPath(const QString &name) const
{
    const std::optional<QString> folder = scanDir();
    if (!folder)
        return std::nullopt;
    return platform::pathInside(*folder, name);
}

// The path is taken by value so that the coroutine frame owns it: the temporary the caller built
// is gone by the time a suspended read resumes.
QCoro::Task<std::optional<QByteArray>> Storage::readAt(std::optional<QString> path)
{
    if (!path)
        co_return std::nullopt;
    co_return co_await app::read(*path);
}

QCoro::Task<> Storage::writeAt(std::optional<QString> path, std::optional<QByteArray> bytes)
{
    if (path)
        co_await app::write(*path, std::move(bytes));
}

}  // namespace app
