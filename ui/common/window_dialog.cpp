/*
 * Builds a card on a barrier widget that covers the whole window, and delivers one answer through
 * m_reply. The setters choose the contents and one of four placements, and belong before open(),
 * which places the card, shows the dialog and returns the reply. Buttons, Escape, a click beside
 * the card and a sheet dragged down all end in answer(), which resolves the reply and closes the
 * dialog, and closing deletes it. An event filter on the window and on the card runs coverWindow()
 * again when either needs a new layout.
 */
#include "ui/common/window_dialog.h"

#include "app/storage/translation.h"
#include "ui/common/focus_return_p.h"
#include "ui/common/theme_colors.h"
#include "ui/common/tooltips.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace ui {

namespace {

constexpr int defaultCardWidth = 480;
// What a centred card leaves free on every side of the window.
constexpr int windowMargin = 16;
// A sheet leaves a strip of the barrier above it, so that a tap there closes it.
constexpr int sheetTopGap = 48;
// In a window 1000 wide the sheet is 640 wide and leaves 180 free on either side.
constexpr int widestSheet = 640;
constexpr qreal sheetOpeningShare = 0.75;
// Dragged lower than this, a draggable sheet stops shrinking and goes down whole.
constexpr qreal sheetLowestShare = 0.3;

// Wrapped text makes the height depend on the width, so the width must be settled before this is
// asked; a card without such content gives its size hint.
int heightOf(QWidget *card, int width)
{
    return card->hasHeightForWidth() ? card->heightForWidth(width) : card->sizeHint().height();
}

}  // namespace

// The context must not be null: its window becomes the parent. The card is created first because
// the labels take it as theirs; the two inner layouts get their owner when they are added below.
WindowDialog::WindowDialog(QWidget *context)
    : QWidget(context->window())
    , m_card(new QFrame(this))
    , m_icon(new QLabel(m_card))
    , m_title(new QLabel(m_card))
    , m_text(new QLabel(m_card))
    , m_body(new QVBoxLayout)
    , m_buttons(new QHBoxLayout)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Lets the dialog itself hold the focus, as open() needs when no first widget was named;
    // Escape then reaches keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    m_card->setObjectName(QStringLiteral("dialogCard"));
    m_card->setProperty("dialog", true);
    setCardWidth(defaultCardWidth);
    m_icon->hide();
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    m_title->setProperty("role", QStringLiteral("title"));
    // Without this the label would guess the format and could read a title as markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->hide();
    m_text->setObjectName(QStringLiteral("dialogText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->hide();

    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(10);
    titleLine->addWidget(m_icon, 0, Qt::AlignTop);
    titleLine->addWidget(m_title, 1);
    auto *layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(14);
    layout->addLayout(titleLine);
    layout->addWidget(m_text);
    // The body alone stretches, so spare height in a panel or a tall sheet goes to the content and
    // the buttons stay at the bottom.
    layout->addLayout(m_body, 1);
    // The stretch comes before any button, which pushes them all to the right in the order they
    // are added.
    m_buttons->addStretch(1);
    m_buttons->setSpacing(8);
    layout->addLayout(m_buttons);
    parentWidget()->installEventFilter(this);
    // Content that grows or shrinks while the dialog is open (a second stage, an
    // error line) places the card again.
    m_card->installEventFilter(this);
    // A dialog of a screen that goes goes with it, unanswered.
    if (context != parentWidget())
        connect(context, &QObject::destroyed, this, [this] { answer(std::nullopt); });
    // An explicit hide keeps the dialog from appearing along with its parent before open() is
    // called.
    hide();
    new FocusReturn(this);
}

WindowDialog::~WindowDialog()
{
    // A dialog destroyed without an answer, for example together with its window, still ends the
    // wait of whoever holds the reply.
    m_reply.resolve(std::nullopt);
}

void WindowDialog::setTitle(const QString &title)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
}

