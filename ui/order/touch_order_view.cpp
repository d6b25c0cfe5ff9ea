/*
 * Shows one order in the phone or the tablet layout and runs the edits that taps start. The
 * constructor builds the lasting widgets once; refresh then fills them from m_order and rebuilds
 * only the notes and the row cards. A tap passes a short method that checks whether edits are
 * allowed, then starts a coroutine that opens a sheet or picker, writes to the order and calls
 * m_changed. The list m_lines, made in refresh, ties mail lines to rows for the missed-lines card,
 * the mail pane and the mail sheet. Coroutines check the view's state again after a picker closes,
 * before they change rows.
 */
#include "ui/order/touch_order_view.h"

#include "app/storage/counts.h"
#include "app/storage/translation.h"
#include "engine/catalog.h"
#include "platform/background.h"
#include "platform/lifetime_guard.h"
#include "ui/common/clear_layout_p.h"
#include "ui/common/elided_label.h"
#include "ui/common/flow_layout.h"
#include "ui/common/pill.h"
#include "ui/common/plain_label.h"
#include "ui/common/plain_scroll_p.h"
#include "ui/common/screen_operation.h"
#include "ui/common/screen_slots.h"
#include "ui/common/short_texts.h"
#include "ui/common/snack_host.h"
#include "ui/common/tap_frame.h"
#include "ui/common/theme_p.h"
#include "ui/common/tooltips.h"
#include "ui/common/touch_icons_p.h"
#include "ui/common/window_dialog.h"
#include "ui/order/customer_picker.h"
#include "ui/order/desk_row_commands.h"
#include "ui/order/desk_table_rules.h"
#include "ui/order/item_picker.h"
#include "ui/order/mail_pane.h"
#include "ui/order/mail_sheet.h"
#include "ui/order/missed_line.h"
#include "ui/order/order_page.h"
#include "ui/order/row_card.h"
#include "ui/order/row_editor.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace i18n = app::i18n;

namespace {

constexpr int barHeight = 52;
constexpr int barSpacing = 10;

// The bar along the bottom, on the card colour with a thin rule along its top.
QFrame *bottomBar(QWidget *parent, QBoxLayout *buttons)
{
    auto *bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("touchBottomBar"));
    // Filled for the phone, where the bar lies on the view itself; the tablet switches this off
    // again.
    bar->setAutoFillBackground(true);
    bar->setBackgroundRole(QPalette::Base);
    auto *rule = new QFrame(bar);
    rule->setProperty("rule", true);
    auto *layout = new QVBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(rule);
    buttons->setContentsMargins(14, 10, 14, 10);
    buttons->setSpacing(barSpacing);
    // The bar already has its layout, so adding the button layout hands it over and makes its
    // buttons children of the bar.
    layout->addLayout(buttons);
    return bar;
}

// The width a box layout gives the widget when it has no more to share out.
int laidOutWidth(const QWidget &widget)
{
    // A widget of fixed size has equal minimum and maximum widths, so the clamp returns that size
    // whatever the hint says: the share button counts as 52.
    return std::clamp(widget.sizeHint().width(), widget.minimumWidth(), widget.maximumWidth());
}

QPixmap iconPixmap(const QIcon &icon)
{
    return icon.pixmap(QSize(touch_icons::size, touch_icons::size));
}

}  // namespace

