/*
 * Shows one order, from the wait while it is opened to its desk or touch view, and acts as the
 * screen for the flows in m_dispatch. The order comes from the host or is opened in the
 * background, and showOrder() then registers it with the app state and builds the view. refresh()
 * redraws everything from m_order, also when the app state or the language changes. Button presses
 * go through act() to m_dispatch, which calls back here for dialogs, messages and closing. The
 * destructor shelves the order again.
 */
#include "ui/order/order_page.h"

#include "app/orders/order.h"
#include "app/storage/translation.h"
#include "app/system/error_text.h"
#include "engine/catalog.h"
#include "platform/background.h"
#include "platform/lifetime_guard.h"
#include "ui/common/page_stack.h"
#include "ui/common/painted_icon_p.h"
#include "ui/common/pill.h"
#include "ui/common/plain_label.h"
#include "ui/common/screen_operation.h"
#include "ui/common/screen_slots.h"
#include "ui/common/snack_host.h"
#include "ui/common/tooltips.h"
#include "ui/common/window_dialog.h"
#include "ui/order/desk_order_view.h"
#include "ui/order/order_dialogs.h"
#include "ui/order/order_dispatch_state_p.h"
#include "ui/order/touch_order_view.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace ui {

namespace {

QPushButton *actionButton(QWidget *parent, const QString &objectName, bool filled = false)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setProperty("filled", filled);
    return button;
}

// The chips' icons, 18 across, drawn in the colour of the chip's text.
constexpr int chipIconSize = 18;

QIcon truckIcon(const QColor &color)
{
    return paintedIcon(chipIconSize, color, [&color](QPainter &painter) {
        painter.drawRect(QRectF(1.5, 4, 9.5, 7.5));
        const QPointF cab[] = {{11, 6.5}, {14.5, 6.5}, {16.5, 9}, {16.5, 11.5}, {11, 11.5}};
        painter.drawPolyline(cab, 5);
        painter.setBrush(color);
        painter.drawEllipse(QPointF(5, 13.5), 1.8, 1.8);
        painter.drawEllipse(QPointF(13.5, 13.5), 1.8, 1.8);
    });
}

// Qt counts arc angles in sixteenths of a degree, hence the factor 16. The arc starts at 120
// degrees and runs 300 counter-clockwise to 420, that is 60, leaving a gap of 60 degrees at the
// top. The hands meet at (9, 9), the circle's centre.
QIcon historyIcon(const QColor &color)
{
    return paintedIcon(chipIconSize, color, [](QPainter &painter) {
        painter.drawArc(QRectF(2, 2, 14, 14), 120 * 16, 300 * 16);
        painter.drawLine(QPointF(9, 5.5), QPointF(9, 9));
        painter.drawLine(QPointF(9, 9), QPointF(11.5, 10.5));
        const QPointF head[] = {{1.5, 4}, {3.2, 6.6}, {5.8, 5}};
        painter.drawPolyline(head, 3);
    });
}

QPushButton *chip(QWidget *parent, const QString &objectName)
{
    auto *button = actionButton(parent, objectName);
    button->setProperty("chip", true);
    button->setIconSize(QSize(18, 18));
    return button;
}

}  // namespace

