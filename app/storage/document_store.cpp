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
        SqliteDocuments::Rows documents;
        bool writable = false;
    };
    QCoro::Task<Opening> opening = m_worker.run([this, path] {
        Opening opened;
        m_file = SqliteDocuments::open(path);
        if (!m_file)
            return opened;
        opened.writable = !m_file->readOnly();
        opened.documents = m_file->takeRows();
        return opened;
    });
    const std::weak_ptr<void> alive = m_alive;
    Opening opened = co_await std::move(opening);
    // Destroyed meanwhile: the documents have nowhere to go.
    if (alive.expired())
        co_return;
    m_readOnly = !opened.writable;
    for (auto &[name, text] : opened.documents) {
        // A write started while the file was opening is newer than the file's row.
        if (!m_documents.contains(name))
            m_documents.emplace(name, Held{std::move(text), std::nullopt});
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
    if (found == m_documents.cend())
        return empty;
    // Parsed in place: no document is added or removed here, so the views
    // handed out before stay valid.
    if (!found->value)
        found->value = platform::parseJson(found->text).value_or(empty);
    return found->value->is_object() ? *found->value : empty;
}

QByteArray DocumentStore::text(const QString &name) const
{
    const auto found = m_documents.constFind(name);
    return found == m_documents.cend() ? QByteArray() : found->text;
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
    for (qsizetype k = 0; k < documents.size(); ++k) {
        auto &[name, value] = documents[k];
        Held written{rows[std::size_t(k)].second, std::move(value)};
        // Moved, never copied: QHash::insert would copy the learned memory of years.
        const auto held = m_documents.find(name);
        if (held == m_documents.end()) {
            replaced.emplace_back(name, std::nullopt);
            m_documents.emplace(name, std::move(written));
        } else {
            replaced.emplace_back(name, std::exchange(*held, std::move(written)));
        }
        m_latestWrite.insert(name, write);
        ++m_unanswered[name];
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
    // Gone meanwhile, the store has no memory left to put back.
    const bool gone = alive.expired();
    if (!gone)
        for (const auto &document : documents)
            if (--m_unanswered[document.first] == 0)
                m_unanswered.remove(document.first);
    if (!refused) {
        if (!gone)
            for (const auto &document : documents) {
                m_storedBeneath.remove(document.first);
                m_latestStored.insert(document.first, std::max(m_latestStored.value(document.first), write));
            }
        co_return;
    }
    if (!gone)
        undoRefused(std::move(*refused), write);
    throw platform::AppError(QStringLiteral("Δεν ήταν δυνατή η αποθήκευση των δεδομένων."));
}

void DocumentStore::undoRefused(Replaced refused, quint64 write)
{
    for (auto &[name, value] : refused) {
        const bool latest = m_latestWrite.value(name) == write;
        // Later writes refused and answered before this one put back what this
        // one wrote, which never reached the file either.
        const bool laterAllRefused = !latest && !m_unanswered.contains(name) && m_latestStored.value(name) < write;
        if (!latest && !laterAllRefused) {
            if (!m_unanswered.contains(name) || m_storedBeneath.contains(name))
                continue;
            m_storedBeneath.insert(name, std::move(value));
            continue;
        }
        std::optional<Held> stored = m_storedBeneath.contains(name) ? m_storedBeneath.take(name) : std::move(value);
        if (stored)
            m_documents[name] = std::move(*stored);
        else
            m_documents.remove(name);
    }
}

}  // namespace app
