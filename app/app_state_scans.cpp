/*
 * Stores scans as files, lists them as mail headers and reads them back according to their kind.
 * An id is the scan prefix followed by the file name, so either can be had from the other. New
 * scans get a name from the clock plus an ending for their kind and pass through storeScan, which
 * writes the file, lists anew and then notifies. A photo or PDF is read by AI once, and the
 * reading is kept in a second file that deleteScan removes along with the scan.
 */
#include "app/app_state.h"

#include "app/stats/stats_queries.h"

#include "app/orders/images.h"
#include "app/scans/scan_files_p.h"
#include "app/scans/scanner.h"
#include "platform/background_work.h"
#include "platform/errors.h"
#include "platform/lifetime_guard.h"

#include <QLoggingCategory>

#include <utility>

namespace app {

namespace {

Q_LOGGING_CATEGORY(scansLog, "brevanto.scans")

QString cacheNameOf(const QString &name)
{
    // The suffix follows the whole name, ending included, so a photo and a PDF with the same stem
    // have separate caches.
    return name + scans::cacheSuffix();
}

}  // namespace

bool AppState::isScan(const QString &id)
{
    return id.startsWith(scans::idPrefix());
}

bool AppState::isRepeat(const QString &id)
{
    // The prefix is checked too, so a mail id that happens to end in ".repeat" does not count.
    return isScan(id) && id.endsWith(u".repeat");
}

QString AppState::scanStem() const
{
    return scans::stamp(clock().now(), clock().timeZone());
}

QCoro::Task<> AppState::loadScans()
{
    const platform::Guard guard(this);
    // Taken before the first wait, so the numbers follow the order in which the listings started,
    // not the order in which they end.
    const quint64 listing = ++m_scanListingsStarted;
    // Counted in elapsed hours, not calendar days: 7 days put the limit 604800 seconds before now.
    // The cast comes first so that the product is worked out in 64 bits.
    const QDateTime cutOff = clock().now().addSecs(-qint64(m_settings.days) * 24 * 60 * 60);
    const QTimeZone zone = clock().timeZone();
    const QList<FileEntry> files = co_await guard(m_storage.listScans());
    QList<mail::MailHeader> listed;
    for (const FileEntry &file : files) {
        if (file.modified <= cutOff || !scans::isScanName(file.name))
            continue;
        std::optional<QByteArray> repeat;
        // Only a repeat's header is built with the file's content; for the other kinds the file
        // entry is enough and nothing is read.
        if (scans::kindOf(file.name) == scans::Kind::repeat) {
            // An unreadable file still gets its entry, with the default title.
            try {
                QCoro::Task<std::optional<QByteArray>> reading = m_storage.readScan(file.name);
                repeat = co_await guard(std::move(reading));
            } catch (const platform::AppError &) {}
        }
        listed.append(scans::header(file, repeat, zone));
    }
    // Listings may overlap at their waits. If listing 2 ends before listing 1, the shown number is
    // 2, and listing 1 then drops its older result; if they end in order, both are put in place
    // one after the other.
    if (listing < m_scanListingShown)
        co_return;
    m_scanListingShown = listing;
    m_scans = std::move(listed);
}

QCoro::Task<mail::MailRead> AppState::readScanFile(QString id)
{
    const platform::Guard guard(this);
    const QString name = scans::nameOf(id);
    const std::optional<QByteArray> bytes = co_await guard(m_storage.readScan(name));
    if (!bytes)
        throw platform::AppError(QStringLiteral("Η σάρωση δεν βρέθηκε."));
    const scans::Kind kind = scans::kindOf(name);
    // Messages, voice notes and repeats are decoded straight from their bytes; only PDFs and
    // photos go on to the transcription below. There is no default case, so a compiler can warn
    // when a new kind is not handled.
    switch (kind) {
    case scans::Kind::message:
        co_return scans::readMessage(*bytes);
    case scans::Kind::voice:
        co_return scans::readVoice(*bytes);
    case scans::Kind::repeat:
        co_return scans::readRepeat(*bytes);
    case scans::Kind::pdf:
    case scans::Kind::photo:
        break;
    }
    const QString cacheName = cacheNameOf(name);
    // Looked up before the AI setting is checked, so a scan that was read once still opens after
    // AI reading is turned off.
    const std::optional<QByteArray> cached = co_await guard(m_storage.readScan(cacheName));
    if (cached)
        co_return scans::readTranscribed(name, scans::cacheReading(*cached));
    if (!m_settings.aiOcr)
        throw platform::AppError(QStringLiteral("Η ανάγνωση φωτογραφιών με AI δεν είναι ενεργή (Ρυθμίσεις → AI)."));
    // A copy: the slot may be set anew while this reading runs.
    const Transcriber transcriber =
        m_services.transcriber ? m_services.transcriber
                               : [this](QByteArray read, bool pdf) { return transcribe(std::move(read), pdf); };
    QCoro::Task<mail::AiReading> transcribing = transcriber(*bytes, kind == scans::Kind::pdf);
    const mail::AiReading reading = co_await guard(std::move(transcribing));
    // The reading stands without its cache; the next opening reads by AI again.
    try {
        QCoro::Task<> caching = m_storage.writeScan(cacheName, scans::cacheBytes(reading));
        co_await guard(std::move(caching));
    } catch (const platform::AppError &error) {
        qCWarning(scansLog, "a transcription was not kept: %s", error.what());
    }
    co_return scans::readTranscribed(name, reading);
}

QCoro::Task<platform::Json> AppState::readRepeatFile(QString id)
{
    const platform::Guard guard(this);
    const QString name = scans::nameOf(id);
    const std::optional<QByteArray> bytes = co_await guard(m_storage.readScan(name));
    // A missing file gives an empty object, not an error as in readScanFile, so callers can look
    // members up without a check of their own.
    if (!bytes)
        co_return platform::Json::object();
    co_return scans::repeatObject(*bytes);
}

QCoro::Task<QString> AppState::storeScan(QString name, QByteArray bytes)
{
    const platform::Guard guard(this);
    QCoro::Task<QString> storing = m_storage.createScan(std::move(name), std::move(bytes), scans::cacheSuffix());
    const QString stored = co_await guard(std::move(storing));
    // Listing comes before notify, so that whoever is notified finds the new scan in the list. An
    // exception here leaves the file stored.
    co_await guard(loadScans());
    notify();
    // Built from the name createScan returned, not the one asked for, so the id always leads to
    // the file really written.
    co_return scans::idPrefix() + stored;
}

QCoro::Task<QString> AppState::addScan(QByteArray bytes, bool pdf)
{
    // The ending is what records the kind: kindOf later works from the name alone.
    return storeScan(scanStem() + (pdf ? QStringLiteral(".pdf") : QStringLiteral(".jpg")), std::move(bytes));
}

QCoro::Task<QString> AppState::addText(QString text)
{
    return storeScan(scanStem() + QStringLiteral(".msg"), text.toUtf8());
}

QCoro::Task<QString> AppState::addVoice(QString title, QStringList lines)
{
    return storeScan(scanStem() + QStringLiteral(".voice"), scans::voiceBytes(title, lines));
}

QCoro::Task<std::optional<QString>> AppState::addRepeat(engine::Customer customer)
{
    const platform::Guard guard(this);
    QCoro::Task<QList<OrderStat>> loading = loadStats();
    const QList<OrderStat> records = co_await guard(std::move(loading));
    const std::optional<OrderStat> earlier = lastOrderOf(records, customer.name, customer.code);
    // Without an earlier order there is nothing to repeat, and no file is written.
    if (!earlier)
        co_return std::nullopt;
    QCoro::Task<QString> storing =
        storeScan(scanStem() + QStringLiteral(".repeat"), scans::repeatBytes(customer, *earlier));
    co_return co_await guard(std::move(storing));
}

QCoro::Task<std::optional<QString>> AppState::addShared(QList<SharedItem> items)
{
    // Items are stored one after the other. An exception part-way ends the loop but leaves the
    // earlier items stored. The result is the id of the first item stored, or none when all were
    // skipped.
    const platform::Guard guard(this);
    std::optional<QString> first;
    for (const SharedItem &item : items) {
        const scans::SharedAs as = scans::sharedAs(item);
        if (as == scans::SharedAs::skipped)
            continue;
        QString id;
        if (as == scans::SharedAs::text) {
            QCoro::Task<QString> adding = addText(item.value);
            id = co_await guard(std::move(adding));
        } else {
            const QString path = item.value;
            // The path is captured by value, so the background read holds its own copy.
            auto reading = platform::inBackground([path] { return scans::readSharedFile(path); });
            QByteArray bytes = co_await guard(std::move(reading));
            // Only photos are turned into JPEG; PDF bytes are stored as they were read, and the
            // flag given to addScan picks the matching ending.
            if (as == scans::SharedAs::photo) {
                QCoro::Task<QByteArray> shrinking = shrinkToJpeg(std::move(bytes));
                bytes = co_await guard(std::move(shrinking));
            }
            QCoro::Task<QString> adding = addScan(std::move(bytes), as == scans::SharedAs::pdf);
            id = co_await guard(std::move(adding));
        }
        if (!first)
            first = id;
    }
    co_return first;
}

QCoro::Task<std::optional<QString>> AppState::scanFromScanner()
{
    const platform::Guard guard(this);
    // The qualifier picks the free function; the bare name would find this member and call it
    // again without end.
    QCoro::Task<std::optional<QByteArray>> scanning = app::scanFromScanner();
    std::optional<QByteArray> page = co_await guard(std::move(scanning));
    if (!page)
        co_return std::nullopt;
    QCoro::Task<QByteArray> shrinking = shrinkToJpeg(std::move(*page));
    QByteArray photo = co_await guard(std::move(shrinking));
    QCoro::Task<QString> adding = addScan(std::move(photo));
    co_return co_await guard(std::move(adding));
}

QCoro::Task<> AppState::deleteScan(QString id)
{
    const platform::Guard guard(this);
    const QString name = scans::nameOf(id);
    // The cache first: stopped in between, a photo is left to be read afresh,
    // never a cache without its photo.
    QCoro::Task<> deletingCache = m_storage.writeScan(cacheNameOf(name), std::nullopt);
    co_await guard(std::move(deletingCache));
    QCoro::Task<> deleting = m_storage.writeScan(name, std::nullopt);
    co_await guard(std::move(deleting));
    // What is held in memory under the id goes only after both files were deleted, so a storage
    // error leaves it in place.
    m_readCache.remove(id);
    m_keptOrders.forget(id);
    co_await guard(loadScans());
    notify();
}

}  // namespace app