// The state and the page are kept by reference and have to outlive the view, while the order is
// shared. The page's buttons arrive ready-made; placing them in the layouts here makes them
// children of this view.
TouchOrderView::TouchOrderView(app::AppState &state, std::shared_ptr<app::Order> order, OrderPage &page,
                               TouchLayout layout, PageButtons buttons, std::function<void()> changed, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_order(std::move(order))
    , m_page(page)
    , m_layout(layout)
    , m_buttons(buttons)
    , m_changed(std::move(changed))
    , m_title(new ElidedLabel(this))
    , m_subtitle(new ElidedLabel(this))
    , m_sure(new Pill(QString(), PillKind::ok, this))
    , m_toCheck(new Pill(QString(), PillKind::warn, this))
    , m_notes(new QVBoxLayout)
    , m_cards(new QVBoxLayout)
{
    setObjectName(layout == TouchLayout::phone ? QStringLiteral("phoneOrder") : QStringLiteral("tabletOrder"));
    m_title->setObjectName(QStringLiteral("orderTitle"));
    m_subtitle->setObjectName(QStringLiteral("orderSubtitle"));
    m_sure->setObjectName(QStringLiteral("surePill"));
    m_toCheck->setObjectName(QStringLiteral("toCheckPill"));
    m_assistant = iconButton(QStringLiteral("assistantButton"), QStringLiteral("Βοηθός AI"));
    m_email = iconButton(QStringLiteral("emailButton"), QStringLiteral("Το email (με χρώματα)"));
    m_share = iconButton(QStringLiteral("shareButton"), QStringLiteral("Κοινοποίηση Excel (Viber, WhatsApp…)"));
    keepClearOfSnacks(m_share);
    m_add = new QPushButton(this);
    m_add->setObjectName(QStringLiteral("addRowButton"));
    m_notes->setSpacing(2);
    m_cards->setSpacing(8);
    // Both cards have to exist before the connections below and before the layouts that place
    // them.
    buildCustomerCard();
    buildMissCard();
    m_buttons.deleteScan->setProperty("flat", true);
    m_buttons.writeProducts->setProperty("flat", layout == TouchLayout::tablet);
    for (QPushButton *button : {m_buttons.deleteScan, m_buttons.writeProducts})
        button->setIconSize(QSize(touch_icons::size, touch_icons::size));

    // The slot is called without a test for being set; refresh hides the button while there is no
    // assistant.
    connect(m_assistant, &QPushButton::clicked, this, [this] { screenSlots().assistant(this, m_state); });
    connect(m_email, &QPushButton::clicked, this, &TouchOrderView::showEmail);
    connect(m_share, &QPushButton::clicked, this, [this] { m_page.act(OrderPage::PageAction::share); });
    connect(m_add, &QPushButton::clicked, this, &TouchOrderView::addRow);
    connect(m_customer, &TapFrame::tapped, this, &TouchOrderView::pickCustomer);
    connect(m_miss, &TapFrame::tapped, this, [this] {
        // The card quotes several lines, but a tap deals with the first one. Once that is settled
        // and the view refreshed, the next missed line becomes the first.
        const QStringList missed = missedOf(m_lines);
        if (!missed.isEmpty())
            missTap(missed.first());
    });

    if (layout == TouchLayout::phone)
        buildPhone();
    else
        buildTablet();
}

// The label is stored untranslated as a property. The translated tooltip is made from it in each
// refresh, so a change of language needs no new button.
QPushButton *TouchOrderView::iconButton(const QString &objectName, const QString &tooltipLabel)
{
    auto *button = new QPushButton(this);
    button->setObjectName(objectName);
    button->setProperty("flat", true);
    button->setProperty("tooltipLabel", tooltipLabel);
    button->setIconSize(QSize(touch_icons::size, touch_icons::size));
    return button;
}

// Lays out the parts only. The texts, the mark, the chevron and the tile's colour are filled in by
// refresh and applyIcons, so a new theme or customer needs no rebuilding.
void TouchOrderView::buildCustomerCard()
{
    m_customer = new TapFrame(this);
    m_customer->setObjectName(QStringLiteral("customerCard"));
    // The phone's is a card; the tablet's a tile on a raised surface.
    m_customer->setProperty("card", m_layout == TouchLayout::phone);
    m_customerMark = new QLabel(m_customer);
    m_customerTitle = plainLabel(m_customer, QStringLiteral("customerTitle"));
    m_customerTitle->setStyleSheet(QStringLiteral("font-weight: 700;"));
    m_customerTitle->setWordWrap(true);
    m_customerSubtitle = plainLabel(m_customer, QStringLiteral("customerSubtitle"));
    m_customerSubtitle->setProperty("tone", QStringLiteral("muted"));
    m_customerSubtitle->setWordWrap(true);
    m_customerChevron = new QLabel(m_customer);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_customerTitle);
    texts->addWidget(m_customerSubtitle);
    auto *layout = new QHBoxLayout(m_customer);
    layout->setContentsMargins(14, 10, 10, 10);
    layout->setSpacing(12);
    layout->addWidget(m_customerMark);
    layout->addLayout(texts, 1);
    layout->addWidget(m_customerChevron);
}

