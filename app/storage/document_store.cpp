#include "app/storage/document_store.h"

#include "app/storage/sqlite_documents_p.h"
#include "platform/errors.h"

#include <utility>
#include <vector>

namespace app {

QString DocumentStore::readOnlyMessage()
{
    return QStringLiteral("Τα δεδομένα ανοίχτηκαν μόνο για ανάγνωση· οι αλλαγές δεν μπορούν να αποθηκευτούν.");
}

DocumentStore::DocumentStore() = default;
DocumentStore::~DocumentStore() = default;

QCoro::Task<> DocumentStore::open(std::optional<QString> folder)
{
    Q_ASSERT(!m_opened);
    m_opened = true;
    m_persistent = folder.has_value();
    if (!folder)
        co_return;
    const QString path = *folder + QStringLiteral("/documents.db");
    struct Opening {
        SqliteDocuments::Rows rows;
        bool writable = false;
    };
    QCoro::Task<Opening> opening = m_worker.run([this, path] {
        m_file = SqliteDocuments::open(path);
        return m_file ? Opening{m_file->takeRows(), !m_file->readOnly()} : Opening();
    });
    const std::weak_ptr<void> alive = m_alive;
    const Opening opened = co_await std::move(opening);
    // Destroyed meanwhile: the rows have nowhere to go.
    if (alive.expired())
        co_return;
    m_readOnly = !opened.writable;
    for (const auto &[name, json] : opened.rows) {
        // A write started while the file was opening is newer than the file's row.
        if (m_documents.contains(name))
            continue;
        if (std::optional<platform::Json> value = platform::parseJson(json))
            m_documents.insert(name, std::move(*value));
    }
}

platform::Json DocumentStore::read(const QString &name) const
{
    const auto found = m_documents.constFind(name);
    if (found == m_documents.cend() || !found->is_object())
        return platform::Json::object();
    return *found;
}

QCoro::Task<> DocumentStore::write(QString name, platform::Json value)
{
    QList<std::pair<QString, platform::Json>> one;
    one.emplace_back(std::move(name), std::move(value));
    return writeAll(std::move(one));
}

QCoro::Task<> DocumentStore::writeAll(QList<std::pair<QString, platform::Json>> documents)
{
    Q_ASSERT(m_opened);
    if (m_persistent && m_readOnly)
        throw platform::AppError(readOnlyMessage());
    const quint64 write = ++m_writes;
    SqliteDocuments::Rows rows;
    std::vector<std::pair<QString, std::optional<platform::Json>>> before;
    for (auto &[name, value] : documents) {
        rows.emplace_back(name, platform::encodeJson(value));
        const auto held = m_documents.find(name);
        before.emplace_back(name, held == m_documents.end() ? std::nullopt : std::optional(std::move(*held)));
        m_documents.insert(name, std::move(value));
        m_latestWrite.insert(name, write);
    }
    if (!m_persistent)
        co_return;
    QCoro::Task<bool> storing = m_worker.run([this, rows = std::move(rows)] {
        if (!m_file)
            return false;
        return rows.size() == 1 ? m_file->put(rows.front().first, rows.front().second) : m_file->putAll(rows);
    });
    const std::weak_ptr<void> alive = m_alive;
    const bool stored = co_await std::move(storing);
    if (stored)
        co_return;
    // Gone meanwhile, the store has no memory left to put back.
    for (auto &[name, value] : before) {
        if (alive.expired() || m_latestWrite.value(name) != write)
            continue;
        if (value)
            m_documents.insert(name, std::move(*value));
        else
            m_documents.remove(name);
    }
    throw platform::AppError(QStringLiteral("Δεν ήταν δυνατή η αποθήκευση των δεδομένων."));
}

}  // namespace app
