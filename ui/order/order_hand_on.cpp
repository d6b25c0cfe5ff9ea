/*
 * Runs the flows by which an order leaves its page: sending or sharing, exporting, posting to
 * Pylon, reading in written products and deleting a scan. They share one busy flag, so a second
 * flow returns at once while the first still runs. Send, export and Pylon pass okToGo() before any
 * work starts. Questions and messages go to m_screen, the work itself to m_state. The page can
 * close during a wait, so after one a flow touches its members again only once a QPointer shows it
 * still exists.
 */
#include "ui/order/order_hand_on.h"

#include "app/storage/translation.h"
#include "app/system/error_text.h"
#include "ui/order/order_page_rules.h"

#include <QPointer>

namespace ui {

namespace {

constexpr int taxNumberDigits = 9;
constexpr qsizetype shownPylonReply = 400;

// Clears the flow's busy flag at every exit, when the flow is still there.
struct BusyScope {
    // Cleared by Qt when the flow is destroyed, which keeps the destructor from calling end() on a
    // dead object.
    QPointer<OrderHandOn> flow;
    std::function<void()> end;
    ~BusyScope()
    {
        if (flow)
            end();
    }
};

}  // namespace

// Keeps the digits of the answer and accepts them when there are exactly nine. "123 456 789" gives
// "123456789", while "12345678" has eight and gives nothing. A missing answer counts as empty
// text, so it is refused by the same length test.
std::optional<QString> taxNumberOf(const std::optional<QString> &answer)
{
    QString digits;
    for (const QChar c : answer.value_or(QString())) {
        // Compares with ASCII 0 to 9, so digits of other scripts are dropped just like spaces and
        // letters.
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    if (digits.size() != taxNumberDigits)
        return std::nullopt;
    return digits;
}

// In relay mode the reply is shown whole and as it came. Otherwise it follows a confirmation and
// is cut to its first 400 characters; a shorter reply stays complete.
QString pylonReplyText(const QString &reply, bool relayMode)
{
    if (relayMode)
        return reply;
    return app::i18n::trf(QStringLiteral("Η παραγγελία καταχωρήθηκε στο Pylon.\n\n{0}"), reply.left(shownPylonReply));
}

// The order is shared and lives on with the flow. The screen and the state are plain references,
// so both must exist whenever a flow calls them.
OrderHandOn::OrderHandOn(std::shared_ptr<app::Order> order, HandOnScreen &screen, HandOnState &state, QObject *parent)
    : QObject(parent)
    , m_order(std::move(order))
    , m_screen(screen)
    , m_state(state)
{}

// Claims the busy flag, or returns false when another flow holds it. After true the caller must
// create its BusyScope, or the flag stays set and blocks later flows.
bool OrderHandOn::begin()
{
    if (m_busy)
        return false;
    m_busy = true;
    m_screen.changed();
    return true;
}

void OrderHandOn::end()
{
    m_busy = false;
    m_screen.changed();
}

// With share set, the order goes out the other way and needs no office address. The page closes at
// the end, and stays open if the user declines or the sending throws.
QCoro::Task<> OrderHandOn::send(bool share)
{
    if (!begin())
        co_return;
    const QPointer<OrderHandOn> self(this);
    const BusyScope scope{self, [this] { end(); }};
    // Comes after the scope is set up, so this early return also releases the busy flag.
    if (m_order->rows.isEmpty())
        co_return;
    QCoro::Task<bool> checking = okToGo(app::i18n::tr(QStringLiteral("Αποστολή")));
    const bool go = co_await std::move(checking);
    if (!self || !go)
        co_return;
    // Demo mode and sharing go on without an office address; a plain send stops here with a hint.
    if (!share && m_state.officeEmail().isEmpty() && !m_state.demoMode()) {
        QCoro::Task<> telling = m_screen.info(
            app::i18n::tr(QStringLiteral("Αποστολή")),
            app::i18n::tr(QStringLiteral("Ορίστε πρώτα το email του γραφείου: Ρυθμίσεις → Αποστολή στο γραφείο.")));
        co_await std::move(telling);
        co_return;
    }
    std::optional<app::SendOutcome> outcome;
    QString failure;
    // A handler may not contain co_await, so the failure text is stored here and shown after the
    // block.
    try {
        QCoro::Task<app::SendOutcome> sending = m_state.send(m_order, share ? app::SendWay::share : app::SendWay::send);
        outcome = co_await std::move(sending);
    } catch (...) {
        failure = app::shownMessage(std::current_exception());
    }
    if (!self)
        co_return;
    if (!outcome) {
        QCoro::Task<> telling = m_screen.info(app::i18n::tr(QStringLiteral("Αποστολή")), failure);
        co_await std::move(telling);
        co_return;
    }
    // Looked at when the way is not "sent": an error then means the direct mail failed and the
    // mail program was opened instead.
    const std::optional<QString> mailFailure = m_state.lastSendError();
    if (outcome->way == u"sent") {
        m_screen.snack(app::i18n::trf(QStringLiteral("Στάλθηκε στο γραφείο ({0})."), m_state.officeEmail()));
    } else if (mailFailure) {
        QCoro::Task<> telling = m_screen.info(
            app::i18n::tr(QStringLiteral("Αυτόματη αποστολή")),
            app::i18n::trf(QStringLiteral("Δεν στάλθηκε απευθείας ({0}). Άνοιξε η εφαρμογή email."), *mailFailure));
        co_await std::move(telling);
        if (!self)
            co_return;
    }
    if (outcome->warning) {
        QCoro::Task<> telling = m_screen.info(app::i18n::tr(QStringLiteral("Αποστολή")), *outcome->warning);
        co_await std::move(telling);
        if (!self)
            co_return;
    }
    // If closing destroys this flow, the BusyScope finds its pointer empty and leaves end() out.
    m_screen.close();
}

// Uses the same state call as send(), with the export way. The page stays open afterwards and the
// saved path goes to the status line.
QCoro::Task<> OrderHandOn::exportFile()
{
    if (!begin())
        co_return;
    const QPointer<OrderHandOn> self(this);
    const BusyScope scope{self, [this] { end(); }};
    QCoro::Task<bool> checking = okToGo(app::i18n::tr(QStringLiteral("Εξαγωγή")));
    const bool go = co_await std::move(checking);
    if (!self || !go)
        co_return;
    std::optional<app::SendOutcome> outcome;
    QString failure;
    try {
        QCoro::Task<app::SendOutcome> saving = m_state.send(m_order, app::SendWay::exportFile);
        outcome = co_await std::move(saving);
    } catch (...) {
        failure = app::shownMessage(std::current_exception());
    }
    if (!self)
        co_return;
    if (!outcome) {
        QCoro::Task<> telling = m_screen.info(app::i18n::tr(QStringLiteral("Εξαγωγή Excel")), failure);
        co_await std::move(telling);
        co_return;
    }
    m_screen.status(app::i18n::trf(QStringLiteral("Αποθηκεύτηκε: {0}"), m_state.lastExportPath()));
    if (outcome->warning) {
        QCoro::Task<> telling = m_screen.info(app::i18n::tr(QStringLiteral("Εξαγωγή Excel")), *outcome->warning);
        co_await std::move(telling);
    }
}

// Both the reply and a failure end in one message box, and the page stays open.
QCoro::Task<> OrderHandOn::sendPylon()
{
    if (!begin())
        co_return;
    const QPointer<OrderHandOn> self(this);
    const BusyScope scope{self, [this] { end(); }};
    QCoro::Task<bool> checking = okToGo(app::i18n::tr(QStringLiteral("Pylon")));
    const bool go = co_await std::move(checking);
    if (!self || !go)
        co_return;
    const bool relay = m_state.pylonRelayMode();
    QString taxNumber = m_state.afmOf(*m_order);
    // The user is asked when the order yields no tax number. In relay mode an empty number is
    // passed on as it is.
    if (taxNumber.isEmpty() && !relay) {
        QCoro::Task<std::optional<QString>> asking =
            m_screen.askTaxNumber(m_order->customer ? m_order->customer->name : QString());
        const std::optional<QString> answer = co_await std::move(asking);
        if (!self)
            co_return;
        const std::optional<QString> digits = taxNumberOf(answer);
        // A dismissed question and an answer without nine digits both end the flow before anything
        // is posted.
        if (!digits)
            co_return;
        taxNumber = *digits;
    }
    std::optional<QString> reply;
    QString shown;  // the failure, or what Pylon answered
    try {
        QCoro::Task<QString> posting = m_state.sendPylon(m_order, taxNumber);
        reply = co_await std::move(posting);
    } catch (...) {
        shown = app::shownMessage(std::current_exception());
    }
    if (!self)
        co_return;
    if (reply)
        shown = pylonReplyText(*reply, relay);
    QCoro::Task<> telling = m_screen.info(app::i18n::tr(QStringLiteral("Pylon")), shown);
    co_await std::move(telling);
}

QCoro::Task<> OrderHandOn::addWrittenProducts()
{
    if (!begin())
        co_return;
    const QPointer<OrderHandOn> self(this);
    const BusyScope scope{self, [this] { end(); }};
    QCoro::Task<std::optional<QString>> asking = m_screen.askProducts();
    const std::optional<QString> text = co_await std::move(asking);
    // Dismissing the question or entering nothing but white space leaves the order alone.
    if (!self || !text || text->trimmed().isEmpty())
        co_return;
    bool failed = false;
    try {
        QCoro::Task<> matching = m_state.addWrittenProducts(m_order, *text);
        co_await std::move(matching);
    } catch (...) {
        // The error's own text is not kept; the user gets one general message below.
        failed = true;
    }
    if (!self)
        co_return;
    if (!failed) {
        m_screen.changed();
        co_return;
    }
    QCoro::Task<> telling = m_screen.info(app::i18n::tr(QStringLiteral("Προϊόντα")),
                                          app::i18n::tr(QStringLiteral("Δεν ολοκληρώθηκε η αναγνώριση.")));
    co_await std::move(telling);
}

// Asks first, then deletes by the id in the order's header. The page closes once the deletion has
// gone through.
QCoro::Task<> OrderHandOn::deleteScan()
{
    if (!begin())
        co_return;
    const QPointer<OrderHandOn> self(this);
    const BusyScope scope{self, [this] { end(); }};
    QCoro::Task<bool> asking = m_screen.confirmDeleteScan();
    const bool yes = co_await std::move(asking);
    if (!self || !yes)
        co_return;
    QString failure;
    try {
        QCoro::Task<> deleting = m_state.deleteScan(m_order->header.id);
        co_await std::move(deleting);
    } catch (...) {
        failure = app::shownMessage(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure.isEmpty()) {
        m_screen.close();
        co_return;
    }
    // The scan is still there: the page stays, so the clerk can try again.
    QCoro::Task<> telling = m_screen.info(app::i18n::tr(QStringLiteral("Διαγραφή")), failure);
    co_await std::move(telling);
}

// Asks about the order's contents first and looks for a duplicate after that, so declining the
// first question skips the search. False also means the flow is gone, so callers test their own
// pointer too.
QCoro::Task<bool> OrderHandOn::okToGo(QString title)
{
    const QPointer<OrderHandOn> self(this);
    QCoro::Task<bool> checking = checked(title);
    const bool checkedOk = co_await std::move(checking);
    if (!self || !checkedOk)
        co_return false;
    QCoro::Task<bool> comparing = notDuplicate();
    const bool single = co_await std::move(comparing);
    co_return single &&self;
}

// True without a question when checkText() has nothing to report on the order, its inactive rows
// and its missed lines.
QCoro::Task<bool> OrderHandOn::checked(QString title)
{
    const QPointer<OrderHandOn> self(this);
    const std::optional<QString> text =
        checkText(m_order->toCheck(), m_state.inactiveRows(*m_order), m_state.missedLines(*m_order));
    if (!text)
        co_return true;
    QCoro::Task<bool> asking = m_screen.confirmChecks(title, *text);
    const bool go = co_await std::move(asking);
    co_return go &&self;
}

// True when no duplicate is found or the user confirms sending anyway.
QCoro::Task<bool> OrderHandOn::notDuplicate()
{
    const QPointer<OrderHandOn> self(this);
    QCoro::Task<std::optional<app::Duplicate>> finding = m_state.duplicateFor(m_order);
    const std::optional<app::Duplicate> duplicate = co_await std::move(finding);
    if (!self)
        co_return false;
    if (!duplicate)
        co_return true;
    QCoro::Task<bool> asking = m_screen.confirmDuplicate(duplicateText(*duplicate, *m_order, m_state.clock()));
    const bool go = co_await std::move(asking);
    co_return go &&self;
}

}  // namespace ui
