/*
 * Takes over customers handed off by the maker service and reports back what became of their
 * orders. A claimed code yields a reply, which addTradeloomOrder stores as a repeat scan, with the
 * code kept as a secret. Once such an order has left, recordStat calls queueTradeloomState, which
 * writes the state to a pending document and starts a flush. The hand-off id ties the scan, the
 * secret and the pending entry together. An entry leaves the document only after its report went
 * through.
 */
#include "app/app_state.h"

#include "app/account/account_client.h"
#include "app/account/tradeloom_client.h"
#include "app/scans/scan_files_p.h"
#include "app/system/single_flight_p.h"
#include "engine/analysis.h"
#include "engine/expressions.h"
#include "engine/format_error.h"
#include "platform/background.h"
#include "platform/background_work.h"
#include "platform/errors.h"
#include "platform/lifetime_guard.h"

#include <utility>

namespace app {

namespace {

QString pendingDocument()
{
    return QStringLiteral("tradeloom_pending");
}

QString codeSecret(const QString &handOffId)
{
    // One secret for each hand-off; the flush finds the code again from the id that keys the
    // pending entry.
    return QStringLiteral("tradeloom_") + handOffId;
}

platform::AccountError signInForHandOffs()
{
    return platform::AccountError(QStringLiteral("Συνδεθείτε με τον λογαριασμό Kolvex για τη μεταφορά πελατών."));
}

// The state the maker service knows for the way the order left.
QString reportedState(const QString &via)
{
    // The mapping is total: "pylon" becomes "erp", "sent" stays, and any other way, such as
    // "export", counts as "exported".
    if (via == QStringLiteral("pylon"))
        return QStringLiteral("erp");
    if (via == QStringLiteral("sent"))
        return QStringLiteral("sent");
    return QStringLiteral("exported");
}

platform::Json memberOr(const platform::Json &object, const char *key)
{
    // A missing member reads as null, so callers test the type of the result and not whether the
    // member exists. The result is a copy and does not depend on the object.
    const auto found = object.find(key);
    return found == object.end() ? platform::Json() : *found;
}

}  // namespace

QCoro::Task<std::shared_ptr<TradeloomClient>> AppState::tradeloomClient()
{
    const platform::Guard guard(this);
    // The session must be restored before it is looked at, or a stored sign-in would be taken for
    // none.
    co_await guard(restoreSession());
    if (!m_session)
        throw signInForHandOffs();
    // Worked on as a copy, because the member may change while the renewal is awaited.
    AccountSession session = *m_session;
    if (session.expired(clock().now())) {
        QCoro::Task<std::optional<AccountSession>> renewing = renewedSession();
        const std::optional<AccountSession> renewed = co_await guard(std::move(renewing));
        // A failed renewal ends in the same sign-in error as having no session at all.
        if (!renewed)
            throw signInForHandOffs();
        session = *renewed;
    }
    co_return std::make_shared<TradeloomClient>(std::move(session), m_installationCode, m_services.makerService);
}

QCoro::Task<platform::Json> AppState::claimTradeloom(QString code)
{
    QCoro::Task<std::shared_ptr<TradeloomClient>> making = tradeloomClient();
    // The local pointer keeps the client alive until its request has finished.
    const std::shared_ptr<TradeloomClient> client = co_await std::move(making);
    QCoro::Task<platform::Json> claiming = client->request(std::move(code));
    co_return co_await std::move(claiming);
}

QCoro::Task<QString> AppState::addTradeloomOrder(QString code, platform::Json reply, engine::Customer customer)
{
    // Whole value only: PCRE2's "$" would let a line feed into the file name.
    static const QRegularExpression handOffId = engine::reFull(QStringLiteral("[0-9a-f-]{36}"));
    const QString id = platform::textAt(reply, "handoff_id");
    // Checked before anything is stored, since both the scan's file name and the secret's name are
    // built from this id.
    if (!handOffId.match(id).hasMatch())
        throw platform::AppError(QStringLiteral("Μη έγκυρη μεταφορά."));
    const platform::Guard guard(this);
    const QString name = handOffScanName(id);
    // The name depends on the id alone, so taking the same hand-off twice leads to the same file.
    // The second call changes neither file nor secret and returns the id of the existing scan.
    const std::optional<QByteArray> existing = co_await guard(m_storage.readScan(name));
    if (!existing) {
        // Without the code kept, the order's state could never be reported.
        const bool kept = co_await guard(m_storage.setSecret(codeSecret(id), code));
        if (!kept)
            throw platform::AppError(QStringLiteral("Ο κωδικός μεταφοράς δεν φυλάχτηκε στη συσκευή. Δοκιμάστε ξανά."));
        const platform::Json contact = memberOr(reply, "customer");
        // There is no earlier order to repeat, so the rows are empty. The "tradeloom" flag and
        // "tradeloom_id" are what queueTradeloomState looks for when the order leaves; the
        // business id stays null unless the reply holds a customer object.
        const platform::Json file = {
            {"c", platform::toUtf8(customer.name)},
            {"cc", platform::toUtf8(customer.code)},
            {"rows", platform::Json::array()},
            {"tradeloom", true},
            {"tradeloom_contact", contact},
            {"tradeloom_id", platform::toUtf8(id)},
            {"tradeloom_team", memberOr(reply, "team_id")},
            {"tradeloom_business", contact.is_object() ? memberOr(contact, "business_id") : platform::Json()},
        };
        // Written after the secret, so a file that exists means its code was kept. If this write
        // fails, the next call finds no file and goes through both steps again.
        co_await guard(m_storage.writeScan(name, platform::encodeJson(file)));
        co_await guard(loadScans());
        notify();
    }
    co_return scans::idPrefix() + name;
}

QCoro::Task<> AppState::addWrittenTradeloomProducts(std::shared_ptr<Order> order, QString text)
{
    if (!m_catalog)
        throw engine::FormatError(QStringLiteral("Φόρτωσε πρώτα τον κατάλογο ειδών."));
    QStringList lines;
    // Blank lines are dropped and the rest trimmed: "A", an empty line and " B " give the two
    // lines "A" and "B".
    for (const QString &line : text.split(u'\n')) {
        if (const QString trimmed = line.trimmed(); !trimmed.isEmpty())
            lines.append(trimmed);
    }
    if (lines.isEmpty())
        co_return;
    const platform::Guard guard(this);
    // The work captures its inputs by value, including a copy of the learned store, so edits made
    // on the page meanwhile do not reach it.
    auto working =
        platform::inBackground([lines, scope = order->customer ? std::optional(order->customer->name) : std::nullopt,
                                catalog = m_catalog, store = m_store, orderNo = order->orderNo] {
            return engine::analyze(lines, scope, *catalog, store, orderNo);
        });
    QList<engine::Row> rows = co_await guard(std::move(working));
    // Rows typed for an order that the page no longer holds would land nowhere seen.
    if (order != m_currentOrder)
        co_return;
    // No wait lies between the check above and the appends, so the order cannot be replaced in
    // between, and its lines and rows grow together.
    adoptRows(rows);
    order->read.lines.append(lines);
    order->rows.append(rows);
}

QCoro::Task<> AppState::queueTradeloomState(Order order, QString via)
{
    // Only a repeat scan can carry a hand-off, so other orders leave before any file is read.
    if (!isRepeat(order.header.id))
        co_return;
    const platform::Guard guard(this);
    QCoro::Task<platform::Json> reading = readRepeatFile(order.header.id);
    const platform::Json data = co_await guard(std::move(reading));
    const QString id = platform::textAt(data, "tradeloom_id");
    if (!platform::flagAt(data, "tradeloom") || id.isEmpty())
        co_return;
    platform::Json pending = m_storage.readJson(pendingDocument());
    // A document that is missing or not an object starts as an empty queue.
    if (!pending.is_object())
        pending = platform::Json::object();
    // Keyed by the id, so sending the same order again replaces its earlier entry. An order of 12
    // rows that left as "sent" is queued with the state "sent" and 12 lines.
    pending[platform::toUtf8(id)] = {{"state", platform::toUtf8(reportedState(via))}, {"lines", order.rows.size()}};
    // Awaited before the flush starts, so that the flush finds this entry.
    co_await guard(m_storage.writeJson(pendingDocument(), std::move(pending)));
    // Not awaited: the clerk need not wait for the report, and an entry that fails stays in the
    // document.
    platform::runInBackground(flushTradeloomStatus());
}

QCoro::Task<> AppState::flushTradeloomStatus()
{
    // Made at the first call and then kept, since only a shared object can know of a flush that is
    // already running.
    if (!m_tradeloomFlushes)
        m_tradeloomFlushes = std::make_unique<SingleFlight>([this] { return flushTradeloomOnce(); });
    QCoro::Task<> flushing = m_tradeloomFlushes->run();
    co_await std::move(flushing);
}

// Each reported entry is taken out of the queue as it is now, so that a state
// queued while the report was under way stays queued for the next run.
QCoro::Task<> AppState::flushTradeloomOnce()
{
    const platform::Guard guard(this);
    // The loop walks this snapshot while the document itself is read and rewritten, so taking an
    // entry out does not disturb the iterator.
    const platform::Json queued = m_storage.readJson(pendingDocument());
    if (!queued.is_object())
        co_return;
    std::shared_ptr<TradeloomClient> client;
    try {
        for (auto entry = queued.begin(); entry != queued.end(); ++entry) {
            const QString id = platform::fromUtf8(entry.key());
            QCoro::Task<std::optional<QString>> reading = m_storage.secret(codeSecret(id));
            const std::optional<QString> code = co_await guard(std::move(reading));
            // An entry without its code cannot be reported; it stays queued and does not hold up
            // the others.
            if (!code)
                continue;
            // Made for the first entry that has a code and then reused, so an empty queue never
            // asks for a sign-in.
            if (!client) {
                QCoro::Task<std::shared_ptr<TradeloomClient>> making = tradeloomClient();
                client = co_await guard(std::move(making));
            }
            const platform::Json lines = memberOr(entry.value(), "lines");
            QCoro::Task<platform::Json> reporting = client->request(*code, platform::textAt(entry.value(), "state"),
                                                                    lines.is_number_integer() ? lines.get<int>() : 0);
            co_await guard(std::move(reporting));
            platform::Json current = m_storage.readJson(pendingDocument());
            // If "sent" was reported while the entry became "exported", the two differ and the new
            // one stays. An entry already gone needs no write.
            const auto now = current.find(entry.key());
            if (now == current.end() || *now != entry.value())
                continue;
            current.erase(now);
            co_await guard(m_storage.writeJson(pendingDocument(), std::move(current)));
        }
    } catch (const std::exception &) {
        // The failed entry and those after it wait for the next recording.
    }
}

}  // namespace app