void TouchOrderView::buildMissCard()
{
    m_miss = new TapFrame(this);
    m_miss->setObjectName(QStringLiteral("missCard"));
    m_missIcon = new QLabel(m_miss);
    m_missTitle = plainLabel(m_miss, QStringLiteral("missTitle"));
    m_missTitle->setStyleSheet(QStringLiteral("font-weight: 700;"));
    m_missTitle->setWordWrap(true);
    m_missSubtitle = plainLabel(m_miss, QStringLiteral("missSubtitle"));
    m_missSubtitle->setWordWrap(true);
    m_missPlus = new QLabel(m_miss);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_missTitle);
    texts->addWidget(m_missSubtitle);
    auto *layout = new QHBoxLayout(m_miss);
    layout->setContentsMargins(14, 10, 10, 10);
    layout->setSpacing(12);
    // Keeps the icon beside the title when the quoted lines make the card tall.
    layout->addWidget(m_missIcon, 0, Qt::AlignTop);
    layout->addLayout(texts, 1);
    layout->addWidget(m_missPlus);
}

QWidget *TouchOrderView::chipsLine()
{
    // Side by side while they fit; the narrowest phone puts one under the other.
    auto *chips = new QWidget(this);
    auto *layout = new FlowLayout(chips);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_buttons.delivery);
    layout->addWidget(m_buttons.history);
    return chips;
}

void TouchOrderView::buildPhone()
{
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    // A phone has its own way back; a desktop showing the phone layout has this one.
    m_back = iconButton(QStringLiteral("orderBack"), QStringLiteral("Πίσω"));
    m_back->setText(QStringLiteral("‹"));
    m_back->setStyleSheet(QStringLiteral("font-size: 22px; padding: 0 10px;"));
    connect(m_back, &QPushButton::clicked, this, [this] { m_page.goBack(); });
    auto *titleBar = new QHBoxLayout;
    titleBar->setContentsMargins(4, 10, 8, 6);
    titleBar->addWidget(m_back);
    titleBar->addLayout(titles, 1);
    for (QPushButton *button : {m_assistant, m_email, m_buttons.deleteScan})
        titleBar->addWidget(button);

    auto *count = new QHBoxLayout;
    count->setSpacing(8);
    // The tablet has no such label, which is why refresh tests m_count before using it.
    m_count = plainLabel(this, QStringLiteral("countLine"));
    m_count->setStyleSheet(QStringLiteral("font-weight: 700;"));
    count->addWidget(m_count);
    count->addWidget(m_sure);
    count->addWidget(m_toCheck);
    count->addStretch(1);

    auto *content = new QWidget(this);
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(16, 6, 16, 0);
    list->setSpacing(12);
    list->addWidget(m_customer);
    list->addWidget(chipsLine());
    list->addLayout(count);
    list->addLayout(m_notes);
    list->addWidget(m_miss);
    list->addLayout(m_cards);
    list->addWidget(m_buttons.writeProducts);
    list->addWidget(m_add);
    list->addSpacing(100);
    list->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_buttons.send, 1);
    buttons->addWidget(m_buttons.pylon);
    buttons->addWidget(m_share);
    m_buttons.send->setFixedHeight(barHeight);
    for (QPushButton *square : {m_buttons.pylon, m_share}) {
        square->setFixedSize(barHeight, barHeight);
        square->setProperty("flat", false);
        // Without padding the icon has the whole 52-pixel square.
        square->setStyleSheet(QStringLiteral("padding: 0;"));
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(titleBar);
    // A phone scrolls by touch: a scroll bar would only stand beside the cards.
    QScrollArea *scroll = plainScroll(content, this);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll, 1);
    layout->addWidget(bottomBar(this, buttons));
}

// Moves the focus to the back button unless it is already inside this view. With no focus widget
// at all isAncestorOf gets null and answers false, so the button takes the focus then too. On the
// tablet there is no back button and nothing happens.
void TouchOrderView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_back && !isAncestorOf(QApplication::focusWidget()))
        m_back->setFocus(Qt::OtherFocusReason);
}

