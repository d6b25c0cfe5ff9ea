/*
 * Shows a help conversation as a scrolling column of bubbles above a question field. A typed
 * question goes through send and a tapped chip through open; both let m_chat add messages, then
 * showFrom builds widgets for the new ones and scrollToEnd asks for a glide to the bottom. The
 * chat holds the conversation and the widgets merely mirror it, so a palette change throws them
 * away and builds them again. The page does not close itself: it emits closeRequested, which show
 * connects to the dialog or the page stack.
 */
#include "ui/assist/help_page.h"

#include "ui/common/flow_layout.h"
#include "ui/common/page_stack.h"
#include "ui/common/plain_label.h"
#include "ui/common/theme_p.h"
#include "ui/common/tooltips.h"
#include "ui/common/window_dialog.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

constexpr int bubbleWidth = 440;
// Serves both as the bubble's side margins and in the width worked out for short texts; the two
// must agree, or a short text would wrap.
constexpr int helpBubblePadding = 14;
constexpr int dialogWidth = 520;
constexpr int dialogMargin = 24;
constexpr int wideWindow = 700;

// Drawn in the colour at twice the resolution: a box with an arrow leaving it,
// or a paper plane.
QIcon lineIcon(const QColor &colour, bool send)
{
    constexpr int side = 18;
    // The pixmap is 36 by 36 pixels, but with a ratio of 2 the painter works in 18 by 18 units, so
    // the shapes are fractions of 18. The ratio has to be set before the painter starts on the
    // pixmap.
    QPixmap pixmap(QSize(side, side) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = side;
    if (send) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        const QPointF plane[] = {{0.1 * s, 0.12 * s}, {0.92 * s, 0.5 * s}, {0.1 * s, 0.88 * s}, {0.22 * s, 0.5 * s}};
        painter.drawPolygon(plane, 4);
    } else {
        painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF box[] = {
            {0.45 * s, 0.2 * s}, {0.2 * s, 0.2 * s}, {0.2 * s, 0.8 * s}, {0.8 * s, 0.8 * s}, {0.8 * s, 0.55 * s}};
        painter.drawPolyline(box, 5);
        painter.drawLine(QPointF(0.5 * s, 0.5 * s), QPointF(0.82 * s, 0.18 * s));
        const QPointF head[] = {{0.58 * s, 0.18 * s}, {0.82 * s, 0.18 * s}, {0.82 * s, 0.42 * s}};
        painter.drawPolyline(head, 3);
    }
    return QIcon(pixmap);
}

// The widget against one side, at most as wide as it may be, the rest of the line empty.
QHBoxLayout *besideSpace(QWidget *widget, bool right)
{
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    if (right)
        line->addStretch(1);
    // Stretch 100 against 1 gives the widget nearly all the width until it reaches its maximum;
    // what is left then goes to the empty side. A widget without a maximum would fill almost the
    // whole line.
    line->addWidget(widget, 100);
    if (!right)
        line->addStretch(1);
    return line;
}

QLabel *selectable(QLabel *label)
{
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setCursor(Qt::IBeamCursor);
    return label;
}

}  // namespace

HelpPage::HelpPage(const help::HelpEngine &engine, bool english, const QString &appName,
                   const std::optional<QString> &note, ActionLabel actionLabel, ActionHandler actionHandler,
                   QWidget *parent)
    : QWidget(parent)
    , m_chat(engine, english, appName, note)
    , m_actionLabel(std::move(actionLabel))
    , m_actionHandler(std::move(actionHandler))
    , m_list(new QScrollArea(this))
    , m_messages(new QVBoxLayout)
    , m_field(new QLineEdit(this))
    , m_send(new QPushButton(this))
{
    setObjectName(QStringLiteral("helpPage"));
    const HelpPageTexts texts = helpPageTexts(english);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("helpBar"));
    auto *title = plainLabel(bar, QStringLiteral("helpTitle"));
    title->setProperty("role", QStringLiteral("title"));
    title->setText(texts.title);
    auto *subtitle = plainLabel(bar, QStringLiteral("helpSubtitle"));
    subtitle->setProperty("tone", QStringLiteral("outline"));
    subtitle->setText(texts.subtitle);
    auto *close = new QPushButton(QStringLiteral("✕"), bar);
    close->setObjectName(QStringLiteral("helpClose"));
    close->setProperty("flat", true);
    close->setAccessibleName(english ? QStringLiteral("Close") : QStringLiteral("Κλείσιμο"));
    connect(close, &QPushButton::clicked, this, &HelpPage::closeRequested);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(20, 16, 12, 12);
    barLayout->addLayout(titles, 1);
    barLayout->addWidget(close, 0, Qt::AlignTop);

    m_list->setObjectName(QStringLiteral("helpList"));
    m_list->setProperty("plain", true);
    m_list->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, which makes long labels wrap instead of running off
    // to the side, where no scroll bar would reach them.
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(m_list);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(16, 8, 16, 16);
    contentLayout->setSpacing(0);
    m_messages->setSpacing(12);
    contentLayout->addLayout(m_messages);
    contentLayout->addStretch(1);
    m_list->setWidget(content);
    // Also fires when the window is resized; glideToEnd ignores a change while no scroll is
    // pending.
    connect(m_list->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { glideToEnd(); });

    m_field->setObjectName(QStringLiteral("helpField"));
    m_field->setPlaceholderText(texts.hint);
    m_field->setMaxLength(helpQuestionLimit);
    connect(m_field, &QLineEdit::returnPressed, this, &HelpPage::send);
    m_send->setObjectName(QStringLiteral("helpSend"));
    m_send->setProperty("filled", true);
    m_send->setToolTip(texts.sendTip);
    m_send->setAccessibleName(texts.sendTip);
    connect(m_send, &QPushButton::clicked, this, &HelpPage::send);
    showSendIcon();
    auto *ask = new QHBoxLayout;
    ask->setContentsMargins(16, 8, 16, 16);
    ask->setSpacing(8);
    ask->addWidget(m_field, 1);
    ask->addWidget(m_send);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    auto *listLine = new QHBoxLayout;
    // The scroll bar keeps off the dialog's rounded edge.
    listLine->setContentsMargins(0, 0, 6, 0);
    listLine->addWidget(m_list);
    layout->addLayout(listLine, 1);
    layout->addLayout(ask);
    // Shows what the chat holds from the start, such as the note. No scroll is pending yet, so the
    // page opens at its top.
    showFrom(0);
}