void WindowDialog::setText(const QString &text)
{
    m_text->setText(text);
    m_text->setVisible(!text.isEmpty());
}

void WindowDialog::setContent(QWidget *content)
{
    // Adds and does not replace: a second call puts its widget below the first.
    m_body->addWidget(content);
}

void WindowDialog::setCardWidth(int width)
{
    m_cardWidth = width;
    m_card->setFixedWidth(width);
}

void WindowDialog::setContentWidth(int width)
{
    // The card's frame comes with its style.
    m_card->ensurePolished();
    const QMargins margins = m_card->layout()->contentsMargins() + m_card->contentsMargins();
    // With side margins of 24 each and a frame 1 wide, content of 400 gives a card of 450.
    setCardWidth(width + margins.left() + margins.right());
}

void WindowDialog::setSidePanel(int width, int margin)
{
    // coverWindow() reads the panel's width back from the card's minimum width, so a later
    // setCardWidth() would change the panel too.
    m_card->setFixedWidth(width);
    m_card->layout()->setContentsMargins(0, 0, 0, 0);
    m_sideMargin = margin;
}

void WindowDialog::setFillWindow(int maxWidth, int marginX, int marginY)
{
    // Lifts the fixed width set in the constructor; otherwise setGeometry() would hold the card to
    // it.
    m_card->setMinimumWidth(0);
    m_card->setMaximumWidth(QWIDGETSIZE_MAX);
    m_fill = Fill{maxWidth, marginX, marginY};
}

// Call it once at most, since each call adds another grip and another animation.
void WindowDialog::setBottomSheet(SheetHeight height)
{
    m_sheet = height;
    m_card->setProperty("dialog", false);
    m_card->setProperty("sheet", true);
    m_card->setMinimumWidth(0);
    m_card->setMaximumWidth(QWIDGETSIZE_MAX);
    auto *grip = new QFrame(m_card);
    grip->setProperty("sheetGrip", true);
    grip->setFixedSize(36, 4);
    auto *layout = static_cast<QVBoxLayout *>(m_card->layout());
    layout->setContentsMargins(20, 10, 20, 20);
    layout->insertWidget(0, grip, 0, Qt::AlignHCenter);
    m_rise = new QVariantAnimation(this);
    m_rise->setDuration(200);
    m_rise->setEasingCurve(QEasingCurve::OutCubic);
    m_rise->setEndValue(0);
    // Each step goes through placeSheet() instead of moving the card itself, so a window resized
    // during the rise still gets the sheet in its right place. The start value is left to open(),
    // where the height is known.
    connect(m_rise, &QVariantAnimation::valueChanged, this, [this](const QVariant &drop) {
        m_sheetDrop = drop.toInt();
        placeSheet();
    });
}