void TouchOrderView::buildTablet()
{
    m_card = new QFrame(this);
    QFrame *card = m_card;
    card->setObjectName(QStringLiteral("tabletCard"));
    card->setProperty("card", true);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    auto *header = new QHBoxLayout;
    // The header, body, bar and secondary layouts are kept as members because tabletFitNow
    // measures them later.
    m_header = header;
    header->setContentsMargins(18, 14, 10, 0);
    header->setSpacing(8);
    header->addLayout(titles, 1);
    header->addWidget(m_sure);
    header->addWidget(m_toCheck);
    for (QPushButton *button : {m_assistant, m_buttons.writeProducts, m_email, m_buttons.deleteScan})
        header->addWidget(button);

    m_empty = plainLabel(this, QStringLiteral("noRows"));
    m_empty->setProperty("tone", QStringLiteral("muted"));
    m_empty->setAlignment(Qt::AlignCenter);
    auto *rows = new QWidget(this);
    auto *rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 12);
    rowsLayout->addLayout(m_cards);
    rowsLayout->addStretch(1);

    auto *body = new QVBoxLayout;
    m_body = body;
    body->setContentsMargins(18, 4, 18, 0);
    body->setSpacing(10);
    body->addWidget(m_customer);
    body->addWidget(chipsLine());
    body->addLayout(m_notes);
    body->addWidget(m_miss);
    // This text and the scroll area below have the same stretch and stand in for each other:
    // refresh shows the text for an order without rows and the scroll area otherwise.
    body->addWidget(m_empty, 1);
    m_rowsScroll = plainScroll(rows, card);
    body->addWidget(m_rowsScroll, 1);

    // Where the card is too narrow for all four, the send button takes a line
    // of its own under the others.
    m_secondary = new QHBoxLayout;
    m_secondary->setSpacing(barSpacing);
    m_secondary->addWidget(m_add);
    m_secondary->addWidget(m_buttons.pylon);
    m_secondary->addWidget(m_share);
    auto *buttons = new QBoxLayout(QBoxLayout::LeftToRight);
    m_bar = buttons;
    buttons->addLayout(m_secondary);
    // Keeps the three buttons at their own widths when the bar is turned top to bottom, while the
    // send button fills its line. The alignment can be set only after the layout was added, as the
    // bar looks it up among its own items.
    buttons->setAlignment(m_secondary, Qt::AlignLeft);
    buttons->addWidget(m_buttons.send, 1);
    for (QPushButton *button : {m_add, m_buttons.pylon, m_buttons.send})
        button->setFixedHeight(barHeight);
    m_share->setFixedSize(barHeight, barHeight);
    m_share->setProperty("flat", false);
    m_share->setStyleSheet(QStringLiteral("padding: 0;"));

    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(10);
    cardLayout->addLayout(header);
    cardLayout->addLayout(body, 1);
    QFrame *bar = bottomBar(card, buttons);
    // Here the bar lies inside the card, whose own background is to show through.
    bar->setAutoFillBackground(false);
    cardLayout->addWidget(bar);

    m_pane = new MailPane(m_state, *m_order, this);
    // The same constant goes into tabletFit, so the card width computed there matches the one laid
    // out here.
    m_pane->setFixedWidth(tabletMailPaneWidth);
    // The index counts in m_lines, the list refresh last gave the pane; one outside it is ignored.
    // A line with several rows opens the first of them. A line without rows reacts only when it
    // counts as missed, and then asks what to do with it.
    connect(m_pane, &MailPane::lineClicked, this, [this](int index) {
        if (index < 0 || index >= m_lines.size())
            return;
        const PaneLine &line = m_lines[index];
        if (!line.rowIds.isEmpty())
            edit(line.rowIds.first());
        else if (line.status == LineStatus::miss)
            missTap(line.text);
    });
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(tabletMailPaneGap);
    layout->addWidget(card, 1);
    layout->addWidget(m_pane);
}

// Icons and style sheets here have their colours written in from the palette, so they do not
// follow a new palette by themselves.
void TouchOrderView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

// The fit is compared with m_fit, which refresh stored last. Resizing within one range therefore
// costs the measuring but calls no update.
void TouchOrderView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Across a width where the mail pane or the bar's line changes, the page
    // shows the parts that fit; nothing is built anew.
    if (m_layout == TouchLayout::tablet && tabletFitNow() != m_fit)
        m_changed();
}

