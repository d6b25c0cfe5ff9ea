#include "runner/plugins/secure_storage/secure_storage_plugin.h"

#include "runner/services/secure_storage.h"
#include "runner/services/service_lookup.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

namespace plugins {

namespace {

// The keychain's own error texts are English and may name the backend: the
// program shows its own.
QString messageFor(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return QStringLiteral("Η ασφαλής αποθήκη κωδικών του συστήματος δεν είναι διαθέσιμη.");
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        return QStringLiteral("Δεν δόθηκε πρόσβαση στην ασφαλής αποθήκη κωδικών του συστήματος.");
    case QKeychain::CouldNotDeleteEntry:
        return QStringLiteral("Ο κωδικός δεν διαγράφηκε από την ασφαλή αποθήκη κωδικών.");
    default:
        return QStringLiteral("Η ασφαλής αποθήκη κωδικών δεν απάντησε σωστά.");
    }
}

// Runs a job to its end with the event loop going on; the job is ours to delete.
template <class Job>
QCoro::Task<std::unique_ptr<Job>> finished(std::unique_ptr<Job> job)
{
    job->setAutoDelete(false);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    co_return job;
}

class KeychainStorage final : public services::SecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString name) override
    {
        auto job = std::make_unique<QKeychain::ReadPasswordJob>(service());
        job->setKey(name);
        job = co_await finished(std::move(job));
        co_return readResult(*job);
    }

    QCoro::Task<> write(QString name, QString value) override
    {
        auto job = std::make_unique<QKeychain::WritePasswordJob>(service());
        job->setKey(name);
        job->setTextData(value);
        job = co_await finished(std::move(job));
        if (job->error() != QKeychain::NoError)
            throw services::ServiceError(messageFor(job->error()));
    }

    QCoro::Task<> remove(QString name) override
    {
        auto job = std::make_unique<QKeychain::DeletePasswordJob>(service());
        job->setKey(name);
        job = co_await finished(std::move(job));
        if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
            throw services::ServiceError(messageFor(job->error()));
    }

private:
    static QString service() { return QStringLiteral("Brevanto"); }

    static std::optional<QString> readResult(const QKeychain::ReadPasswordJob &job)
    {
        if (job.error() == QKeychain::EntryNotFound)
            return std::nullopt;
        if (job.error() != QKeychain::NoError)
            throw services::ServiceError(messageFor(job.error()));
        return job.textData();
    }
};

}  // namespace

}  // namespace plugins

void SecureStoragePluginRegisterWithRegistrar(UiHostPluginRegistrarRef registrar)
{
    services::publish<services::SecureStorage>(registrar,
                                               std::make_unique<plugins::KeychainStorage>());
}
