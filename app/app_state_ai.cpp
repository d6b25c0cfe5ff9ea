/*
 * Reads photos and PDFs with a local model or a cloud provider, and keeps the keys, log and
 * corrections that this needs. Applying the settings installs a hook for the mail code; the hook
 * leads to transcribe, which picks the local path, the cloud path, or the local one with the cloud
 * as fallback. The local path adds hints made from order statistics and from corrections the clerk
 * made earlier. The cloud path writes a log entry before it sends anything. The AI services are
 * created on first use and shared through m_services.
 */
#include "app/app_state.h"

#include "ai/ai_log.h"
#include "ai/cloud_ai.h"
#include "ai/local_ai.h"
#include "ai/providers.h"
#include "ai/transcript.h"
#include "ai/vision.h"
#include "app/orders/images.h"
#include "app/orders/ocr_page.h"
#include "app/scans/scan_files_p.h"
#include "app/stats/stats_totals.h"
#include "app/system/local_server.h"
#include "engine/text_keys.h"
#include "mail/pdf_text.h"
#include "platform/background.h"
#include "platform/lifetime_guard.h"

#include <QPointer>

#include <cmath>

namespace app {

namespace {

const QString fixesDocument = QStringLiteral("ocr_fixes");
// Both limits bound the hints given to the local model: the 40 newest corrections, and up to 60
// product names ranked by count.
constexpr qsizetype fixesCap = 40;
constexpr qsizetype hintProductCount = 60;

// One secret for each provider, so switching providers keeps the other keys: "abc" is stored under
// "ai_key_abc".
QString keySecret(const QString &provider)
{
    return QStringLiteral("ai_key_") + provider;
}

// Photos and PDFs are read by AI; messages, dictation and repeats are the clerk's own text.
bool isReadByAi(const QString &id)
{
    if (!AppState::isScan(id))
        return false;
    // The prefix is cut only after isScan has accepted the id. What remains is judged by its
    // ending: "7.msg" is the clerk's own text, "7.jpg" counts as read by AI.
    const QString name = id.mid(scans::idPrefix().size());
    return !name.endsWith(QStringLiteral(".msg")) && !name.endsWith(QStringLiteral(".voice"))
           && !name.endsWith(QStringLiteral(".repeat"));
}

// A reading whose state closed meanwhile: the program is ending.
platform::CloudAiError stateGone()
{
    return platform::CloudAiError(QStringLiteral("Η ανάγνωση με AI δεν είναι διαθέσιμη αυτή τη στιγμή."));
}

}  // namespace

// Without a provider it reads the key of the one selected in the settings. A missing key comes
// back as an empty string, not as an error.
QCoro::Task<QString> AppState::aiKey(std::optional<QString> provider)
{
    QCoro::Task<std::optional<QString>> reading = m_storage.secret(keySecret(provider.value_or(m_settings.aiProvider)));
    const std::optional<QString> key = co_await std::move(reading);
    co_return key.value_or(QString());
}

// An empty key is passed to storage as nullopt instead of being stored as an empty text. A write
// that reports failure becomes an exception, so the user learns that the key was not kept.
QCoro::Task<> AppState::setAiKey(QString provider, QString key)
{
    QCoro::Task<bool> writing =
        m_storage.setSecret(keySecret(provider), key.isEmpty() ? std::nullopt : std::optional<QString>(key));
    const bool stored = co_await std::move(writing);
    if (!stored)
        throw platform::CloudAiError(QStringLiteral("Το κλειδί API δεν αποθηκεύτηκε στη συσκευή. Δοκιμάστε ξανά."));
}

QCoro::Task<> AppState::logAi(QString provider, QString kind, QString text)
{
    if (!m_aiLog)
        m_aiLog = std::make_shared<ai::AiLog>();
    // Shared, so that an append under way outlives the state.
    const std::shared_ptr<ai::AiLog> log = m_aiLog;
    QCoro::Task<> appending = log->append(
        m_storage.supportDir(), ai::aiLogEntry(clock().now().toTimeZone(clock().timeZone()), provider, kind, text));
    co_await std::move(appending);
}

QCoro::Task<QList<platform::Json>> AppState::aiLog()
{
    if (!m_aiLog)
        m_aiLog = std::make_shared<ai::AiLog>();
    const std::shared_ptr<ai::AiLog> log = m_aiLog;
    QCoro::Task<QList<platform::Json>> reading = log->entries(m_storage.supportDir());
    co_return co_await std::move(reading);
}

// Uses an instance already placed in m_services and creates one only when there is none. The
// result refers to the member, so coroutines copy the pointer before they wait.
const std::shared_ptr<ai::CloudAi> &AppState::cloudAi()
{
    if (!m_services.cloudAi)
        m_services.cloudAi = std::make_shared<ai::CloudAi>();
    return m_services.cloudAi;
}

const std::shared_ptr<ai::LocalAi> &AppState::localAi()
{
    if (!m_services.localAi) {
        m_services.localAi = std::make_shared<ai::LocalAi>();
        // Set only on an instance made here; one supplied from outside keeps its own setup.
        m_services.localAi->setStarter(ollamaStarter());
    }
    return m_services.localAi;
}

// A model chosen in the settings wins, then one picked from the remembered list, and only then is
// the server asked.
QCoro::Task<QString> AppState::localVisionModel()
{
    const QString chosen = m_settings.aiModels.value(QStringLiteral("local_vision"));
    if (!chosen.isEmpty())
        co_return chosen;
    if (m_localModels)
        co_return ai::pickVisionModel(*m_localModels);
    const platform::Guard guard(this);
    const std::shared_ptr<ai::LocalAi> local = localAi();
    QCoro::Task<ai::LocalStatus> asking = local->status();
    const ai::LocalStatus status = co_await guard(std::move(asking));
    // A server that did not answer lists nothing: the next reading asks again.
    if (status.running)
        m_localModels = status.models;
    co_return ai::pickVisionModel(status.models);
}

// Runs at most once for this state. The flag is set after the conditions pass, so a call made
// while AI reading is off does not use up the one start, and a later settings change can still
// trigger it.
void AppState::startLocalWarmUp()
{
    if (m_localWarmUpStarted || !m_isDesktop || !m_settings.aiOcr)
        return;
    if (m_settings.aiProvider != ai::localProvider && !m_settings.aiLocalFirst && !m_settings.aiLocalOnly)
        return;
    m_localWarmUpStarted = true;
    // Not awaited, so applying the settings does not wait for the model to load.
    platform::runInBackground(warmUpVisionModel());
}

QCoro::Task<> AppState::warmUpVisionModel()
{
    const std::shared_ptr<ai::LocalAi> local = localAi();
    QCoro::Task<QString> choosing = localVisionModel();
    const QString model = co_await std::move(choosing);
    QCoro::Task<> warming = local->warmUp(model);
    co_await std::move(warming);
}

// To be called again whenever the AI reading setting changes, since the hook is installed or
// removed only here.
void AppState::applyOcrSetting()
{
    startLocalWarmUp();
    if (!m_settings.aiOcr) {
        mail::aiReadingHook() = nullptr;
        return;
    }
    // The hook can outlive this object, so it holds a QPointer and throws once the state is gone.
    // Whether the bytes are a PDF is judged by the name alone, ignoring case: "Order.PDF" counts.
    mail::aiReadingHook() = [self = QPointer<AppState>(this)](QByteArray bytes,
                                                              QString name) -> QCoro::Task<mail::AiReading> {
        if (!self)
            throw stateGone();
        return self->transcribe(std::move(bytes), name.toLower().endsWith(QStringLiteral(".pdf")));
    };
}

QCoro::Task<mail::AiReading> AppState::transcribe(QByteArray bytes, bool isPdf)
{
    const platform::Guard guard(this);
    // Copied once, so that the log entry, the key and the model all belong to the same provider
    // even if the settings change during the waits.
    const QString provider = m_settings.aiProvider;
    if (provider == ai::localProvider) {
        QCoro::Task<mail::AiReading> reading = localReading(std::move(bytes), isPdf);
        co_return co_await guard(std::move(reading));
    }
    // With a cloud provider selected, the local-only setting refuses here, before anything is
    // logged or sent.
    if (m_settings.aiLocalOnly)
        throw platform::CloudAiError(ai::localOnlyRefusal);
    if (m_isDesktop && m_settings.aiLocalFirst) {
        std::optional<mail::AiReading> local;
        try {
            // The bytes are copied, not moved, because the cloud path below still needs them if
            // the local reading fails. QByteArray shares its data, so the copy is cheap.
            QCoro::Task<mail::AiReading> reading = localReading(bytes, isPdf);
            local = co_await guard(std::move(reading));
        } catch (const std::exception &) {
            // The cloud is asked instead.
        }
        // A local reading without lines counts as a failure, and the cloud is asked.
        if (local && !local->lines.isEmpty())
            co_return *local;
    }
    QByteArray data;
    if (isPdf) {
        data = std::move(bytes);
    } else {
        QCoro::Task<QByteArray> shrinking = shrinkToJpeg(std::move(bytes));
        data = co_await guard(std::move(shrinking));
    }
    // Measured after shrinking, so the log shows the size that is sent. Rounded to the nearest KB:
    // 1536 bytes give 1.5 and are logged as 2, while 500 bytes are logged as 0.
    const QString size = QString::number(std::lround(double(data.size()) / 1024));
    const QString described =
        isPdf ? QStringLiteral("Αρχείο PDF, ") + size + QStringLiteral(" KB")
              : QStringLiteral("Φωτογραφία (χωρίς στοιχεία τοποθεσίας/συσκευής), ") + size + QStringLiteral(" KB");
    // Logged before it is sent, whatever comes of it.
    QCoro::Task<> logging =
        logAi(provider, isPdf ? QStringLiteral("ανάγνωση PDF") : QStringLiteral("ανάγνωση φωτογραφίας"), described);
    co_await guard(std::move(logging));
    QCoro::Task<QString> keying = aiKey(provider);
    const QString key = co_await guard(std::move(keying));
    const std::shared_ptr<ai::CloudAi> cloud = cloudAi();
    // When no model is set for this provider, the model name passed is empty.
    QCoro::Task<mail::AiReading> reading =
        ai::transcribe(*cloud, provider, key, m_settings.aiModels.value(provider), std::move(data), isPdf);
    co_return co_await guard(std::move(reading));
}

// The local model gets page images, so a PDF is rendered to pictures first, while a photo is
// shrunk and becomes the only page. Each page is then cleaned in place, which keeps the page
// order.
QCoro::Task<mail::AiReading> AppState::localReading(QByteArray bytes, bool isPdf)
{
    const platform::Guard guard(this);
    const std::shared_ptr<ai::LocalAi> local = localAi();
    QList<QByteArray> pages;
    if (isPdf) {
        QCoro::Task<QList<QByteArray>> rendering = mail::pdfImages(std::move(bytes));
        pages = co_await guard(std::move(rendering));
    } else {
        QCoro::Task<QByteArray> shrinking = shrinkToJpeg(std::move(bytes));
        pages.append(co_await guard(std::move(shrinking)));
    }
    for (QByteArray &page : pages) {
        QCoro::Task<QByteArray> cleaning = cleanForOcr(std::move(page));
        page = co_await guard(std::move(cleaning));
    }
    QCoro::Task<QString> choosing = localVisionModel();
    const QString model = co_await guard(std::move(choosing));
    QCoro::Task<QStringList> hinting = hintProducts();
    const QStringList products = co_await guard(std::move(hinting));
    const QString hints = ai::ocrHints(products, ocrFixes());
    QCoro::Task<mail::AiReading> reading = ai::localTranscribe(*local, std::move(pages), hints, model);
    co_return co_await guard(std::move(reading));
}

// Product names from the order statistics, ranked by how often each item was counted; they tell
// the model which words to expect.
QCoro::Task<QStringList> AppState::hintProducts()
{
    const platform::Guard guard(this);
    QCoro::Task<QList<OrderStat>> loading = loadStats();
    const QList<OrderStat> records = co_await guard(std::move(loading));
    QStringList names;
    const Totals totals = Totals::of(records, clock());
    for (const auto &[code, item] : Totals::top(
             totals.byItem, [](const Totals::ItemCount &counted) { return counted.count; }, hintProductCount))
        names.append(item.name);
    co_return names;
}

// Reads pairs of the read text and the meant name from the list under "f". A missing or malformed
// list gives no fixes, and an entry with fewer than two elements is skipped.
QList<std::pair<QString, QString>> AppState::ocrFixes() const
{
    QList<std::pair<QString, QString>> fixes;
    const platform::Json stored = m_storage.readJson(fixesDocument);
    const auto list = stored.find("f");
    if (list == stored.end() || !list->is_array())
        return fixes;
    for (const platform::Json &pair : *list)
        if (pair.is_array() && pair.size() >= 2)
            fixes.append({platform::textForm(pair[0]), platform::textForm(pair[1])});
    return fixes;
}

QCoro::Task<> AppState::rememberOcrFix(Order order, engine::Row row)
{
    if (!isReadByAi(order.header.id))
        co_return;
    const QString read = row.src.trimmed();
    const QString meant = row.name;
    // Nothing is learned when either text is empty or when both are equal once normalised, since
    // such a pair would teach the model nothing.
    if (read.isEmpty() || meant.isEmpty() || engine::norm(read) == engine::norm(meant))
        co_return;
    QList<std::pair<QString, QString>> fixes = ocrFixes();
    const QString key = engine::norm(read);
    // An earlier fix for the same normalised reading is removed and the new one goes to the end,
    // so the latest meaning wins and the list stays ordered from oldest to newest.
    fixes.removeIf([&key](const auto &fix) { return engine::norm(fix.first) == key; });
    fixes.append({read, meant});
    // Drops from the front, where the oldest are: with 41 fixes, the first one goes.
    if (fixes.size() > fixesCap)
        fixes.remove(0, fixes.size() - fixesCap);
    platform::Json list = platform::Json::array();
    for (const auto &[wasRead, wasMeant] : fixes)
        list.push_back(platform::Json::array({platform::toUtf8(wasRead), platform::toUtf8(wasMeant)}));
    platform::Json document = {{"f", std::move(list)}};
    try {
        QCoro::Task<> writing = m_storage.writeJson(fixesDocument, std::move(document));
        co_await std::move(writing);
    } catch (const platform::AppError &) {
        // The correction stands without it.
    }
}

}  // namespace app