TabletFit TouchOrderView::tabletFitNow() const
{
    // From the widgets and freshly from the layouts: a text set just now has not
    // reached the layouts' own sizes yet.
    m_header->invalidate();
    m_body->invalidate();
    // The left and right frame together. The difference does not depend on how wide the card is at
    // the moment, so the needs come out the same with and without the pane.
    const int frame = m_card->rect().width() - m_card->contentsRect().width();
    const QMargins barMargins = m_bar->contentsMargins();
    const int bar = frame + barMargins.left() + barMargins.right();
    // Starts one spacing below zero because each shown button adds its width and a spacing. Widths
    // of 120, 100 and 52 with spacing 10 give -10 + 130 + 110 + 62 = 292, that is 272 plus two
    // gaps.
    int secondary = -m_secondary->spacing();
    // Tests isHidden and not isVisible: before the view is first shown no button is visible, yet
    // those not hidden on purpose will take room.
    for (const QPushButton *button : {m_add, m_buttons.pylon, m_share})
        if (!button->isHidden())
            secondary += laidOutWidth(*button) + m_secondary->spacing();
    // With a frame of 2 and side margins of 14, bar is 30. If secondary is 292 and send 240, one
    // line needs 30 + 292 + 10 + 240 = 572, and two lines need 30 + 292 = 322, the wider line
    // deciding.
    const int send = laidOutWidth(*m_buttons.send);
    const TabletCardNeeds needs{
        .content = frame + std::max(m_header->minimumSize().width(), m_body->minimumSize().width()),
        .barOneLine = bar + secondary + m_bar->spacing() + send,
        .barTwoLines = bar + std::max(secondary, send),
    };
    // The width is that of the whole view, pane included; tabletFit takes the pane and its gap off
    // itself. The user's setting can keep the pane away however wide the view is.
    return tabletFit(width(), m_state.settings().emailPane, needs);
}

// The icons are made for a given colour, so they are replaced on each refresh, not just once. The
// customer's mark depends on customerSure as well, in both its colour and its form.
void TouchOrderView::applyIcons()
{
    const ColorScheme &colors = colorScheme(brightnessOf(palette()));
    const QColor primary = QColor::fromRgba(colors.primary);
    m_assistant->setIcon(touch_icons::assistant(primary));
    m_email->setIcon(touch_icons::mail(primary));
    m_share->setIcon(touch_icons::share(primary));
    m_add->setIcon(touch_icons::plus(primary));
    m_buttons.send->setIcon(touch_icons::send(QColor::fromRgba(colors.onPrimary)));
    m_buttons.deleteScan->setIcon(touch_icons::bin(QColor::fromRgba(colors.error)));
    m_buttons.writeProducts->setIcon(touch_icons::note(primary));
    const bool sure = m_order->customerSure;
    m_customerMark->setPixmap(
        iconPixmap(touch_icons::known(statusColors(sure ? PillKind::ok : PillKind::warn, *this).text, sure)));
    m_customerChevron->setPixmap(iconPixmap(touch_icons::chevron(QColor::fromRgba(colors.onSurfaceVariant))));
    m_missIcon->setPixmap(iconPixmap(touch_icons::warning(QColor::fromRgba(colors.error))));
    m_missPlus->setPixmap(iconPixmap(touch_icons::plus(QColor::fromRgba(colors.error))));
    // On the phone this button has no text and needs an icon; the tablet shows the word instead.
    if (m_layout == TouchLayout::phone)
        m_buttons.pylon->setIcon(touch_icons::upload(primary));
}