void WindowDialog::setTitleIcon(const QColor &color)
{
    QPixmap icon(24, 24);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const QPointF triangle[] = {{12, 2}, {23, 21}, {1, 21}};
    painter.drawPolygon(triangle, 3);
    painter.setPen(QPen(appColors(*this).onMark, 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(12, 8.5), QPointF(12, 14));
    painter.drawPoint(QPointF(12, 17.5));
    // Painting ends before the label takes the pixmap, so that it gets the finished picture.
    painter.end();
    m_icon->setPixmap(icon);
    m_icon->show();
}

QPushButton *WindowDialog::addButton(const QString &greekLabel, int answer, bool filled)
{
    auto *button = new QPushButton(app::i18n::tr(greekLabel), m_card);
    button->setProperty("filled", filled);
    tipped(button->text(), button);
    // The parameter hides the method of the same name, hence this->answer.
    connect(button, &QPushButton::clicked, this, [this, answer] { this->answer(answer); });
    m_buttons->addWidget(button);
    return button;
}

Reply<int> WindowDialog::open()
{
    // Comes first because the rise needs the card's final height: a sheet 400 high starts 400 too
    // low, just below the window's edge.
    coverWindow();
    if (m_sheet) {
        m_rise->setStartValue(m_card->height());
        m_rise->start();
    }
    show();
    raise();
    // No button has the focus at first, so that a key meant for the screen
    // beneath never answers a warning.
    (m_initialFocus ? m_initialFocus : static_cast<QWidget *>(this))->setFocus(Qt::OtherFocusReason);
    return m_reply;
}

void WindowDialog::answer(std::optional<int> value)
{
    // The first answer counts. A later one, such as from the context going away after a click,
    // stops here, so answered() is emitted only once.
    if (m_reply.resolved())
        return;
    m_reply.resolve(value);
    emit answered();
    // Last, because closing also schedules the dialog's deletion.
    close();
}

bool WindowDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A press that a child accepts, such as one on a button, does not come through the card and so
    // starts no drag.
    if (watched == m_card && m_sheet && dragSheet(event))
        return true;
    if ((watched == parentWidget() && event->type() == QEvent::Resize)
        || (watched == m_card && event->type() == QEvent::LayoutRequest && isVisible()))
        coverWindow();
    return QWidget::eventFilter(watched, event);
}

bool WindowDialog::focusNextPrevChild(bool next)
{
    // Closing, with the widget that had the focus gone: the focus moves on beneath.
    if (!isVisible())
        return QWidget::focusNextPrevChild(next);
    // Tab stays on the card: the screen beneath the barrier takes no keys.
    QWidget *const current = focusWidget() ? focusWidget() : this;
    // Walks the focus chain, which is a ring, until a widget on the card can take the focus by
    // Tab. If there is none, the walk comes back to where it began and the focus stays there.
    QWidget *candidate = current;
    do {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
    } while (candidate != current
             && !(m_card->isAncestorOf(candidate) && candidate->isVisibleTo(this) && candidate->isEnabled()
                  && (candidate->focusPolicy() & Qt::TabFocus)));
    candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void WindowDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_dismissible)
            answer(std::nullopt);
        // Escape ends here even when the dialog cannot be dismissed, so it does not travel on to
        // the window beneath.
        return;
    }
    QWidget::keyPressEvent(event);
}

// A press that the card's widgets ignore arrives here as well, hence the test against the card's
// geometry.
void WindowDialog::mousePressEvent(QMouseEvent *event)
{
    // The barrier takes the click; only a click beside the card dismisses.
    if (m_dismissible && !m_card->geometry().contains(event->position().toPoint()))
        answer(std::nullopt);
}

void WindowDialog::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), appColors(*this).barrier);
}