// Builds the waiting view and the buttons, wires them up and then gets the order. m_stateView is
// built from m_host, so m_host has to stay declared before it in the class.
OrderPage::OrderPage(app::AppState &state, mail::MailHeader mail, Host host, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_mail(std::move(mail))
    , m_host(std::move(host))
    , m_stateView(std::make_unique<AppDispatchState>(state, m_host.services))
    , m_stack(new QStackedLayout(this))
{
    auto *waiting = new QWidget(this);
    waiting->setObjectName(QStringLiteral("orderWaiting"));
    m_waitingTitle = plainLabel(waiting, QStringLiteral("waitingTitle"));
    m_waitingTitle->setProperty("role", QStringLiteral("title"));
    auto *progress = new QProgressBar(waiting);
    // An equal minimum and maximum make Qt show a moving busy bar instead of a percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(220);
    m_progress = progress;
    m_waitingText = plainLabel(waiting, QStringLiteral("waitingText"));
    m_waitingText->setAlignment(Qt::AlignCenter);
    m_waitingText->setWordWrap(true);
    auto *waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->setContentsMargins(20, 16, 20, 16);
    waitingLayout->addWidget(m_waitingTitle);
    waitingLayout->addStretch(1);
    waitingLayout->addWidget(m_progress, 0, Qt::AlignHCenter);
    waitingLayout->addSpacing(14);
    waitingLayout->addWidget(m_waitingText);
    waitingLayout->addStretch(1);

    // The page's own controls; the layout of the order places them.
    m_delivery = chip(this, QStringLiteral("deliveryChip"));
    m_history = chip(this, QStringLiteral("historyChip"));
    m_send = actionButton(this, QStringLiteral("sendButton"), true);
    m_export = actionButton(this, QStringLiteral("exportButton"));
    m_pylon = actionButton(this, QStringLiteral("pylonButton"));
    m_writeProducts = actionButton(this, QStringLiteral("writeProductsButton"));
    m_deleteScan = actionButton(this, QStringLiteral("deleteScanButton"));
    for (QPushButton *button : {m_delivery, m_history, m_send, m_export, m_pylon, m_writeProducts, m_deleteScan})
        button->hide();
    for (QPushButton *button : {m_send, m_export, m_pylon})
        keepClearOfSnacks(button);
    // Added first, so it has index 0, which refresh() relies on to show it.
    m_stack->addWidget(waiting);

    connect(m_delivery, &QPushButton::clicked, this, &OrderPage::pickDelivery);
    // Needs an order with a customer and a linked history screen; otherwise the click does
    // nothing.
    connect(m_history, &QPushButton::clicked, this, [this] {
        if (m_order && m_order->customer && screenSlots().customerHistory)
            screenSlots().customerHistory(this, m_state, m_order->customer->name, m_order->customer->code);
    });
    const std::pair<QPushButton *, PageAction> buttonActions[] = {
        {m_send, PageAction::send},
        {m_export, PageAction::exportFile},
        {m_pylon, PageAction::pylon},
        {m_writeProducts, PageAction::writeProducts},
        {m_deleteScan, PageAction::deleteScan},
    };
    for (const auto &[button, action] : buttonActions) {
        // The click handler captures this copy by value, because buttonActions is gone when the
        // constructor returns.
        const PageAction pressed = action;
        connect(button, &QPushButton::clicked, this, [this, pressed] { act(pressed); });
    }
    connect(&m_state, &app::AppState::changed, this, &OrderPage::refresh);
    connect(&app::i18n::languageNotifier(), &app::i18n::LanguageNotifier::changed, this, &OrderPage::refresh);

    // An order handed in by the host is shown directly. Without one the waiting view stays up
    // until openEntry() has a result.
    if (m_host.order)
        showOrder(m_host.order);
    else
        platform::runInBackground(openEntry());
    refresh();
}

// A page that never got its order has nothing to give back. Otherwise the order is shelved first,
// and the edited mark read after that decides, together with desk(), whether the lists are told.
OrderPage::~OrderPage()
{
    if (!m_order)
        return;
    // An order the clerk has edited waits for him; one as it was opened is let go.
    m_state.keptOrders().shelve(m_order->header.id);
    const bool keptEdited = m_state.keptOrders().edited(m_order->header.id);
    if (clearsOpenOrder(m_state.currentOrder(), m_order))
        m_state.setCurrentOrder(nullptr);
    // The lists follow: the entry is marked as edited, or no longer open.
    if (desk() || keptEdited)
        m_state.notify();
}

OrderLayout OrderPage::layoutKind() const
{
    return orderLayout(m_order != nullptr, bool(m_host.onClose), m_host.embedded);
}

// Empty while the page is waiting and in the touch layouts, since neither has a desk view.
std::optional<int> OrderPage::deskWantedWidth() const
{
    if (!m_desk)
        return std::nullopt;
    return m_desk->wantedWidth();
}

QList<QWidget *> OrderPage::tabChain() const
{
    return m_desk ? m_desk->tabChain() : QList<QWidget *>();
}

// The host's fields pick the layout: a close callback without embedding means desk. Of the rest,
// an embedded page becomes the tablet layout and any other the phone layout.
bool OrderPage::desk() const
{
    return m_host.onClose && !m_host.embedded;
}

// The operation captures a QPointer and copies of the state pointer and the entry instead of the
// page itself, so it does not depend on the page staying open. On failure the message is kept in
// m_error and refresh() puts it in the waiting view.
QCoro::Task<> OrderPage::openEntry()
{
    const platform::Guard guard(this);
    const QPointer<OrderPage> page(this);
    app::AppState *state = &m_state;
    const mail::MailHeader entry = m_mail;
    auto opening = runOnScreen(
        this, [page, state, entry] { return openOrder(page, state, entry); },
        [this](const base::UserError &error) {
            m_error = app::shownMessage(error);
            refresh();
        });
    std::optional<std::shared_ptr<app::Order>> order = co_await guard(std::move(opening));
    if (order)
        showOrder(std::move(*order));
}

QCoro::Task<std::shared_ptr<app::Order>> OrderPage::openOrder(QPointer<OrderPage> page, app::AppState *state,
                                                              mail::MailHeader entry)
{
    // Guarded by the state and not by the page, so the code after the wait still runs when the
    // page has closed and can release the order.
    const platform::Guard guard(state);
    QCoro::Task<std::shared_ptr<app::Order>> opening = state->open(entry);
    std::shared_ptr<app::Order> order = co_await guard(std::move(opening));
    // Nobody shows it: it must not stay the open order.
    if (!page && state->currentOrder() == order)
        state->setCurrentOrder(nullptr);
    co_return order;
}

// Meant to run once for a page: it creates the flows, the view and the shortcuts without removing
// earlier ones. The view has to exist before pageChanged() at the end, because refresh() uses it
// as soon as m_order is set.
void OrderPage::showOrder(std::shared_ptr<app::Order> order)
{
    m_order = std::move(order);
    m_state.setCurrentOrder(m_order);
    m_state.keptOrders().keep(m_order);
    m_dispatch = new OrderDispatch(m_order, *this, *m_stateView, this);
    if (desk()) {
        m_desk =
            new DeskOrderView(m_state, m_order, *this,
                              {[this](QString text) { status(std::move(text)); }, [this] { pageChanged(); }}, this);
        // m_send and m_writeProducts are not handed over, so on the desk they stay hidden as the
        // constructor left them.
        m_desk->adopt(m_delivery, m_history, m_pylon, m_export, m_deleteScan);
        // The history and delete buttons are missing here because refresh() decides whether they
        // are visible.
        for (QPushButton *button : {m_delivery, m_pylon, m_export})
            button->show();
        m_stack->addWidget(m_desk);
    } else {
        // m_export is not handed over and stays hidden in the touch layouts.
        m_touch = new TouchOrderView(
            m_state, m_order, *this, m_host.embedded ? TouchLayout::tablet : TouchLayout::phone,
            {m_delivery, m_history, m_send, m_pylon, m_writeProducts, m_deleteScan}, [this] { pageChanged(); }, this);
        // The other buttons handed over depend on the setup or on the entry, and refresh() shows
        // or hides them.
        for (QPushButton *button : {m_delivery, m_send})
            button->show();
        m_stack->addWidget(m_touch);
        // A pushed page goes back by Escape and the system's Back keys (Alt+Left)
        // too, while it holds the focus; a dialog over it keeps its own Escape.
        if (layoutKind() == OrderLayout::phone)
            for (QShortcut *back :
                 {new QShortcut(QKeySequence(Qt::Key_Escape), this), new QShortcut(QKeySequence::Back, this)}) {
                back->setContext(Qt::WidgetWithChildrenShortcut);
                connect(back, &QShortcut::activated, this, &OrderPage::goBack);
            }
    }
    pageChanged();
}

// For changes to this order: redraws the page and, on the desk, tells the rest of the app. Keep
// the notify out of refresh(), which itself runs on AppState::changed.
void OrderPage::pageChanged()
{
    refresh();
    if (desk())
        m_state.notify();
}

// Can be called at any time and sets texts, icons and button states anew, so a change of language
// or palette is picked up. Without an order it fills the waiting view and stops there.
void OrderPage::refresh()
{
    if (!m_order) {
        m_waitingTitle->setText(waitingTitle(m_mail));
        // With an error there is nothing left to wait for, so the bar goes and the text explains.
        m_progress->setVisible(!m_error);
        m_waitingText->setText(waitingText(m_error));
        m_stack->setCurrentIndex(0);
        return;
    }
    const QColor chipText = palette().color(QPalette::ButtonText);
    m_delivery->setIcon(truckIcon(chipText));
    m_delivery->setText(deliveryLabel(m_order->delivery));
    setPlainToolTip(m_delivery, deliveryTooltip(m_order->delivery, m_order->deliveryText));
    m_history->setIcon(historyIcon(chipText));
    m_history->setText(app::i18n::tr(QStringLiteral("Ιστορικό πελάτη")));
    tipped(QStringLiteral("Ιστορικό πελάτη"), m_history);
    // Visible when a history screen is linked, but enabled only when the order has a customer to
    // look up.
    m_history->setVisible(bool(screenSlots().customerHistory));
    m_history->setEnabled(m_order->customer.has_value());

    const bool idle = !busy();
    const std::pair<QPushButton *, QString> actions[] = {
        {m_send, QStringLiteral("Αποστολή Excel στο γραφείο")},
        {m_export, QStringLiteral("Εξαγωγή Excel")},
        {m_pylon, QStringLiteral("Στο Pylon")},
        {m_writeProducts, QStringLiteral("Γράψε τα προϊόντα")},
        {m_deleteScan, QStringLiteral("Διαγραφή σάρωσης")},
    };
    for (const auto &[button, label] : actions) {
        button->setText(app::i18n::tr(label));
        tipped(label, button);
        // The buttons are off while a flow runs, matching the flows' own refusal to start twice.
        button->setEnabled(idle);
    }
    m_deleteScan->setVisible(app::AppState::isScan(m_mail.id));
    if (m_desk) {
        // The desk offers Pylon always and says what is missing when it is not set up.
        const bool canGo = idle && !m_order->rows.isEmpty();
        m_export->setEnabled(canGo);
        m_pylon->setEnabled(canGo);
        // Replaces the text and tooltip the loop above has just set, so this must stay after it.
        m_deleteScan->setText(QStringLiteral("🗑"));
        m_deleteScan->setProperty("flat", true);
        setPlainToolTip(m_deleteScan,
                        app::i18n::tr(helpSentence(QStringLiteral("Διαγραφή σάρωσης")).value_or(QString())));
        m_desk->refresh();
        m_stack->setCurrentWidget(m_desk);
        return;
    }
    // From here on m_touch is taken as set, since showOrder() creates either the desk view or the
    // touch view. Here Pylon is hidden until it is set up.
    m_pylon->setVisible(m_state.pylonReady());
    m_writeProducts->setVisible(app::isHandOff(m_mail.id) && bool(screenSlots().writeHandOffProducts));
    m_touch->refresh();
    m_stack->setCurrentWidget(m_touch);
}

// Starts the flow for a button and returns without waiting for it. Before an order is shown there
// is no m_dispatch and the press is ignored. Sending and sharing are the same flow with a
// different flag.
void OrderPage::act(PageAction action)
{
    if (!m_dispatch)
        return;
    if (m_desk)
        m_desk->takeTableFocus();
    switch (action) {
    case PageAction::send:
        platform::runInBackground(m_dispatch->send());
        return;
    case PageAction::share:
        platform::runInBackground(m_dispatch->send(true));
        return;
    case PageAction::exportFile:
        platform::runInBackground(m_dispatch->exportFile());
        return;
    case PageAction::pylon:
        // Can happen on the desk, where the button is offered even without a connection. The touch
        // view hides it instead.
        if (m_desk && !m_state.pylonReady()) {
            platform::runInBackground(
                info(QStringLiteral("Pylon"),
                     app::i18n::tr(QStringLiteral("Ορίστε πρώτα τη σύνδεση στις ⚙ Ρυθμίσεις → «Σύνδεση με Pylon»."))));
            return;
        }
        platform::runInBackground(m_dispatch->sendPylon());
        return;
    case PageAction::writeProducts:
        platform::runInBackground(m_dispatch->addWrittenProducts());
        return;
    case PageAction::deleteScan:
        platform::runInBackground(m_dispatch->deleteScan());
        return;
    }
}

void OrderPage::pickDelivery()
{
    if (m_order)
        platform::runInBackground(runPickDelivery());
}

// Holds its own reference to the order during the wait. The dialog gets the address of picked,
// which stays valid because it lives in the coroutine's frame.
QCoro::Task<> OrderPage::runPickDelivery()
{
    const platform::Guard guard(this);
    const std::shared_ptr<app::Order> order = m_order;
    QDate picked;
    const Reply<int> reply =
        deliveryDialog(this, deliveryPicker(m_state.clock().today(), order->delivery), &picked)->open();
    const std::optional<int> answer = co_await guard(reply);
    // Tells three endings apart: no answer means the dialog was dismissed, dialogYes takes the
    // picked date, and any other answer clears the date.
    const DeliveryAnswer kind = !answer                ? DeliveryAnswer::dismissed
                                : *answer == dialogYes ? DeliveryAnswer::picked
                                                       : DeliveryAnswer::cleared;
    const auto change = deliveryAfter(order->delivery, kind, picked);
    // An empty result means the delivery stays as it is, so neither the order nor the page is
    // touched.
    if (!change)
        co_return;
    order->delivery = *change;
    // The text belonged to the earlier delivery and would otherwise still appear in the tooltip
    // beside the new one.
    order->deliveryText.clear();
    pageChanged();
}

// Builds the mark for an inactive row, with a link to the replacement when the catalogue has one.
// The badge belongs to the given parent.
QWidget *OrderPage::inactiveBadge(const engine::Row &row, QWidget *parent)
{
    auto *badge = new QWidget(parent);
    badge->setObjectName(QStringLiteral("inactiveBadge"));
    auto *layout = new QHBoxLayout(badge);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *pill = new Pill(app::i18n::tr(QStringLiteral("ανενεργό")), PillKind::red, badge);
    setPlainToolTip(pill, inactiveTooltip());
    layout->addWidget(pill);
    if (const engine::Item *alternative = alternativeOf(row)) {
        auto *link = new QPushButton(alternativeLink(*alternative), badge);
        link->setObjectName(QStringLiteral("alternativeLink"));
        link->setProperty("link", true);
        link->setCursor(Qt::PointingHandCursor);
        setPlainToolTip(link, alternativeTooltip(*alternative));
        // Captures the row's id and the item's code, not the row or the item, since both may have
        // changed or gone by the time of the click.
        connect(link, &QPushButton::clicked, this, [this, id = row.id, code = alternative->code()] {
            platform::runInBackground(takeAlternativeOf(id, code));
        });
        layout->addWidget(link);
    }
    layout->addStretch(1);
    return badge;
}

// Null when no catalogue is loaded or it has no active alternative for the row's code.
const engine::Item *OrderPage::alternativeOf(const engine::Row &row) const
{
    return m_state.catalog() ? m_state.catalog()->activeAlternative(row.code) : nullptr;
}

// Does for a row id what the badge's link does. An unknown id, or a row without an alternative,
// changes nothing.
void OrderPage::useAlternative(quint64 rowId)
{
    if (!m_order)
        return;
    for (const engine::Row &row : std::as_const(m_order->rows))
        if (const engine::Item *alternative = row.id == rowId ? alternativeOf(row) : nullptr)
            platform::runInBackground(takeAlternativeOf(rowId, alternative->code()));
}

// Looks up the item and the row afresh, and gives up if the code is no longer in the catalogue or
// the row has left the order. The page is redrawn before the learning starts, so the user sees the
// new item without waiting for it.
QCoro::Task<> OrderPage::takeAlternativeOf(quint64 rowId, QString code)
{
    const std::shared_ptr<app::Order> order = m_order;
    // Sharing ownership keeps the catalogue, and the item found in it, alive while this runs even
    // if the state loads another.
    const std::shared_ptr<const engine::Catalog> catalog = m_state.catalog();
    const engine::Item *alternative = catalog ? catalog->byCode(code) : nullptr;
    const auto row = std::find_if(order->rows.begin(), order->rows.end(),
                                  [rowId](const engine::Row &candidate) { return candidate.id == rowId; });
    if (!alternative || row == order->rows.end())
        co_return;
    takeAlternative(*row, *alternative);
    // Must follow the exchange, so that the totals are worked out for the new item.
    m_state.fillTotals(*row);
    // Copied now, because the iterator may no longer be valid once the page has been redrawn.
    const engine::Row learnt = *row;
    pageChanged();
    QCoro::Task<> learning = learnRow(learnt);
    co_await std::move(learning);
}

// Hands the row to the state to be learnt for this order. A failure shows a snack, and the row on
// the page keeps its change.
QCoro::Task<> OrderPage::learnRow(engine::Row row)
{
    app::AppState *state = &m_state;
    const std::shared_ptr<app::Order> order = m_order;
    auto learning = runOnScreen(
        this, [state, order, row] { return state->learn(*order, row); },
        [this](const base::UserError &error) { showSnack(this, QStringLiteral("✖ ") + app::shownMessage(error)); });
    co_await std::move(learning);
}

// A dialog closed without an answer gives an empty value, which does not equal dialogYes and so
// counts as no. After the wait no member is used. The other two confirmations work the same way.
QCoro::Task<bool> OrderPage::confirmChecks(QString title, QString text)
{
    const Reply<int> reply = checkDialog(this, title, text)->open();
    const std::optional<int> answer = co_await reply;
    co_return answer == dialogYes;
}

QCoro::Task<bool> OrderPage::confirmDuplicate(QString text)
{
    const Reply<int> reply = duplicateDialog(this, text)->open();
    const std::optional<int> answer = co_await reply;
    co_return answer == dialogYes;
}

QCoro::Task<> OrderPage::info(QString title, QString text)
{
    return showInfo(this, std::move(title), std::move(text));
}

void OrderPage::snack(QString text)
{
    showSnack(this, text);
}

// The dialog writes into text, which lives in the coroutine's frame during the wait. What was
// typed is returned as it is, and nothing comes back unless the user confirmed.
QCoro::Task<std::optional<QString>> OrderPage::askTaxNumber(QString customerName)
{
    QString text;
    const Reply<int> reply = taxNumberDialog(this, customerName, &text)->open();
    const std::optional<int> answer = co_await reply;
    if (answer != dialogYes)
        co_return std::nullopt;
    co_return text;
}

// Works like askTaxNumber(); confirming an empty field returns empty text, not a missing answer.
QCoro::Task<std::optional<QString>> OrderPage::askProducts()
{
    QString text;
    const Reply<int> reply = productsDialog(this, &text)->open();
    const std::optional<int> answer = co_await reply;
    if (answer != dialogYes)
        co_return std::nullopt;
    co_return text;
}

QCoro::Task<bool> OrderPage::confirmDeleteScan()
{
    const Reply<int> reply = deleteScanDialog(this)->open();
    const std::optional<int> answer = co_await reply;
    co_return answer == dialogYes;
}

// Dropped when the host gave no status callback.
void OrderPage::status(QString text)
{
    if (m_host.onStatus)
        m_host.onStatus(std::move(text));
}

// The host's own callback comes first, and without it the page is popped from the stack it sits
// in. With neither, nothing happens. The callback may delete the page, so no member is used after
// it.
void OrderPage::close()
{
    if (m_host.onClose) {
        m_host.onClose();
        return;
    }
    if (PageStack *stack = PageStack::of(this))
        stack->pop(this);
}

}  // namespace ui