// A window 700 wide gets the dialog and one 699 wide the page, unless the context has no page
// stack: then the dialog is used at any width. The width is that of the whole window, not of the
// context.
void HelpPage::show(QWidget *context, HelpPage *page)
{
    PageStack *stack = PageStack::of(context);
    if (context->window()->width() >= wideWindow || !stack) {
        auto *dialog = new WindowDialog(context);
        dialog->setSidePanel(dialogWidth, dialogMargin);
        dialog->setContent(page);
        dialog->setInitialFocus(page->field());
        connect(page, &HelpPage::closeRequested, dialog, [dialog] { dialog->answer(std::nullopt); });
        dialog->open();
        return;
    }
    stack->push(page);
    connect(page, &HelpPage::closeRequested, stack, [stack, page] { stack->pop(page); });
}

void HelpPage::send()
{
    // Read before asking, as this count is the index of the first message the question adds.
    const qsizetype before = m_chat.messages().size();
    // A refused question leaves the field as typed and the list as it was.
    if (!m_chat.ask(m_field->text()))
        return;
    m_field->clear();
    showFrom(before);
    scrollToEnd();
}

// Runs when a chip is tapped. It follows the same steps as send but leaves alone a question half
// typed in the field.
void HelpPage::open(const help::HelpEntry &topic)
{
    const qsizetype before = m_chat.messages().size();
    m_chat.openTopic(topic);
    showFrom(before);
    scrollToEnd();
}

void HelpPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange)
        return;
    // The icon and the bubbles' style sheets have their colours fixed when built, so they are made
    // anew from the current palette.
    showSendIcon();
    // takeAt hands over the layout item but not its widget, so both are deleted; deleting the item
    // alone would leave the old bubbles on the screen.
    while (QLayoutItem *item = m_messages->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    showFrom(0);
}

void HelpPage::showSendIcon()
{
    m_send->setIcon(lineIcon(QColor::fromRgba(colorScheme(brightnessOf(palette())).onPrimary), true));
}

// Appends one widget for each message from first to the end. Callers pass the count from before a
// change, or 0 for an empty list; 0 on a filled list would show its messages twice.
void HelpPage::showFrom(qsizetype first)
{
    const QList<HelpMessage> &messages = m_chat.messages();
    for (qsizetype i = first; i < messages.size(); ++i)
        m_messages->addWidget(messageWidget(messages.at(i)));
}

