/*
 * Reads, writes and deletes named secrets by running one QtKeychain job per call inside a
 * coroutine. Each operation builds a job for the store's service, awaits it through run and turns
 * the job's error code into its own result, so callers never see QtKeychain types. A missing entry
 * counts as an ordinary outcome: it is not logged, and removing it succeeds.
 */
#include "platform/keychain_secret_store.h"

#include <QCoroSignal>
#include <QLoggingCategory>
#include <qt6keychain/keychain.h>

#include <memory>
#include <utility>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(secretsLog, "brevanto.secrets")

struct DeleteLater {
    // The coroutine resumes from within the job's own finished signal, so a plain delete could
    // destroy the job while it is still emitting.
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};

template <typename JobType>
std::unique_ptr<JobType, DeleteLater> makeJob(const QString &service, const QString &name)
{
    std::unique_ptr<JobType, DeleteLater> job(new JobType(service));
    // The unique_ptr owns the job, and its error and text are read after it finishes; a job that
    // deleted itself would break both.
    job->setAutoDelete(false);
    job->setKey(name);
    return job;
}

QCoro::Task<> finished(QKeychain::Job *job)
{
    co_await qCoro(job, &QKeychain::Job::finished);
}

// Listens before starting, so that an answer given at once is not missed.
QCoro::Task<QKeychain::Error> run(QKeychain::Job *job)
{
    // A QCoro task runs at once up to its first suspension, so the signal is already connected
    // when this call returns.
    QCoro::Task<> done = finished(job);
    job->start();
    co_await std::move(done);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        qCWarning(secretsLog, "secret store: %s of \"%s\" failed (error %d)", job->metaObject()->className(),
                  qUtf8Printable(job->key()), int(job->error()));
    co_return job->error();
}

}  // namespace

KeychainSecretStore::KeychainSecretStore(QString service) : m_service(std::move(service))
{}

QCoro::Task<SecretRead> KeychainSecretStore::read(QString name)
{
    const auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, name);
    const QKeychain::Error error = co_await run(job.get());
    switch (error) {
    case QKeychain::NoError:
        co_return SecretRead{job->textData(), false};
    case QKeychain::EntryNotFound:
        co_return SecretRead{};
    default:
        // The flag keeps a store that could not be read apart from one that has no such entry.
        co_return SecretRead{std::nullopt, true};
    }
}

QCoro::Task<bool> KeychainSecretStore::write(QString name, QString value)
{
    const auto job = makeJob<QKeychain::WritePasswordJob>(m_service, name);
    job->setTextData(value);
    co_return co_await run(job.get()) == QKeychain::NoError;
}

QCoro::Task<bool> KeychainSecretStore::remove(QString name)
{
    const auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, name);
    const QKeychain::Error error = co_await run(job.get());
    co_return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}

}  // namespace platform
