/*
 * Keeps the connection to the user's mail and the inbox shown from it. connect builds a source
 * from the settings, puts it in m_source, moves the generation on and starts a refresh, which
 * lists scans and mails into m_scans and m_mails. Work that waits on a source holds on to the one
 * it began with and compares m_sourceGeneration afterwards, so that an answer from a replaced
 * source does not end up in the new account's state. Failures are kept as state for inboxError and
 * warning to put into words, and notify tells the views to look again.
 */
#include "app/app_state.h"

#include "app/storage/translation.h"
#include "app/storage/write_gate_p.h"
#include "app/system/error_text.h"
#include "app/system/program_info.h"
#include "app/system/single_flight_p.h"
#include "engine/text_keys.h"
#include "mail/demo_source.h"
#include "mail/imap_source.h"
#include "mail/messages_source.h"
#include "mail/microsoft_source.h"
#include "mail/multi_source.h"
#include "mail/no_mail_source.h"
#include "mail/outlook_source.h"
#include "mail/sign_in_step.h"
#include "platform/background.h"
#include "platform/lifetime_guard.h"

#include <QPointer>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace app {

namespace {

// At most this many opened ids are stored.
constexpr qsizetype storedIdsCap = 3000;

// Gives makers that need no waiting the same task type as those that first read a secret.
QCoro::Task<std::unique_ptr<mail::MailSource>> ready(std::unique_ptr<mail::MailSource> source)
{
    co_return source;
}

quint16 portOf(int port)
{
    // Clamped before the cast, which would otherwise wrap: 70000 becomes 65535 and not 4464, and
    // -1 becomes 0.
    return static_cast<quint16>(std::clamp(port, 0, 65535));
}

// Closing says goodbye: a source that fails at it keeps nothing from going on.
QCoro::Task<> closeQuietly(std::shared_ptr<mail::MailSource> source)
{
    try {
        // The shared pointer is held by this coroutine, so the source lives until its close has
        // ended even when nobody else keeps it.
        auto closing = source->close();
        co_await std::move(closing);
    } catch (...) {}
}

// Against an empty list before, nothing counts as new: not the first listing,
// nor the one after an empty inbox.
int newEntries(const QList<mail::MailHeader> &listed, const QSet<QString> &before)
{
    if (before.isEmpty())
        return 0;
    // Counted by id: with a and b known before, a listing of a, b and c gives 1. Entries that have
    // disappeared are not subtracted.
    return int(std::count_if(listed.cbegin(), listed.cend(),
                             [&before](const mail::MailHeader &header) { return !before.contains(header.id); }));
}

// Stable, so entries with the same date keep the order they came in; in allMails a scan then
// stands before a mail of the same moment.
void sortNewestFirst(QList<mail::MailHeader> &entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const mail::MailHeader &a, const mail::MailHeader &b) { return a.date > b.date; });
}

}  // namespace

// The makers read m_settings when they are called and not when they are registered, so a reconnect
// picks up changed settings without registering again.
void AppState::addBuiltInSourceMakers()
{
    m_sourceMakers.insert(QStringLiteral("none"), [] { return ready(std::make_unique<mail::NoMailSource>()); });
    m_sourceMakers.insert(QStringLiteral("imap"), [this] { return makeImapSource(); });
    m_sourceMakers.insert(QStringLiteral("outlook"),
                          [this] { return ready(mail::createOutlook(m_settings.outlookFolder)); });
    m_sourceMakers.insert(QStringLiteral("microsoft"), [this] { return makeMicrosoftSource(); });
}

// Without a stored token the source is still made, with nullopt in the token's place.
QCoro::Task<std::unique_ptr<mail::MailSource>> AppState::makeMicrosoftSource()
{
    const platform::Guard guard(this);
    auto reading = m_storage.secret(QStringLiteral("ms_refresh"));
    const std::optional<QString> refreshToken = co_await guard(std::move(reading));
    co_return mail::createMicrosoft(
        msClientId(), refreshToken, msTokenKeeper(),
        mail::MicrosoftMailbox{m_settings.msAccount, m_settings.msFolderId, m_settings.msFolderName});
}

// A source can outlive this object, for instance while it is closing. The QPointer turns null when
// the object is destroyed, and a token that comes later is dropped. The caller does not wait for
// the save, which runs in the background.
std::function<void(QString)> AppState::msTokenKeeper()
{
    return [self = QPointer<AppState>(this)](QString token) {
        if (self)
            platform::runInBackground(self->saveMsToken(std::move(token)));
    };
}