// Brings the widgets in line with the order, the settings, the palette and the language. It can be
// repeated freely, since it sets values and clears the notes and cards before refilling them. The
// order matters at two points: m_lines comes before the parts that show missed lines, and the
// tablet's fit comes after the texts that decide its widths.
void TouchOrderView::refresh()
{
    const app::Order &order = *m_order;
    const bool phone = m_layout == TouchLayout::phone;
    const Brightness brightness = brightnessOf(palette());
    const ColorScheme &colors = colorScheme(brightness);
    // Made anew from the current rows, as the lines carry row ids: a list from before a deletion
    // would still point a tapped mail line at the deleted row.
    m_lines = paneLines(
        order.read.lines, order.rows, [this](const QString &line) { return m_state.looksMissing(line); },
        order.read.history);
    const QStringList missed = missedOf(m_lines);

    QFont titleFont = font();
    titleFont.setPixelSize(phone ? 16 : 20);
    titleFont.setWeight(QFont::ExtraBold);
    m_title->setFont(titleFont);
    m_title->setText(phone ? phoneTitle(order) : deskTitle(order));
    QFont small = font();
    small.setPixelSize(12);
    m_subtitle->setFont(small);
    m_subtitle->setColor(QColor::fromRgba(colors.onSurfaceVariant));
    m_subtitle->setText(phone ? phoneSubtitle(order)
                              : tabletSubtitle(order, timeAgo(order.header.date, m_state.clock())));

    // The back button is null on the tablet, hence the test.
    for (QPushButton *button : {m_back, m_assistant, m_email, m_share}) {
        if (!button)
            continue;
        const QString label = button->property("tooltipLabel").toString();
        setPlainToolTip(button, i18n::tr(label));
    }
    m_assistant->setVisible(m_state.settings().aiAssistant && bool(screenSlots().assistant));
    applyIcons();

    m_customerTitle->setText(customerTitle(order));
    m_customerSubtitle->setText(customerSubtitle(order, m_layout));
    // The customer stays tappable while the page is busy and is blocked only during a re-analysis,
    // as in pickCustomer. Adding a row needs both to be over.
    m_customer->setEnabled(!m_reanalysing);
    m_customer->setStyleSheet(phone
                                  ? QString()
                                  : QStringLiteral("QFrame#customerCard { background-color: %1; border-radius: 12px; }")
                                        .arg(appColors(brightness).raisedTile.name()));

    const int sure = sureRows(order.rows);
    m_sure->setPill(sureText(sure), PillKind::ok);
    m_sure->setVisible(sure > 0);
    m_toCheck->setPill(checkText(order.toCheck(), m_layout), PillKind::warn);
    m_toCheck->setVisible(order.toCheck() > 0);
    if (m_count)
        m_count->setText(i18n::trCount(order.rows.size(), QStringLiteral("{0} είδος"), QStringLiteral("{0} είδη")));

    fillNotes();
    m_miss->setVisible(!missed.isEmpty());
    m_miss->setEnabled(!m_reanalysing);
    // The selector names the card itself, so the background does not spread to the labels inside
    // it.
    m_miss->setStyleSheet(QStringLiteral("QFrame#missCard { background-color: %1; border-radius: 12px; }")
                              .arg(statusColors(PillKind::red, brightness).tint.name()));
    m_missTitle->setText(missTitle(missed.size()));
    m_missSubtitle->setText(missSubtitle(missed, m_layout));
    fillCards();

    // An order without rows has nothing to send, share or upload.
    const bool canGo = !order.rows.isEmpty() && !m_page.busy();
    m_buttons.send->setEnabled(canGo);
    m_buttons.pylon->setEnabled(canGo);
    m_share->setEnabled(canGo);
    m_add->setEnabled(editable());
    const QString addLabel = phone ? QStringLiteral("Προσθήκη είδους") : QStringLiteral("Είδος");
    m_add->setText(i18n::tr(addLabel));
    tipped(QStringLiteral("Προσθήκη είδους"), m_add);
    // The square buttons have room for an icon only, so their texts are emptied and the words move
    // to the tooltips.
    if (phone) {
        m_buttons.pylon->setText(QString());
        setPlainToolTip(m_buttons.pylon, i18n::tr(QStringLiteral("Στο Pylon")));
        m_buttons.deleteScan->setText(QString());
        setPlainToolTip(m_buttons.deleteScan, i18n::tr(QStringLiteral("Διαγραφή")));
    } else {
        m_buttons.send->setText(i18n::tr(QStringLiteral("Αποστολή στο γραφείο")));
        tipped(QStringLiteral("Αποστολή Excel στο γραφείο"), m_buttons.send);
        m_buttons.pylon->setText(QStringLiteral("Pylon"));
        tipped(QStringLiteral("Στο Pylon"), m_buttons.pylon);
        m_buttons.writeProducts->setText(QString());
        m_buttons.deleteScan->setText(QString());
        setPlainToolTip(m_buttons.deleteScan,
                        i18n::tr(helpSentence(QStringLiteral("Διαγραφή σάρωσης")).value_or(QString())));
        // Measured after the button texts and pills above were set, because they change the
        // widths. Keeping the result in m_fit lets resizeEvent tell whether a new width makes a
        // difference.
        m_fit = tabletFitNow();
        const bool pane = m_fit.mailPane;
        m_pane->setVisible(pane);
        m_bar->setDirection(m_fit.barOnOneLine ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        // The pane gets the lines even while hidden, so it is up to date when a wider view brings
        // it back.
        m_pane->show(m_lines, std::nullopt);
        m_pane->retranslate();
        if (pane)
            m_buttons.writeProducts->hide();
        m_empty->setText(i18n::tr(QStringLiteral("Δεν βρέθηκαν είδη στο email.")));
        m_empty->setVisible(order.rows.isEmpty());
        m_rowsScroll->setVisible(!order.rows.isEmpty());
    }
}

// Clears first, as otherwise each refresh would add the same notes again. The notes are translated
// here and so follow the language.
void TouchOrderView::fillNotes()
{
    clearLayout(m_notes);
    const QString color = statusColors(PillKind::warn, *this).text.name();
    for (const base::UserText &note : m_order->read.notes) {
        QLabel *line = plainLabel(this, QStringLiteral("readNote"));
        line->setText(QStringLiteral("ⓘ ") + i18n::tr(note));
        line->setWordWrap(true);
        line->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(color));
        m_notes->addWidget(line);
    }
}

