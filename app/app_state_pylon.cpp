/*
 * Exchanges data with the Pylon ERP: it sends orders and brings in items and customers. An order
 * takes one of two routes, chosen by the stored settings: through a relay with the access token of
 * the signed-in session, or directly through a Pylon object that uses the password kept as a
 * secret. An import downloads the rows of a script, builds a workbook from them in the background
 * and passes it to importFile. Items come first and must succeed, while a failure of the customers
 * is only reported in the result text.
 */
#include "app/account/account_client.h"
#include "app/app_state.h"
#include "app/orders/delivery_date.h"
#include "app/orders/workbook.h"
#include "app/pylon/pylon.h"
#include "app/pylon/pylon_import_p.h"
#include "app/pylon/pylon_relay_p.h"
#include "app/storage/translation.h"
#include "app/system/error_text.h"
#include "platform/background_work.h"
#include "platform/errors.h"
#include "platform/lifetime_guard.h"

namespace app {

namespace {

QString pylonPasswordSecret()
{
    // The name is kept in one place, because storing, checking, testing, sending and importing
    // must all reach the same secret.
    return QStringLiteral("pylon_password");
}

// Both scripts of an import together; beyond it the buttons would stay busy
// for hours on a server that answers slowly.
constexpr std::chrono::minutes importLimit{15};

// The delivery date, the customer's order number and the mail's subject, as
// far as the order has them.
QString pylonRemarks(const Order &order)
{
    // Only the parts that exist are joined, so no separator is left over: order number 45 and
    // subject "Weekly" without a date give "Αρ. 45 · Weekly", and an order with none of the three
    // gives an empty text.
    QStringList parts;
    if (order.delivery)
        parts.append(QStringLiteral("Παράδοση ") + deliveryDmy(*order.delivery));
    if (!order.orderNo.isEmpty())
        parts.append(QStringLiteral("Αρ. ") + order.orderNo);
    if (!order.read.subject.isEmpty())
        parts.append(order.read.subject);
    return parts.join(QStringLiteral(" · "));
}

// The relay answers only for a signed-in maker account: its access token
// names the company.
QCoro::Task<PylonRelay> relayOf(AppState *state)
{
    const platform::Guard guard(state);
    // Asked before validSession, so that a user who is not signed in gets this instruction.
    if (!state->session())
        throw platform::PylonError(QStringLiteral(
            "Για το Pylon μέσω Kolvex συνδεθείτε πρώτα με τον λογαριασμό Kolvex (Ρυθμίσεις → Λογαριασμός)."));
    QCoro::Task<AccountSession> validating = state->validSession();
    const AccountSession session = co_await guard(std::move(validating));
    // The token comes from the session just validated, not from the one looked at above.
    co_return PylonRelay{.base = state->services().makerService.base, .credential = session.accessToken};
}

// One script downloaded and imported as the export file of its kind; the
// import's count text.
QCoro::Task<QString> importScript(AppState *state, std::shared_ptr<Pylon> pylon, ErpFile kind, QString script,
                                  QList<PylonColumn> columns)
{
    const platform::Guard guard(state);
    QCoro::Task<QList<platform::Json>> fetching = pylon->getAll(script);
    QList<platform::Json> rows = co_await guard(std::move(fetching));
    // Stops here also because the error text below reads rows.first(), which needs at least one
    // row.
    if (rows.isEmpty())
        throw platform::AppError(QStringLiteral("Το Script «{0}» δεν έστειλε εγγραφές."), {script});
    auto building = platform::inBackground([rows, columns, kind, script] {
        const PylonTable table = pylonTable(rows, columns);
        // Without a code column the rows cannot be told apart as items or customers. The message
        // lists the field names of the first row, at most 15, so a script that sends 40 fields
        // still gives a readable error.
        if (!table.header.contains(QStringLiteral("Κωδικός"))) {
            QStringList names;
            if (rows.first().is_object()) {
                for (const auto &[member, value] : rows.first().items()) {
                    if (names.size() == 15)
                        break;
                    names.append(platform::fromUtf8(member));
                }
            }
            throw platform::AppError(QStringLiteral("Το Script «{0}» δεν έχει πεδίο κωδικού. Πεδία: {1}"),
                                     {script, names.join(QStringLiteral(", "))});
        }
        QList<CellRow> cells;
        cells.reserve(table.cells.size());
        for (const QStringList &row : table.cells) {
            CellRow cellRow;
            cellRow.reserve(row.size());
            for (const QString &text : row)
                cellRow.append(text);
            cells.append(std::move(cellRow));
        }
        return buildTableXlsx(erpLabel(kind), table.header, cells);
    });
    QByteArray workbook = co_await guard(std::move(building));
    // The rows are in the workbook now; the import needs the memory.
    rows = {};
    QCoro::Task<QString> importing = state->importFile(kind, QStringLiteral("Pylon · ") + script, std::move(workbook));
    co_return co_await guard(std::move(importing));
}

}  // namespace

bool AppState::pylonReady() const
{
    return Pylon::ready(m_settings.pylon);
}

bool AppState::pylonBridge() const
{
    return Pylon::isBridge(m_settings.pylon);
}

QCoro::Task<> AppState::setPylonPassword(QString password)
{
    // An empty password is passed on as no value, not as an empty string. There is no guard, since
    // nothing of the AppState is used after the await.
    auto storing =
        m_storage.setSecret(pylonPasswordSecret(), password.isEmpty() ? std::nullopt : std::optional(password));
    const bool stored = co_await std::move(storing);
    if (!stored)
        throw platform::PylonError(QStringLiteral("Ο κωδικός του Pylon δεν αποθηκεύτηκε στη συσκευή. Δοκιμάστε ξανά."));
}

QCoro::Task<bool> AppState::hasPylonPassword()
{
    auto reading = m_storage.secret(pylonPasswordSecret());
    const std::optional<QString> password = co_await std::move(reading);
    // A stored empty string counts as no password too.
    co_return password && !password->isEmpty();
}

QCoro::Task<> AppState::testPylon(TextMap pylonSettings, QString typedPassword)
{
    QString password = typedPassword;
    // A typed password wins; an empty field means the stored one. The settings come from the
    // caller as well, so a connection can be tried before it is saved.
    if (password.isEmpty()) {
        auto reading = m_storage.secret(pylonPasswordSecret());
        password = (co_await std::move(reading)).value_or(QString());
    }
    Pylon pylon(pylonSettings, password);
    QCoro::Task<platform::Json> loggingIn = pylon.login();
    // The answer itself is not looked at: the test passes when login does not throw.
    co_await std::move(loggingIn);
}

QCoro::Task<QString> AppState::sendPylon(std::shared_ptr<const Order> open, QString taxNumber)
{
    const platform::Guard guard(this);
    // Everything comes from the one snapshot taken here, as in send().
    Order order = *open;
    // Totals are filled again on the copy, so they follow the catalog of this moment and the open
    // order stays unchanged.
    for (engine::Row &row : order.rows)
        fillTotals(row);
    const QString remarks = pylonRemarks(order);
    // One copy decides the route and feeds it, so settings saved while the order is under way
    // cannot mix with it.
    const TextMap stored = m_settings.pylon;

    QString answer;
    if (Pylon::isBridge(stored)) {
        // Made from values that stay the same when the order is sent again, whatever happened to
        // its rows: mail "m1" with order number 45 gives "m1|45", without a number "m1|".
        const QString key = pylonOrderKey(m_installationCode, order.header.id + u'|' + order.orderNo);
        // This route names the customer by code, empty without a customer; taxNumber serves only
        // the direct route below.
        platform::Json relayOrder = pylonBridgeOrder(stored, key, order.customer ? order.customer->code : QString(),
                                                     order.rows, remarks, clock().today());
        const QString installationCode = m_installationCode;
        QCoro::Task<PylonRelay> finding = relayOf(this);
        PylonRelay relay = co_await guard(std::move(finding));
        QCoro::Task<QString> sending = sendPylonBridge(std::move(relay), installationCode, std::move(relayOrder));
        answer = co_await guard(std::move(sending));
    } else {
        auto reading = m_storage.secret(pylonPasswordSecret());
        const std::optional<QString> password = co_await guard(std::move(reading));
        Pylon pylon(stored, password.value_or(QString()));
        QCoro::Task<QString> sending = pylon.sendOrder(taxNumber, order.rows, remarks);
        answer = co_await guard(std::move(sending));
    }
    // Reached only after the send has returned; a send that throws leaves no record and no
    // notification.
    QCoro::Task<> recording = recordStat(order, QStringLiteral("pylon"), clock().now());
    co_await guard(std::move(recording));
    notify();
    co_return answer;
}

QCoro::Task<platform::Json> AppState::setupPylonBridge(std::optional<QString> ip, bool reset)
{
    // Copied before the first await, after which no member is read, so this coroutine needs no
    // guard of its own.
    const QString installationCode = m_installationCode;
    QCoro::Task<PylonRelay> finding = relayOf(this);
    PylonRelay relay = co_await std::move(finding);
    QCoro::Task<platform::Json> setting = pylonBridgeSetup(std::move(relay), installationCode, std::move(ip), reset);
    co_return co_await std::move(setting);
}

QCoro::Task<QString> AppState::importFromPylon()
{
    const platform::Guard guard(this);
    if (!pylonReady())
        throw platform::AppError(QStringLiteral("Συμπληρώστε πρώτα τη σύνδεση με το Pylon και αποθηκεύστε."));
    auto reading = m_storage.secret(pylonPasswordSecret());
    const std::optional<QString> password = co_await guard(std::move(reading));
    // One object for both scripts, so that it logs in once.
    auto pylon =
        std::make_shared<Pylon>(m_settings.pylon, password.value_or(QString()), PylonLimits{.whole = importLimit});
    // The script names are taken from the Pylon object, so they match the settings it works with.
    const TextMap effective = pylon->settings();

    QStringList results;
    QCoro::Task<QString> items =
        importScript(this, pylon, ErpFile::items, effective.value(QStringLiteral("pylon_items")), pylonItemColumns());
    // A failure of the items leaves from here, before any path, time or setting has changed in
    // this method.
    results.append(co_await guard(std::move(items)));
    // The start-up check of changed files must not bring the old files back.
    m_settings.filePaths.remove(erpName(ErpFile::items));
    // The boxes file goes along with the items file, although no script here brings in boxes.
    m_settings.filePaths.remove(erpName(ErpFile::boxes));
    try {
        QCoro::Task<QString> customers =
            importScript(this, pylon, ErpFile::customers, effective.value(QStringLiteral("pylon_customers")),
                         pylonCustomerColumns());
        QString result = co_await guard(std::move(customers));
        results.append(std::move(result));
        // Comes after the await on purpose: when the customers fail, the path of their earlier
        // file stays and that file remains in use at start-up.
        m_settings.filePaths.remove(erpName(ErpFile::customers));
    } catch (const std::exception &failure) {
        // The items are already imported, so the failure becomes a part of the result, as in
        // "items text · πελάτες: message".
        results.append(i18n::trf(QStringLiteral("πελάτες: {0}"), shownMessage(failure)));
    }
    // Milliseconds since the epoch, kept among the counts under its own key; set even when the
    // customers failed, because the items did arrive.
    m_settings.fileCounts.insert(QStringLiteral("pylon_time"), clock().now().toMSecsSinceEpoch());
    // Saved once at the end, so the removed paths and the new time are stored together.
    QCoro::Task<> saving = saveSettings(m_settings);
    co_await guard(std::move(saving));
    co_return results.join(QStringLiteral(" · "));
}

}  // namespace app