// Signs in, saves the account and returns the folders to choose from.
QCoro::Task<QList<std::pair<QString, QString>>> AppState::signInMicrosoft()
{
    const platform::Guard guard(this);
    // A source of its own, made without the stored token, so the sign-in does not lean on the
    // previous account and m_source is left alone. New tokens reach the secret store through the
    // keeper.
    const std::shared_ptr<mail::MicrosoftSource> source =
        mail::createMicrosoft(msClientId(), std::nullopt, msTokenKeeper());
    QCoro::Task<QString> signingIn = source->signIn();
    const QString account = co_await guard(std::move(signingIn));
    // Copied after the sign-in, which can take long: settings changed in the meantime are in the
    // copy and are not written back to older values.
    Settings settings = m_settings;
    settings.msAccount = account;
    QCoro::Task<> saving = saveSettings(std::move(settings));
    co_await guard(std::move(saving));
    mail::msSignInStep().set(QStringLiteral("Φάκελοι email…"));
    QCoro::Task<QList<std::pair<QString, QString>>> listing = source->folders();
    co_return co_await guard(std::move(listing));
}

QCoro::Task<> AppState::saveMsToken(QString token)
{
    co_await m_storage.setSecret(QStringLiteral("ms_refresh"), token);
}

QList<mail::MailHeader> AppState::allMails() const
{
    QList<mail::MailHeader> all = m_scans + m_mails;
    sortNewestFirst(all);
    return all;
}

// Set when the listing as a whole failed. Sources that failed inside a listing that succeeded are
// reported by warning instead.
std::optional<QString> AppState::inboxError() const
{
    if (!m_listFailure)
        return std::nullopt;
    return i18n::trf(QStringLiteral("Δεν ήταν δυνατή η ανάγνωση των email ({0}).\n{1}"), i18n::tr(m_listFailureLabel),
                     shownMessage(m_listFailure));
}

std::optional<QString> AppState::warning() const
{
    // The sources' texts are Greek like every other: shown in the display language.
    QStringList parts;
    for (const base::UserText &error : m_sourceErrors)
        parts.append(i18n::tr(error));
    if (m_scanFailure)
        parts.append(i18n::trf(QStringLiteral("Σαρώσεις: {0}"), shownMessage(m_scanFailure)));
    if (parts.isEmpty())
        return std::nullopt;
    return i18n::trf(QStringLiteral("Δεν διαβάστηκε: {0}"), parts.join(QStringLiteral("; ")));
}

// The new source takes the old one's place before the old one closes, so that
// nothing asked meanwhile meets a closed source; the new one is first listed
// once the old one has closed.
QCoro::Task<> AppState::connect()
{
    const platform::Guard guard(this);
    // Cleared before the source is built from the present settings. The refresh at the end then
    // finds the flag down and does not connect again, unless another configuration has been
    // applied meanwhile.
    m_companyReconnectPending = false;
    applyOcrSetting();
    auto building = buildSource();
    std::shared_ptr<mail::MailSource> built = co_await guard(std::move(building));
    std::shared_ptr<mail::MailSource> old = std::exchange(m_source, std::move(built));
    // Follows the exchange with no wait in between, so no other task can pair the new source with
    // the old generation.
    nextGeneration();
    // The cache goes by id, and an id of the old account could stand for something else in the new
    // one.
    m_readCache.clear();
    // The old account's entries would be read from the new one.
    m_mails.clear();
    notify();
    auto closing = closeQuietly(std::move(old));
    co_await guard(std::move(closing));
    auto refreshing = refresh();
    co_await guard(std::move(refreshing));
}

// The demo comes before everything else, so no mail settings or secrets are read for it. Otherwise
// the chosen source is made first, and a second mailbox and a relay are added when they are set
// up.
QCoro::Task<std::unique_ptr<mail::MailSource>> AppState::buildSource()
{
    const platform::Guard guard(this);
    if (demoMode())
        co_return std::make_unique<mail::DemoSource>(clock());
    const QString &setting = m_settings.mailKind;
    // A kind that no maker is registered for falls back to microsoft instead of failing.
    const QString kind = m_services.sourceMakers.contains(setting) || m_sourceMakers.contains(setting)
                             ? setting
                             : QStringLiteral("microsoft");
    // A maker supplied from outside through m_services goes before the built-in one of the same
    // name.
    auto making = m_services.sourceMakers.value(kind, m_sourceMakers.value(kind))();
    std::unique_ptr<mail::MailSource> primary = co_await guard(std::move(making));
    std::vector<mail::MultiSource::Extra> extras;
    if (m_settings.mail2 && !m_settings.mail2User.isEmpty()) {
        auto reading = m_storage.secret(QStringLiteral("imap2_password"));
        const std::optional<QString> password = co_await guard(std::move(reading));
        // Without a stored password the mailbox is still added, with an empty one, so the user can
        // hear of the failure. The relay below is left out when its key is missing.
        extras.emplace_back(QStringLiteral("2:"),
                            openImap(m_settings.mail2Host, m_settings.mail2Port, m_settings.mail2User,
                                     password.value_or(QString()), m_settings.mail2Folder));
    }
    if (!m_settings.relayUrl.isEmpty()) {
        auto reading = m_storage.secret(QStringLiteral("relay_key"));
        const std::optional<QString> key = co_await guard(std::move(reading));
        if (key && !key->isEmpty())
            extras.emplace_back(QStringLiteral("m:"), mail::createMessages(m_settings.relayUrl, *key, clock()));
    }
    if (extras.empty())
        co_return primary;
    co_return std::make_unique<mail::MultiSource>(std::move(primary), std::move(extras));
}