void WindowDialog::coverWindow()
{
    // The dialog takes the window's size first, since every placement below measures by width()
    // and height(). If several placements were set, the first tested wins: filled, sheet, side
    // panel, then centred.
    setGeometry(parentWidget()->rect());
    if (m_fill) {
        const int cardWidth = std::min(m_fill->maxWidth, width() - 2 * m_fill->marginX);
        m_card->setGeometry(
            QRect((width() - cardWidth) / 2, m_fill->marginY, cardWidth, height() - 2 * m_fill->marginY));
        return;
    }
    if (m_sheet) {
        placeSheet();
        return;
    }
    if (m_sideMargin) {
        const int cardWidth = m_card->minimumWidth();
        const int margin = *m_sideMargin;
        // In a window of 1000 by 700, a panel 400 wide with margin 12 stands at x 588, y 12 and is
        // 676 high.
        m_card->setGeometry(QRect(width() - cardWidth - margin, margin, cardWidth, height() - 2 * margin));
        return;
    }
    // A phone's window is narrower than most cards: the card gives way.
    const int cardWidth = std::clamp(width() - 2 * windowMargin, 0, m_cardWidth);
    // The fixed width has to change too, or the card could not become narrower: a window 360 wide
    // turns 480 into 328. m_cardWidth keeps the 480 for when the window widens again.
    m_card->setFixedWidth(cardWidth);
    const QSize size = QSize(cardWidth, heightOf(m_card, cardWidth))
                           .boundedTo(this->size() - QSize(2 * windowMargin, 2 * windowMargin));
    m_card->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

void WindowDialog::placeSheet()
{
    const int sheetWidth = std::min(width(), widestSheet);
    // Never below zero, even in a window lower than the gap, because std::clamp needs an upper
    // bound no smaller than its lower one.
    const int tallest = std::max(0, height() - sheetTopGap);
    const int sheetHeight = *m_sheet == SheetHeight::content
                                ? std::min(tallest, heightOf(m_card, sheetWidth))
                                : std::clamp(m_sheetHeight.value_or(qRound(height() * sheetOpeningShare)), 0, tallest);
    // In a window 800 high, a draggable sheet is at first 600 high with its top at 200. The drop
    // shifts it down without changing its height.
    m_card->setGeometry(
        QRect((width() - sheetWidth) / 2, height() - sheetHeight + m_sheetDrop, sheetWidth, sheetHeight));
}

// Returns true for events the drag uses up. It needs setBottomSheet() to have run, as it relies on
// m_sheet and m_rise.
bool WindowDialog::dragSheet(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton)
            return false;
        // A rise still running would overwrite the drop at its next step. The sheet is put in its
        // final place so that the drag is measured from there.
        m_rise->stop();
        m_sheetDrop = 0;
        placeSheet();
        // Global, because the card moves under the pointer and its own coordinates move with it.
        m_dragFrom = mouse->globalPosition();
        m_dragFromHeight = m_card->height();
        return true;
    case QEvent::MouseMove: {
        if (!m_dragFrom)
            return false;
        const int moved = qRound(mouse->globalPosition().y() - m_dragFrom->y());
        if (*m_sheet == SheetHeight::content) {
            // The height follows the content, so dragging up does nothing and dragging down only
            // lowers the sheet.
            m_sheetDrop = std::max(0, moved);
        } else {
            const int lowest = qRound(height() * sheetLowestShare);
            const int wanted = m_dragFromHeight - moved;
            // In a window 800 high the lowest height is 240. Dragging a 600 high sheet down by 400
            // asks for 200, which gives a height of 240 and a drop of 40.
            m_sheetHeight = std::max(wanted, lowest);
            m_sheetDrop = std::max(0, lowest - wanted);
        }
        placeSheet();
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_dragFrom)
            return false;
        m_dragFrom.reset();
        // A sheet 300 high closes when let go more than 100 below its place; at 100 or less it
        // goes back, a draggable one keeping the height it was dragged to.
        if (m_sheetDrop > m_card->height() / 3) {
            answer(std::nullopt);
        } else {
            m_sheetDrop = 0;
            placeSheet();
        }
        return true;
    default:
        return false;
    }
}

WindowDialog *questionDialog(QWidget *context, const QString &objectName, const QString &title, const QString &text,
                             const QString &noLabel, const QString &yesLabel)
{
    // The dialog is returned unopened, so the caller can still adjust it and must call open() to
    // get the answer.
    auto *dialog = new WindowDialog(context);
    dialog->setObjectName(objectName);
    dialog->setTitle(title);
    dialog->setText(text);
    dialog->addButton(noLabel, dialogNo);
    dialog->addButton(yesLabel, dialogYes, true);
    return dialog;
}

QCoro::Task<> showInfo(QWidget *context, QString title, QString text)
{
    auto *dialog = new WindowDialog(context);
    dialog->setTitle(title);
    dialog->setText(text);
    dialog->addButton(QStringLiteral("OK"), 1, true);
    // The reply is held here and not read from the dialog, which deletes itself on closing. Its
    // value is dropped: "OK" and dismissal both complete the task.
    const Reply<int> reply = dialog->open();
    co_await reply;
}

}  // namespace ui