QWidget *HelpPage::messageWidget(const HelpMessage &message)
{
    const ColorScheme &colors = colorScheme(brightnessOf(palette()));
    // Has no parent until showFrom adds it to the layout, which gives it to the content widget.
    auto *row = new QWidget;
    row->setObjectName(message.fromUser ? QStringLiteral("helpUserMessage") : QStringLiteral("helpMessage"));

    auto *bubble = new QFrame(row);
    bubble->setObjectName(QStringLiteral("helpBubble"));
    bubble->setStyleSheet(QStringLiteral("#helpBubble { background-color: %1; border-radius: 16px; }"
                                         " #helpBubble QLabel { color: %2; }")
                              .arg(cssColor(message.fromUser ? colors.primaryContainer : colors.surfaceContainerHigh),
                                   cssColor(colors.onSurface)));
    auto *inside = new QVBoxLayout(bubble);
    inside->setContentsMargins(helpBubblePadding, 10, helpBubblePadding, 10);
    inside->setSpacing(6);
    int natural = bubbleWidth;
    if (message.topic) {
        inside->addWidget(topicBubble(*message.topic, bubble));
    } else {
        QLabel *text = selectable(plainLabel(bubble, QStringLiteral("helpText")));
        text->setText(message.text);
        inside->addWidget(text);
        // A short text keeps its bubble short; a long one wraps at the bubble's width.
        natural = 2 * helpBubblePadding + 2;
        // The longest line decides. A widest line of 100 gives 2 * 14 + 2 + 100 = 130; one of 500
        // gives 530, which is cut to 440 below and wraps. An empty text leaves 30.
        for (const QString &line : message.text.split(u'\n'))
            natural = std::max(natural, 2 * helpBubblePadding + 2 + text->fontMetrics().horizontalAdvance(line));
    }
    bubble->setMaximumWidth(std::min(natural, bubbleWidth));
    // Expanding lets the bubble grow up to that maximum; a wrapping label's own size hint may be
    // narrower and break the lines too early.
    bubble->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addLayout(besideSpace(bubble, message.fromUser));
    if (!message.related.isEmpty())
        layout->addLayout(besideSpace(chips(message, row), false));
    return row;
}

QWidget *HelpPage::topicBubble(const help::HelpEntry &topic, QWidget *parent)
{
    const help::HelpText &text = topic.text(m_chat.english());
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel *title = selectable(plainLabel(box, QStringLiteral("helpTopicTitle")));
    title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    title->setText(text.title);
    layout->addWidget(title);
    // The table's own text, escaped, in rich text only for its line height.
    QLabel *body = selectable(new QLabel(box));
    body->setObjectName(QStringLiteral("helpTopicBody"));
    body->setTextFormat(Qt::RichText);
    body->setText(QStringLiteral("<div style=\"line-height: 135%;\">") + text.body.toHtmlEscaped()
                  + QStringLiteral("</div>"));
    layout->addWidget(body);
    // A topic gets its button only when it has an action and a label comes back for it.
    // m_actionLabel must be callable then, as an empty std::function throws; the handler may be
    // empty.
    const std::optional<QString> label = topic.action ? m_actionLabel(*topic.action) : std::nullopt;
    if (label) {
        const ColorScheme &colors = colorScheme(brightnessOf(palette()));
        auto *button = new QPushButton(lineIcon(QColor::fromRgba(colors.primary), false), *label, box);
        button->setObjectName(QStringLiteral("helpAction"));
        button->setStyleSheet(
            QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %3;"
                           " border-radius: 16px; padding: 7px 14px; font-weight: 600; }")
                .arg(cssColor(colors.secondaryContainer), cssColor(colors.primary), cssColor(colors.outlineVariant)));
        const QString action = *topic.action;
        connect(button, &QPushButton::clicked, this, [this, action] {
            // The help closes first; the handler may outlive it.
            const ActionHandler handler = m_actionHandler;
            emit closeRequested();
            if (handler)
                handler(action);
        });
        layout->addWidget(button, 0, Qt::AlignLeft);
    }
    return box;
}

QWidget *HelpPage::chips(const HelpMessage &message, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("helpChips"));
    box->setMaximumWidth(bubbleWidth);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *flow = new FlowLayout(box, 6);
    // A topic's answer introduces its chips with a label; under a plain message they stand alone.
    if (message.topic) {
        QLabel *label = plainLabel(box, QStringLiteral("helpRelatedLabel"));
        label->setProperty("tone", QStringLiteral("outline"));
        label->setText(helpPageTexts(m_chat.english()).relatedLabel);
        label->setMinimumHeight(30);
        flow->addWidget(label);
    }
    for (const help::HelpEntry *topic : message.related) {
        auto *chip = new QPushButton(topic->text(m_chat.english()).title, box);
        chip->setObjectName(QStringLiteral("helpChip"));
        chip->setProperty("chip", true);
        // The chip keeps the pointer rather than a copy, so the topic entries must live as long as
        // the page.
        connect(chip, &QPushButton::clicked, this, [this, topic] { open(*topic); });
        flow->addWidget(chip);
    }
    return box;
}

void HelpPage::scrollToEnd()
{
    // The list grows on the next layout pass; its new end is known once the range changes.
    m_scrollPending = true;
    // Covers the case where the range does not change again; whichever call first finds the bar
    // short of its end starts the glide.
    QTimer::singleShot(0, this, [this] { glideToEnd(); });
}

void HelpPage::glideToEnd()
{
    if (!m_scrollPending)
        return;
    QScrollBar *bar = m_list->verticalScrollBar();
    // Already at the end, or everything fits and both are 0. The request stays pending, so growth
    // on the next layout pass still starts the glide.
    if (bar->value() == bar->maximum())
        return;
    m_scrollPending = false;
    // The end is fixed when the glide starts; the animation deletes itself once it stops.
    auto *animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(200);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(bar->value());
    animation->setEndValue(bar->maximum());
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace ui