void TouchOrderView::fillCards()
{
    clearLayout(m_cards);
    // Held for the whole loop, so the item pointers taken from the catalogue stay valid. Without a
    // catalogue, or for a code it does not know, the item is null and the card gets no badge; only
    // an item that is found and inactive brings one.
    const std::shared_ptr<const engine::Catalog> catalog = m_state.catalog();
    for (const engine::Row &row : m_order->rows) {
        const engine::Item *item = catalog ? catalog->byCode(row.code) : nullptr;
        QWidget *badge = item && !item->active() ? m_page.inactiveBadge(row, nullptr) : nullptr;
        auto *card = new RowCard(row, badge, this);
        card->setEnabled(!m_reanalysing);
        // Captures the id and not the row: the list may have changed or moved by the time of the
        // tap, and edit looks the row up again.
        connect(card, &TapFrame::tapped, this, [this, id = row.id] { edit(id); });
        m_cards->addWidget(card);
    }
}

bool TouchOrderView::editable() const
{
    return !m_reanalysing && !m_page.busy();
}

// The test for the row matters to runEdit, which dereferences its lookup without checking. QCoro
// tasks start running at once, so nothing can remove the row in between.
void TouchOrderView::edit(quint64 rowId)
{
    if (editable() && rowOf(m_order->rows, rowId))
        platform::runInBackground(runEdit(rowId));
}

void TouchOrderView::addRow()
{
    if (editable())
        platform::runInBackground(runAddRow());
}

void TouchOrderView::pickCustomer()
{
    if (!m_reanalysing)
        platform::runInBackground(runPickCustomer());
}

void TouchOrderView::missTap(const QString &line)
{
    if (editable())
        platform::runInBackground(runMissTap(line));
}

void TouchOrderView::showEmail()
{
    auto *sheet = new WindowDialog(this);
    sheet->setObjectName(QStringLiteral("mailSheet"));
    sheet->setBottomSheet(SheetHeight::draggable);
    // The sheet's callback may run when this view is gone; the pointer is null then, and the tap
    // only closes the sheet.
    const QPointer<TouchOrderView> self(this);
    sheet->setContent(
        mailSheetLines(*m_order, m_lines, brightnessOf(palette()), sheet->card(), [self, sheet](const QString &line) {
            // The mail sheet is closed first because missTap opens a question of its own.
            sheet->answer(std::nullopt);
            if (self)
                self->missTap(line);
        }));
    // The reply is not awaited, since the taps are handled in the callback and closing the sheet
    // has no result to read.
    sheet->open();
}

QCoro::Task<> TouchOrderView::runEdit(quint64 rowId)
{
    const platform::Guard guard(this);
    // This copy keeps the order alive across the waits. The row is looked up by id before and
    // again after the sheet, because a pointer taken before it would dangle once the list changes.
    const std::shared_ptr<app::Order> order = m_order;
    QCoro::Task<std::optional<RowEditorOutcome>> editing =
        RowEditor::open(this, m_state.catalog(), *rowOf(order->rows, rowId));
    const std::optional<RowEditorOutcome> outcome = co_await guard(std::move(editing));
    // A row that went with a re-analysis meanwhile, or one under way, takes nothing.
    engine::Row *row = outcome && !m_reanalysing ? rowOf(order->rows, rowId) : nullptr;
    if (!row)
        co_return;
    if (outcome->result == RowEditorResult::remove) {
        // A removed row is neither refilled nor learnt, so this path ends after the update.
        deleteRow(order->rows, rowId);
        m_changed();
        co_return;
    }
    applyRowEditor(*row, outcome->editor, outcome->result);
    // Comes after the editor's quantity and unit are in the row and before m_changed, so the
    // update sees both the input and its totals.
    m_state.fillTotals(*row);
    // A copy, because m_changed runs code that may alter the list; the row pointer is not used
    // after it.
    const engine::Row learnt = *row;
    m_changed();
    QCoro::Task<> learning = m_page.learnRow(learnt);
    co_await guard(std::move(learning));
}

