/*
 * Several mail sources are presented as one inbox. The primary stands first in the list with an
 * empty prefix, and each extra follows with its own. Listing asks the sources one after another
 * and puts the prefix before each message id; reading and marking use that prefix to find the
 * source again and hand it the bare id. Orders are sent through the primary alone.
 */
#include "mail/multi_source.h"

#include "base/user_error.h"

#include <algorithm>
#include <exception>

namespace mail {

namespace {

// What befell a part of the inbox, under the name of that part.
base::UserText sourceText(const MailSource &source, base::UserText what)
{
    return base::UserText(QStringLiteral("{0}: {1}"), {base::UserText(source.label()), std::move(what)});
}

}  // namespace

MultiSource::MultiSource(std::unique_ptr<MailSource> primary, std::vector<Extra> extras)
{
    m_sources.reserve(extras.size() + 1);
    m_sources.emplace_back(QString(), std::move(primary));
    for (Extra &extra : extras)
        m_sources.push_back(std::move(extra));
}

QString MultiSource::label() const
{
    QStringList labels;
    for (const auto &[prefix, source] : m_sources)
        labels.append(source->label());
    return labels.join(QStringLiteral("  +  "));
}

QCoro::Task<QList<MailHeader>> MultiSource::list(int days)
{
    refuseWhenClosed();
    QList<MailHeader> merged;
    QList<base::UserText> failed;
    // Kept for the case where no source answers; otherwise failures are only noted as texts.
    std::exception_ptr firstFailure;
    bool anyAnswered = false;
    for (const Extra &entry : m_sources) {
        const QString &prefix = entry.first;
        MailSource *source = entry.second.get();
        try {
            auto listing = source->list(days);
            QList<MailHeader> headers = co_await std::move(listing);
            for (MailHeader &header : headers) {
                header.id = prefix + header.id;
                merged.append(std::move(header));
            }
            // What a source that answered could not read (a relay's undated messages).
            for (const base::UserText &error : source->errors())
                failed.append(sourceText(*source, error));
            // An empty listing counts as an answer too.
            anyAnswered = true;
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            if (!firstFailure)
                firstFailure = failure;
            failed.append(sourceText(*source, base::userErrorOf(failure).text()));
        }
    }
    // The list holds at least the primary, so when none answered a failure has been stored and
    // there is something to rethrow.
    if (!anyAnswered)
        std::rethrow_exception(firstFailure);
    // Replaced as a whole, so notes of an earlier listing do not linger; when the listing throws,
    // the old ones stay.
    m_errors = failed;
    // Newest first; the stable sort leaves messages of equal date in source order, the primary's
    // first.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const MailHeader &a, const MailHeader &b) { return a.date > b.date; });
    co_return merged;
}

std::pair<MailSource *, QString> MultiSource::route(const QString &id) const
{
    // The search skips the primary, whose empty prefix would match every id. With an extra under
    // "x:", "x:42" goes to it as "42", while "42" falls through to the primary unchanged. The
    // first match wins, so no prefix may begin a later one or a primary id.
    for (auto extra = m_sources.begin() + 1; extra != m_sources.end(); ++extra)
        if (id.startsWith(extra->first))
            return {extra->second.get(), id.mid(extra->first.size())};
    return {m_sources.front().second.get(), id};
}

QCoro::Task<MailRead> MultiSource::read(QString id)
{
    refuseWhenClosed();
    const std::pair<MailSource *, QString> target = route(id);
    auto reading = target.first->read(target.second);
    co_return co_await std::move(reading);
}

QCoro::Task<> MultiSource::markOpened(QString id)
{
    refuseWhenClosed();
    const std::pair<MailSource *, QString> target = route(id);
    auto marking = target.first->markOpened(target.second);
    co_await std::move(marking);
}

QCoro::Task<> MultiSource::sendOrder(QString to, QString subject, QString body, QString fileName, QByteArray bytes)
{
    refuseWhenClosed();
    auto sending = m_sources.front().second->sendOrder(to, subject, body, fileName, bytes);
    co_await std::move(sending);
}

// Every source is closed, also after one of them failed to close.
QCoro::Task<> MultiSource::close()
{
    // Marked before the first wait, so that the mark already stands while the sources are closing.
    markClosed();
    std::exception_ptr firstFailure;
    for (const Extra &entry : m_sources) {
        try {
            auto closing = entry.second->close();
            co_await std::move(closing);
        } catch (...) {
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    }
    // Only the first failure reaches the caller; later ones are dropped.
    if (firstFailure)
        std::rethrow_exception(firstFailure);
}

}  // namespace mail