QCoro::Task<std::unique_ptr<mail::MailSource>> AppState::makeImapSource()
{
    const platform::Guard guard(this);
    auto reading = m_storage.secret(QStringLiteral("imap_password"));
    const std::optional<QString> password = co_await guard(std::move(reading));
    co_return std::unique_ptr<mail::MailSource>(openImap(m_settings.imapHost, m_settings.imapPort, m_settings.imapUser,
                                                         password.value_or(QString()), m_settings.imapFolder));
}

std::unique_ptr<mail::ImapSource> AppState::openImap(QString host, int port, QString user, QString password,
                                                     QString folder) const
{
    // An opener from m_services takes the place of the real one for the first mailbox, the second
    // and the test alike.
    const ImapOpener opener = m_services.imapOpener ? m_services.imapOpener : ImapOpener(mail::createImap);
    return opener(std::move(host), portOf(port), std::move(user), std::move(password), std::move(folder), clock());
}

QCoro::Task<> AppState::refresh()
{
    const platform::Guard guard(this);
    auto running = m_refreshes->run();
    co_await guard(std::move(running));
    // A company configuration applied during the run rebuilds the sources, out
    // here: inside the run, connect's own refresh would wait for the run itself.
    if (!m_companyReconnectPending)
        co_return;
    auto connecting = connect();
    co_await guard(std::move(connecting));
}

// One whole refresh: account step, scans, then mail. The scans and the mail fail separately, so a
// broken scan folder does not keep the mail from being listed, nor the other way round.
QCoro::Task<> AppState::refreshOnce()
{
    const platform::Guard guard(this);
    QCoro::Task<WriteGate::Pass> entering = m_writeGate->enter();
    // The pass is held until the run ends. m_loading goes up after it is given, so a run still
    // waiting at the gate does not show as loading.
    const WriteGate::Pass pass = co_await guard(std::move(entering));
    m_loading = true;
    m_listFailure = {};
    m_listFailureLabel.clear();
    m_sourceErrors.clear();
    m_scanFailure = {};
    notify();
    auto accountStep = refreshAccount();
    co_await guard(std::move(accountStep));
    // A run belongs to the source it began with, however long the scans take.
    const std::shared_ptr<mail::MailSource> source = m_source;
    const quint64 generation = m_sourceGeneration;
    try {
        auto scanning = loadScans();
        co_await guard(std::move(scanning));
    } catch (const std::exception &) {
        m_scanFailure = std::current_exception();
    }
    // Just the ids of m_mails: new scans do not add to m_newCount, and after connect has emptied
    // the list the first listing counts as 0 new.
    QSet<QString> before;
    for (const mail::MailHeader &header : std::as_const(m_mails))
        before.insert(header.id);
    try {
        auto listing = source->list(m_settings.days);
        QList<mail::MailHeader> listed = co_await guard(std::move(listing));
        // If connect replaced the source during the listing, the answer is dropped whole, count
        // and time included; the failure branch below does the same.
        if (generation == m_sourceGeneration) {
            m_newCount = newEntries(listed, before);
            m_mails = std::move(listed);
            m_lastRefresh = clock().now().toLocalTime();
            m_sourceErrors = source->errors();
        }
    } catch (const std::exception &) {
        if (generation == m_sourceGeneration) {
            m_listFailure = std::current_exception();
            m_listFailureLabel = source->label();
        }
    }
    m_loading = false;
    notify();
}

// Opening is noted in three steps: in memory, in storage, then on the mail server if the settings
// ask for it. A failure in the last two does not undo the first.
QCoro::Task<> AppState::markOpened(QString id)
{
    const platform::Guard guard(this);
    if (m_readIds.contains(id))
        co_return;
    // Added before the first wait, so a second call for the same id returns at once and does not
    // write or mark again.
    m_readIds.add(id);
    const std::shared_ptr<mail::MailSource> source = m_source;
    const quint64 generation = m_sourceGeneration;
    try {
        auto writing = m_storage.writeJson(QStringLiteral("read"), idsDocument(m_readIds));
        co_await guard(std::move(writing));
    } catch (const std::exception &) {
        // Upkeep: the entry stays opened for this run.
    }
    notify();
    // An id of the previous account must not be marked on the next one.
    if (!m_settings.markRead || isScan(id) || generation != m_sourceGeneration)
        co_return;
    try {
        auto marking = source->markOpened(id);
        co_await guard(std::move(marking));
    } catch (const std::exception &) {
        // The entry is opened here whether or not its server heard of it.
    }
}

