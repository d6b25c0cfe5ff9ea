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
        std::vector<std::pair<QString, platform::Json>> documents;
        bool writable = false;
    };
    // Parsed on the worker too: the learned memory of years is megabytes.
    QCoro::Task<Opening> opening = m_worker.run([this, path] {
        Opening opened;
        m_file = SqliteDocuments::open(path);
        if (!m_file)
            return opened;
        opened.writable = !m_file->readOnly();
        for (const auto &[name, json] : m_file->takeRows())
            if (std::optional<platform::Json> value = platform::parseJson(json))
                opened.documents.emplace_back(name, std::move(*value));
        return opened;
    });
    const std::weak_ptr<void> alive = m_alive;
    Opening opened = co_await std::move(opening);
    // Destroyed meanwhile: the documents have nowhere to go.
    if (alive.expired())
        co_return;
    m_readOnly = !opened.writable;
    for (auto &[name, value] : opened.documents) {
        // A write started while the file was opening is newer than the file's row.
        if (!m_documents.contains(name))
            m_documents.emplace(name, std::move(value));
    }
}

platform::Json DocumentStore::read(const QString &name) const
{
    return view(name);
}

const platform::Json &DocumentStore::view(const QString &name) const
{
    static const platform::Json empty = platform::Json::object();
    const auto found = m_documents.constFind(name);
    if (found == m_documents.cend() || !found->is_object())
        return empty;
    return *found;
}

QCoro::Task<> DocumentStore::write(QString name, platform::Json value)
{
    QList<std::pair<QString, platform::Json>> one;
    one.emplace_back(std::move(name), std::move(value));
    return writeAll(std::move(one));
}

QCoro::Task<> DocumentStore::writeEncoded(QString name, platform::Json value, QByteArray text)
{
    Rows rows;
    rows.emplace_back(name, std::move(text));
    QList<std::pair<QString, platform::Json>> one;
    one.emplace_back(std::move(name), std::move(value));
    return writeRows(std::move(one), std::move(rows));
}

QCoro::Task<> DocumentStore::writeAll(QList<std::pair<QString, platform::Json>> documents)
{
    Rows rows;
    for (const auto &[name, value] : documents)
        rows.emplace_back(name, platform::encodeJson(value));
    return writeRows(std::move(documents), std::move(rows));
}

QCoro::Task<> DocumentStore::writeRows(QList<std::pair<QString, platform::Json>> documents, Rows rows)
{
    Q_ASSERT(m_opened);
    if (m_persistent && m_readOnly)
        throw platform::AppError(readOnlyMessage());
    const quint64 write = ++m_writes;
    Replaced replaced;
    for (auto &[name, value] : documents) {
        // Moved, never copied: QHash::insert would copy the learned memory of years.
        const auto held = m_documents.find(name);
        if (held == m_documents.end()) {
            replaced.emplace_back(name, std::nullopt);
            m_documents.emplace(name, std::move(value));
        } else {
            replaced.emplace_back(name, std::exchange(*held, std::move(value)));
        }
        m_latestWrite.insert(name, write);
    }
    if (!m_persistent)
        co_return;
    // The values replaced go with the rows and are freed on the worker once
    // stored: freeing the learned memory of years took the UI thread longer
    // than a frame. A refused write hands them back to be put in place again.
    QCoro::Task<std::optional<Replaced>> storing = m_worker.run(
        [this, rows = std::move(rows), replaced = std::move(replaced)]() mutable -> std::optional<Replaced> {
            const bool stored =
                m_file
                && (rows.size() == 1 ? m_file->put(rows.front().first, rows.front().second) : m_file->putAll(rows));
            if (!stored)
                return std::move(replaced);
            replaced.clear();
            return std::nullopt;
        });
    const std::weak_ptr<void> alive = m_alive;
    std::optional<Replaced> refused = co_await std::move(storing);
    if (!refused)
        co_return;
    // Gone meanwhile, the store has no memory left to put back.
    for (auto &[name, value] : *refused) {
        if (alive.expired() || m_latestWrite.value(name) != write)
            continue;
        if (value)
            m_documents[name] = std::move(*value);
        else
            m_documents.remove(name);
    }
    throw platform::AppError(QStringLiteral("Δεν ήταν δυνατή η αποθήκευση των δεδομένων."));
}

}  // namespace app