QCoro::Task<> TouchOrderView::runAddRow()
{
    const platform::Guard guard(this);
    const std::shared_ptr<const engine::Catalog> catalog = m_state.catalog();
    if (!catalog)
        co_return;
    QCoro::Task<std::optional<engine::Item>> picking = ItemPicker::open(this, catalog, QString());
    const std::optional<engine::Item> item = co_await guard(std::move(picking));
    // Checked again although addRow did so: the page may have become busy, or a re-analysis
    // started, while the picker was open.
    if (!item || !editable())
        co_return;
    engine::Row row = addedRow(*item);
    // Called before the row is appended, since the list takes a copy and anything set on this
    // local later would not reach it.
    m_state.adoptRow(row);
    m_order->rows << row;
    m_changed();
}

QCoro::Task<> TouchOrderView::runPickCustomer()
{
    const platform::Guard guard(this);
    const std::shared_ptr<const engine::Customers> customers = m_state.customers();
    // With no customers loaded the picker still opens, on an empty list, whereas runAddRow stops
    // when there is no catalogue.
    QCoro::Task<std::optional<engine::Customer>> picking =
        CustomerPicker::open(this, customers ? customers->list() : QList<engine::Customer>{}, {},
                             i18n::tr(QStringLiteral("Όνομα ή κωδικός πελάτη")));
    const std::optional<engine::Customer> customer = co_await guard(std::move(picking));
    if (!customer || m_reanalysing)
        co_return;
    const std::shared_ptr<app::Order> order = m_order;
    // The choice is written and marked sure before the analysis starts, so both the analysis and
    // the display during it have the new customer.
    order->customer = *customer;
    order->customerSure = true;
    // Raised before m_changed so that the update disables the cards and editable refuses new
    // edits. It is lowered after the wait, and the second m_changed lets the cards be used again
    // with the new rows.
    m_reanalysing = true;
    m_changed();
    app::AppState *state = &m_state;
    // The work captures the state pointer and the shared order but not this view, so it does not
    // need the view to reach the order.
    auto analysing = runOnScreen(
        this, [state, order] { return state->reanalyze(order); }, snackFailure(this, QStringLiteral("✖ ")));
    co_await guard(std::move(analysing));
    m_reanalysing = false;
    m_changed();
}

// The line is taken by value, as the coroutine uses it after several waits, when the caller's
// string may be gone. First the user says what the line is: a line that is no item is marked as
// such and adds no row; otherwise an item is picked, starting from the line's text, and becomes a
// row.
QCoro::Task<> TouchOrderView::runMissTap(QString line)
{
    const platform::Guard guard(this);
    QCoro::Task<std::optional<MissedLineChoice>> asking = askMissedLine(this, line);
    const std::optional<MissedLineChoice> choice = co_await guard(std::move(asking));
    if (!choice)
        co_return;
    if (*choice == MissedLineChoice::notItem) {
        QCoro::Task<bool> marking = markNotItem(
            this, m_state, line, [this] { m_changed(); }, snackFailure(this, QStringLiteral("✖ ")));
        co_await guard(std::move(marking));
        m_changed();
        co_return;
    }
    const std::shared_ptr<const engine::Catalog> catalog = m_state.catalog();
    if (!catalog)
        co_return;
    QCoro::Task<std::optional<engine::Item>> picking = ItemPicker::open(this, catalog, line);
    const std::optional<engine::Item> item = co_await guard(std::move(picking));
    // Two dialogs have passed since missTap made this check, so it is made again before a row is
    // added.
    if (!item || !editable())
        co_return;
    // Kept as a local copy, so learnRow gets the new row whatever m_changed does to the list.
    const engine::Row row = addLineRow(m_state, *m_order, line, *item);
    m_changed();
    QCoro::Task<> learning = m_page.learnRow(row);
    co_await guard(std::move(learning));
}

}  // namespace ui