// Walks from the newest id backwards until the cap: of 3005 ids the newest 3000 are stored and the
// 5 oldest are left out. The document therefore lists the newest first, the reverse of
// oldestFirst.
platform::Json AppState::idsDocument(const OrderedIds &ids)
{
    platform::Json list = platform::Json::array();
    const QStringList &oldestFirst = ids.oldestFirst();
    for (auto it = oldestFirst.crbegin(); it != oldestFirst.crend() && qsizetype(list.size()) < storedIdsCap; ++it)
        list.push_back(platform::toUtf8(*it));
    return {{"ids", std::move(list)}};
}

// Answers from the cache when it can. A read that throws never gets as far as the insert, so the
// next call tries again.
QCoro::Task<mail::MailRead> AppState::readMail(QString id)
{
    const platform::Guard guard(this);
    if (const auto cached = m_readCache.constFind(id); cached != m_readCache.cend())
        co_return *cached;
    const std::shared_ptr<mail::MailSource> source = m_source;
    const quint64 generation = m_sourceGeneration;
    mail::MailRead read;
    // Scans are read through readScanFile and not through the mail source, so they open whichever
    // account is connected.
    if (isScan(id)) {
        auto reading = readScanFile(id);
        read = co_await guard(std::move(reading));
    } else {
        auto reading = source->read(id);
        read = co_await guard(std::move(reading));
    }
    // A read of the previous connection does not fill this one's cache.
    if (generation == m_sourceGeneration)
        m_readCache.insert(id, read);
    co_return read;
}

// Scans and relay messages, known by the m: prefix that buildSource gives them, count without a
// look at the text. For the rest the subject decides, and failing that the sender's address,
// through isShared.
bool AppState::isOrder(const mail::MailHeader &header) const
{
    if (isScan(header.id) || header.id.startsWith(QStringLiteral("m:")))
        return true;
    // The words below are compared exactly, so they must be written the way norm leaves a text.
    // They are searched for as parts of the subject: ΠΑΡΑΓΓΕΛ also finds ΠΑΡΑΓΓΕΛΙΑ and
    // ΠΑΡΑΓΓΕΛΙΕΣ.
    const QString subject = engine::norm(header.subject);
    for (const QString &word : {QStringLiteral("ΠΑΡΑΓΓΕΛ"), QStringLiteral("ORDER"), QStringLiteral("ΣΥΜΠΛΗΡΩΜ")})
        if (subject.contains(word))
            return true;
    return m_store.isShared(header.fromEmail);
}

// setSecret can answer false without throwing. That is turned into an error here, or the user
// would take the password for saved. The source in use is not rebuilt; makeImapSource reads the
// new password the next time it runs.
QCoro::Task<> AppState::setImapPassword(QString value)
{
    auto storing = m_storage.setSecret(QStringLiteral("imap_password"), std::move(value));
    const bool stored = co_await std::move(storing);
    if (!stored)
        throw platform::AppError(QStringLiteral("Ο κωδικός του email δεν αποθηκεύτηκε στη συσκευή. Δοκιμάστε ξανά."));
}

// Kept under a name of its own, which buildSource reads for the second mailbox, so the two
// passwords do not replace each other.
QCoro::Task<> AppState::setImap2Password(QString value)
{
    auto storing = m_storage.setSecret(QStringLiteral("imap2_password"), std::move(value));
    const bool stored = co_await std::move(storing);
    if (!stored)
        throw platform::AppError(
            QStringLiteral("Ο κωδικός του δεύτερου email δεν αποθηκεύτηκε στη συσκευή. Δοκιμάστε ξανά."));
}

// Tries the details on a separate connection and returns its folders, without storing anything or
// touching m_source. It needs no guard, because nothing of this object is used after the first
// wait.
QCoro::Task<QList<std::pair<QString, QString>>> AppState::testImap(QString host, int port, QString user,
                                                                   QString password)
{
    const std::shared_ptr<mail::ImapSource> probe = openImap(host, port, user, password, QStringLiteral("INBOX"));
    QList<std::pair<QString, QString>> folders;
    std::exception_ptr failure;
    try {
        auto listing = probe->folders();
        folders = co_await std::move(listing);
    } catch (...) {
        // C++ does not allow co_await inside a catch block. The failure is therefore kept, the
        // probe is closed below on both paths, and the error is thrown again after that.
        failure = std::current_exception();
    }
    auto closing = closeQuietly(probe);
    co_await std::move(closing);
    if (failure)
        std::rethrow_exception(failure);
    co_return folders;
}

}  // namespace app
