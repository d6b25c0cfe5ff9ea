#include "app/storage/document_store.h"

#include "app/storage/sqlite_documents_p.h"
#include "platform/errors.h"

#include <utility>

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
    // The values replaced go with the rows and are freed on the worker: freeing
    // the learned memory of years took the UI thread longer than a frame.
    for (auto &[name, value] : documents)
        std::swap(m_documents[name], value);
    if (!m_persistent)
        co_return;
    if (m_readOnly)
        throw platform::AppError(readOnlyMessage());
    QCoro::Task<bool> storing = m_worker.run([this, rows = std::move(rows), replaced = std::move(documents)] {
        if (!m_file)
            return false;
        return rows.size() == 1 ? m_file->put(rows.front().first, rows.front().second) : m_file->putAll(rows);
    });
    const bool stored = co_await std::move(storing);
    if (!stored)
        throw platform::AppError(QStringLiteral("Δεν ήταν δυνατή η αποθήκευση των δεδομένων."));
}

}  // namespace app
