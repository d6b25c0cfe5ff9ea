/*
 * Runs the flows that pass an order on by mail, share, file or Pylon, add typed products to it or
 * delete its scan. Each public flow gives a private coroutine to the shared m_operation, together
 * with a handler that shows a failure in a dialog. The three ways of passing on first go through
 * okToGo, where a no ends the flow before anything leaves. Waits inside the private steps go
 * through a Guard on this object, so the code after a wait may use the members.
 */
#include "ui/order/order_dispatch.h"

#include "app/storage/translation.h"
#include "app/system/error_text.h"
#include "platform/lifetime_guard.h"
#include "ui/order/order_page_rules.h"

namespace ui {

namespace {

constexpr int taxNumberDigits = 9;
constexpr qsizetype shownPylonReply = 400;

}  // namespace

// For example "EL 123-456-789" gives "123456789", while "12345678" gives none for being a digit
// short. A cancelled dialog counts as empty text and also gives none.
std::optional<QString> taxNumberOf(const std::optional<QString> &answer)
{
    QString digits;
    for (const QChar c : answer.value_or(QString())) {
        // Compares with the ASCII digits; QChar::isDigit would also let through the digits of
        // other scripts.
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    if (digits.size() != taxNumberDigits)
        return std::nullopt;
    return digits;
}

QString pylonReplyText(const QString &reply, bool relayMode)
{
    if (relayMode)
        return reply;
    // A reply shorter than the limit is shown whole, since left returns all there is.
    return app::i18n::trf(QStringLiteral("Η παραγγελία καταχωρήθηκε στο Pylon.\n\n{0}"), reply.left(shownPylonReply));
}

OrderDispatch::OrderDispatch(std::shared_ptr<app::Order> order, DispatchScreen &screen, DispatchState &state,
                             QObject *parent)
    : QObject(parent)
    , m_order(std::move(order))
    , m_screen(screen)
    , m_state(state)
{}

std::function<QCoro::Task<>(const base::UserError &)> OrderDispatch::failureDialog(QString greekTitle)
{
    // The title is captured by value because the handler is called after this function has
    // returned.
    return [this, greekTitle](const base::UserError &error) {
        return m_screen.info(app::i18n::tr(greekTitle), app::shownMessage(error));
    };
}

QCoro::Task<> OrderDispatch::send(bool share)
{
    auto sending =
        m_operation.run([this, share] { return sendOrder(share); }, failureDialog(QStringLiteral("Αποστολή")));
    co_await std::move(sending);
}

QCoro::Task<> OrderDispatch::sendOrder(bool share)
{
    const platform::Guard guard(this);
    // An order without rows ends quietly here, before any question is asked.
    if (m_order->rows.isEmpty())
        co_return;
    QCoro::Task<bool> checking = okToGo(app::i18n::tr(QStringLiteral("Αποστολή")));
    const bool go = co_await guard(std::move(checking));
    if (!go)
        co_return;
    // Only direct sending needs the office address: sharing and demo mode go on without one. The
    // flow stops here, so the page stays open and the order is not sent.
    if (!share && m_state.officeEmail().isEmpty() && !m_state.demoMode()) {
        QCoro::Task<> telling = m_screen.info(
            app::i18n::tr(QStringLiteral("Αποστολή")),
            app::i18n::tr(QStringLiteral("Ορίστε πρώτα το email του γραφείου: Ρυθμίσεις → Αποστολή στο γραφείο.")));
        co_await guard(std::move(telling));
        co_return;
    }
    QCoro::Task<app::SendOutcome> sending = m_state.send(m_order, share ? app::SendWay::share : app::SendWay::send);
    const app::SendOutcome outcome = co_await guard(std::move(sending));
    // Read right after the send and before any dialog, so that a later send during the clerk's
    // reading cannot change which failure is told.
    const std::optional<QString> mailFailure = m_state.lastSendError();
    // A direct send gets a snack, and a failed one that fell back to the mail program gets a
    // dialog. When neither holds, as for a share without a mail error, nothing is said.
    if (outcome.way == u"sent") {
        m_screen.snack(app::i18n::trf(QStringLiteral("Στάλθηκε στο γραφείο ({0})."), m_state.officeEmail()));
    } else if (mailFailure) {
        QCoro::Task<> telling = m_screen.info(
            app::i18n::tr(QStringLiteral("Αυτόματη αποστολή")),
            app::i18n::trf(QStringLiteral("Δεν στάλθηκε απευθείας ({0}). Άνοιξε η εφαρμογή email."), *mailFailure));
        co_await guard(std::move(telling));
    }
    // A warning is independent of the way taken, so it may follow either message above.
    if (outcome.warning) {
        QCoro::Task<> telling = m_screen.info(app::i18n::tr(QStringLiteral("Αποστολή")), *outcome.warning);
        co_await guard(std::move(telling));
    }
    // Closes last, because the dialogs before it belong to the page.
    m_screen.close();
}

QCoro::Task<> OrderDispatch::exportFile()
{
    auto exporting = m_operation.run([this] { return exportOrder(); }, failureDialog(QStringLiteral("Εξαγωγή Excel")));
    co_await std::move(exporting);
}

QCoro::Task<> OrderDispatch::exportOrder()
{
    const platform::Guard guard(this);
    QCoro::Task<bool> checking = okToGo(app::i18n::tr(QStringLiteral("Εξαγωγή")));
    const bool go = co_await guard(std::move(checking));
    if (!go)
        co_return;
    QCoro::Task<app::SendOutcome> saving = m_state.send(m_order, app::SendWay::exportFile);
    const app::SendOutcome outcome = co_await guard(std::move(saving));
    // Unlike sending, an export leaves the page open and reports the saved path in its status.
    m_screen.status(app::i18n::trf(QStringLiteral("Αποθηκεύτηκε: {0}"), m_state.lastExportPath()));
    if (outcome.warning) {
        QCoro::Task<> telling = m_screen.info(app::i18n::tr(QStringLiteral("Εξαγωγή Excel")), *outcome.warning);
        co_await guard(std::move(telling));
    }
}

QCoro::Task<> OrderDispatch::sendPylon()
{
    auto posting = m_operation.run([this] { return postToPylon(); }, failureDialog(QStringLiteral("Pylon")));
    co_await std::move(posting);
}

QCoro::Task<> OrderDispatch::postToPylon()
{
    const platform::Guard guard(this);
    QCoro::Task<bool> checking = okToGo(app::i18n::tr(QStringLiteral("Pylon")));
    const bool go = co_await guard(std::move(checking));
    if (!go)
        co_return;
    // Read once before the waits, so that the tax number question and the shape of the reply
    // follow the same mode even if the setting changes meanwhile.
    const bool relay = m_state.pylonRelayMode();
    QString taxNumber = m_state.afmOf(*m_order);
    // The clerk is asked only when the state knows no number and relay mode is off; in relay mode
    // an empty number is passed along.
    if (taxNumber.isEmpty() && !relay) {
        QCoro::Task<std::optional<QString>> asking =
            m_screen.askTaxNumber(m_order->customer ? m_order->customer->name : QString());
        const std::optional<QString> answer = co_await guard(std::move(asking));
        const std::optional<QString> digits = taxNumberOf(answer);
        // Cancelling and typing a number of the wrong length both end the flow here without a
        // message, and nothing is posted.
        if (!digits)
            co_return;
        taxNumber = *digits;
    }
    QCoro::Task<QString> posting = m_state.sendPylon(m_order, taxNumber);
    const QString reply = co_await guard(std::move(posting));
    QCoro::Task<> telling = m_screen.info(app::i18n::tr(QStringLiteral("Pylon")), pylonReplyText(reply, relay));
    co_await guard(std::move(telling));
}

QCoro::Task<> OrderDispatch::addWrittenProducts()
{
    // Has its own handler because it shows a fixed text in place of the error's message.
    auto adding =
        m_operation.run([this] { return addTypedProducts(); },
                        [this](const base::UserError &) {
                            return m_screen.info(app::i18n::tr(QStringLiteral("Προϊόντα")),
                                                 app::i18n::tr(QStringLiteral("Δεν ολοκληρώθηκε η αναγνώριση.")));
                        });
    co_await std::move(adding);
}

QCoro::Task<> OrderDispatch::addTypedProducts()
{
    const platform::Guard guard(this);
    QCoro::Task<std::optional<QString>> asking = m_screen.askProducts();
    const std::optional<QString> text = co_await guard(std::move(asking));
    // Text made only of white space counts as nothing typed. Otherwise the text goes on untrimmed,
    // with its line breaks.
    if (!text || text->trimmed().isEmpty())
        co_return;
    QCoro::Task<> matching = m_state.addWrittenProducts(m_order, *text);
    co_await guard(std::move(matching));
    // The state worked on the same shared order, so the page has to rebuild to show the result.
    m_screen.changed();
}

QCoro::Task<> OrderDispatch::deleteScan()
{
    auto deleting = m_operation.run([this] { return deleteOrderScan(); }, failureDialog(QStringLiteral("Διαγραφή")));
    co_await std::move(deleting);
}

QCoro::Task<> OrderDispatch::deleteOrderScan()
{
    const platform::Guard guard(this);
    QCoro::Task<bool> asking = m_screen.confirmDeleteScan();
    const bool yes = co_await guard(std::move(asking));
    if (!yes)
        co_return;
    // A failure leaves the scan and the page, so the clerk can try again.
    QCoro::Task<> deleting = m_state.deleteScan(m_order->header.id);
    co_await guard(std::move(deleting));
    m_screen.close();
}

// The order's own checks come first: a clerk who goes back to correct rows is not asked about
// duplicates, and no search is made. Called directly, this runs outside m_operation and does not
// make the flow busy.
QCoro::Task<bool> OrderDispatch::okToGo(QString title)
{
    const platform::Guard guard(this);
    QCoro::Task<bool> checking = checked(title);
    const bool checkedOk = co_await guard(std::move(checking));
    if (!checkedOk)
        co_return false;
    QCoro::Task<bool> comparing = notDuplicate();
    co_return co_await guard(std::move(comparing));
}

QCoro::Task<bool> OrderDispatch::checked(QString title)
{
    const platform::Guard guard(this);
    // Rows to check, inactive rows and missed lines are gathered into one question. When there is
    // no text, the flow goes on without a dialog.
    const std::optional<QString> text =
        checkText(m_order->toCheck(), m_state.inactiveRows(*m_order), m_state.missedLines(*m_order));
    if (!text)
        co_return true;
    QCoro::Task<bool> asking = m_screen.confirmChecks(title, *text);
    co_return co_await guard(std::move(asking));
}

QCoro::Task<bool> OrderDispatch::notDuplicate()
{
    const platform::Guard guard(this);
    QCoro::Task<std::optional<app::Duplicate>> finding = m_state.duplicateFor(m_order);
    // An error during the search is not caught here; it travels up to the calling flow, so the
    // order is not passed on unchecked.
    const std::optional<app::Duplicate> duplicate = co_await guard(std::move(finding));
    if (!duplicate)
        co_return true;
    QCoro::Task<bool> asking = m_screen.confirmDuplicate(duplicateText(*duplicate, *m_order, m_state.clock()));
    co_return co_await guard(std::move(asking));
}

}  // namespace ui
