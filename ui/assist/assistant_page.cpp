/*
 * Runs the assistant's chat as a page: typed questions go to an ai::Assistant, and its streamed
 * text, tool steps and answer come back as rows. AssistantChat holds the messages and the busy
 * state; the widgets are redrawn from it, messages by showMessages(), labels and buttons by
 * refresh(). Sending stays off until prepare() has read the key and built the assistant. From then
 * on send() marks the chat busy, ask() awaits answerOf(), and finish() makes the page idle again.
 * A question can outlast the page, so the assistant's callbacks reach it through a QPointer.
 */
#include "ui/assist/assistant_page.h"

#include "ai/local_ai.h"
#include "ai/providers.h"
#include "app/app_state.h"
#include "app/storage/translation.h"
#include "app/system/error_text.h"
#include "assistant/assistant.h"
#include "assistant/state_assistant.h"
#include "base/user_error.h"
#include "platform/background.h"
#include "platform/lifetime_guard.h"
#include "ui/common/page_stack.h"
#include "ui/common/plain_label.h"
#include "ui/common/screen_operation.h"
#include "ui/common/theme_p.h"
#include "ui/order/order_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ui {

namespace {

using Role = ChatMessage::Role;

constexpr int fieldLines = 4;
// Used both in the bubble's style sheet and in the sum for its minimum width; the two have to
// agree, or the longest line wraps too early.
constexpr int assistantBubblePadding = 14;

// One message of the list: a note, or a bubble on its side.
QWidget *messageRow(Role role, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(role == Role::info  ? QStringLiteral("chatInfo")
                       : role == Role::you ? QStringLiteral("chatYou")
                                           : QStringLiteral("chatBot"));
    // The role is kept on the row so that styleRow() can colour it again after a theme or size
    // change without needing the message.
    row->setProperty("chatRole", int(role));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel *text = plainLabel(row, QStringLiteral("chatText"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The stretch takes the spare width: before the text it pushes the user's bubble to the right,
    // after it the assistant's to the left. A note gets no stretch and fills the row.
    if (role == Role::you)
        layout->addStretch(1);
    layout->addWidget(text, role == Role::info ? 1 : 0);
    if (role == Role::bot)
        layout->addStretch(1);
    return row;
}

// Callers use the result unchecked, so the row has to come from messageRow(). Renaming the row, as
// is done for the partial one, does no harm: the label is found by its own name.
QLabel *textOf(QWidget *row)
{
    return row->findChild<QLabel *>(QStringLiteral("chatText"));
}

// A note in small italics in the outline colour; the two bubbles in their own colours.
void styleRow(QWidget *row, const ColorScheme &colors, int bubbleWidth)
{
    const auto role = Role(row->property("chatRole").toInt());
    QLabel *text = textOf(row);
    if (role == Role::info) {
        text->setStyleSheet(
            QStringLiteral("color: %1; font-style: italic; font-size: 12px;").arg(cssColor(colors.outline)));
        return;
    }
    text->setStyleSheet(QStringLiteral("background-color: %1; color: %2; border-radius: 16px; padding: 10px %3px;")
                            .arg(cssColor(role == Role::you ? colors.secondaryContainer : colors.surfaceContainerHigh),
                                 cssColor(colors.onSurface))
                            .arg(assistantBubblePadding));
    text->setMaximumWidth(bubbleWidth);
    // A wrapped label asks for little width: the bubble takes its longest line, up to its limit.
    int longest = 0;
    for (const QString &line : text->text().split(u'\n'))
        longest = std::max(longest, text->fontMetrics().horizontalAdvance(line));
    // With a limit of 308, a longest line of 100 pixels gives 100 + 28 + 8 = 136, while one of 500
    // gives 308 and wraps. The label's text has to be set before this runs.
    text->setMinimumWidth(std::min(bubbleWidth, longest + 2 * assistantBubblePadding + 8));
}

}  // namespace

AssistantPage::AssistantPage(app::AppState &state, ShowMail showMail, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_showMail(std::move(showMail))
{
    setObjectName(QStringLiteral("assistantPage"));
    auto *bar = new QWidget(this);
    bar->setProperty("bar", QStringLiteral("tinted"));
    bar->setAttribute(Qt::WA_StyledBackground);
    m_back = new QPushButton(bar);
    m_back->setObjectName(QStringLiteral("assistantBack"));
    m_back->setProperty("flat", true);
    connect(m_back, &QPushButton::clicked, this, &AssistantPage::backPressed);
    m_title = plainLabel(bar, QStringLiteral("assistantTitle"));
    m_title->setProperty("role", QStringLiteral("title"));
    m_provider = plainLabel(bar, QStringLiteral("assistantProvider"));
    m_provider->setProperty("tone", QStringLiteral("outline"));
    m_newConversation = new QPushButton(QStringLiteral("⟳"), bar);
    m_newConversation->setObjectName(QStringLiteral("assistantNewConversation"));
    m_newConversation->setProperty("flat", true);
    m_newConversation->setStyleSheet(QStringLiteral("font-size: 18px;"));
    connect(m_newConversation, &QPushButton::clicked, this, &AssistantPage::newConversation);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(m_title);
    titles->addWidget(m_provider);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 8, 12, 8);
    barLayout->addWidget(m_back);
    barLayout->addLayout(titles, 1);
    barLayout->addWidget(m_newConversation);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("assistantMessages"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(m_scroll);
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(16, 16, 16, 16);
    m_list->setSpacing(10);
    // The streamed answer has a row of its own, outside m_rows and kept for the page's life. It
    // stays below the messages because showMessages() inserts new rows before it.
    m_partialRow = messageRow(Role::bot, content);
    m_partialRow->setObjectName(QStringLiteral("chatPartial"));
    m_list->addWidget(m_partialRow);
    m_list->addStretch(1);
    m_scroll->setWidget(content);

    m_busyRow = new QWidget(this);
    auto *progress = new QProgressBar(m_busyRow);
    // A range of 0 to 0 makes Qt show a moving busy bar instead of a percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(48, 6);
    m_thinking = plainLabel(m_busyRow, QStringLiteral("assistantThinking"));
    m_thinking->setProperty("tone", QStringLiteral("outline"));
    auto *busyLayout = new QHBoxLayout(m_busyRow);
    busyLayout->setContentsMargins(16, 0, 16, 0);
    busyLayout->addWidget(progress);
    busyLayout->addWidget(m_thinking, 1);
    m_busyRow->hide();

    m_field = new QPlainTextEdit(this);
    m_field->setObjectName(QStringLiteral("assistantField"));
    m_field->setTabChangesFocus(true);
    // The filter sees the field's keys before the field does; without it Enter would insert a line
    // break.
    m_field->installEventFilter(this);
    // One to four lines high, the first as high as a one-line field of the
    // theme; a scroll bar only beyond four.
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const auto fitField = [this] {
        QLineEdit probe(this);
        // The probe is polished first so that its size hint takes the theme's style into account.
        probe.ensurePolished();
        // A plain text edit's document gives its height in lines, wrapped ones included, not in
        // pixels. Three lines make the field the probe's height plus 2 line spacings; six are held
        // to 4, so plus 3, and the scroll bar may appear.
        const int lines = std::clamp(int(m_field->document()->size().height()), 1, fieldLines);
        m_field->setFixedHeight(probe.sizeHint().height() + m_field->fontMetrics().lineSpacing() * (lines - 1));
        m_field->setVerticalScrollBarPolicy(
            int(m_field->document()->size().height()) > fieldLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    };
    connect(m_field, &QPlainTextEdit::textChanged, this, fitField);
    fitField();
    m_send = new QPushButton(QStringLiteral("➤"), this);
    m_send->setObjectName(QStringLiteral("assistantSend"));
    m_send->setProperty("filled", true);
    connect(m_send, &QPushButton::clicked, this, &AssistantPage::send);
    auto *input = new QHBoxLayout;
    input->setContentsMargins(16, 8, 16, 16);
    input->setSpacing(8);
    input->addWidget(m_field, 1);
    input->addWidget(m_send, 0, Qt::AlignBottom);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_busyRow);
    layout->addLayout(input);

    m_seconds.setInterval(1000);
    connect(&m_seconds, &QTimer::timeout, this, [this] {
        // A tick redraws the labels but not the message rows, so the list does not jump to its end
        // each second.
        m_chat.tick();
        refresh();
    });
    connect(&app::i18n::languageNotifier(), &app::i18n::LanguageNotifier::changed, this, [this] {
        // The page's own messages are translated when they are shown, so the rows have to be
        // written again, not just the labels.
        showMessages();
        refresh();
    });
    showMessages();
    refresh();
    // Comes last because a QCoro task runs at once up to its first suspension, and prepare() may
    // write to the widgets built above.
    platform::runInBackground(prepare());
}

AssistantPage::~AssistantPage()
{
    // A running ask() shares ownership of the assistant, so dropping the page's pointer alone
    // would not end the question.
    if (m_assistant)
        m_assistant->cancel();
}

void AssistantPage::open(QWidget *context, app::AppState &state)
{
    // Outside a page stack nothing is opened. The page made here gets no ShowMail, so showOpened()
    // pushes order pages itself.
    PageStack *stack = PageStack::of(context);
    if (!stack)
        return;
    auto *page = new AssistantPage(state);
    connect(page, &AssistantPage::backPressed, stack, [stack, page] { stack->pop(page); });
    stack->push(page);
}

QCoro::Task<> AssistantPage::prepare()
{
    const platform::Guard guard(this);
    const QString provider = m_state.settings().aiProvider;
    QCoro::Task<QString> reading = m_state.aiKey(provider);
    const QString key = co_await guard(std::move(reading));
    // Set before the branches below: ready means that the key has been looked up, not that there
    // is an assistant.
    m_ready = true;
    // The local provider works without a key. For another one an empty key ends the preparation
    // here, with m_assistant still null and sending off.
    if (key.isEmpty() && provider != ai::localProvider) {
        m_chat.keyMissing();
        showMessages();
        refresh();
        co_return;
    }
    const QString model = m_state.settings().aiModels.value(provider);
    // The warm-up is started but not awaited, so the page goes on at once. An empty model name is
    // replaced by assistantModel for this call; the assistant below gets the name as it is set.
    if (provider == ai::localProvider)
        platform::runInBackground(m_state.localAi()->warmUp(model.isEmpty() ? ai::assistantModel : model));
    m_assistant = std::make_shared<ai::Assistant>(
        ai::assistantStateOf(
            m_state,
            [self = QPointer<AssistantPage>(this)](mail::MailHeader entry, std::shared_ptr<app::Order> order) {
                // The assistant may still be held by ask() after the page is gone.
                if (self)
                    self->showOpened(std::move(entry), std::move(order));
            }),
        ai::clientTransport(m_state.cloudAi(), m_state.localAi()), provider, key, model);
    // The assistant exists now, so this turns the send button on.
    refresh();
}

void AssistantPage::showOpened(mail::MailHeader entry, std::shared_ptr<app::Order> order)
{
    // A host's handler gets the entry even while the page is hidden, and the order is then not
    // passed on. Without a handler a hidden page opens nothing, so no order page lands over
    // another screen.
    if (m_showMail) {
        m_showMail(std::move(entry));
        return;
    }
    if (!isVisible())
        return;
    if (PageStack *stack = PageStack::of(this))
        stack->push(new OrderPage(m_state, entry, {.order = std::move(order)}));
}

void AssistantPage::send()
{
    // begin() decides whether anything is sent. When it declines, for example while an answer is
    // awaited, the field keeps its text.
    const std::optional<QString> question = m_chat.begin(m_field->toPlainText(), m_assistant != nullptr);
    if (!question)
        return;
    m_field->clear();
    m_seconds.start();
    showMessages();
    refresh();
    platform::runInBackground(ask(m_assistant, *question));
}

QCoro::Task<> AssistantPage::ask(std::shared_ptr<ai::Assistant> assistant, QString question)
{
    const platform::Guard guard(this);
    const QPointer<AssistantPage> self(this);
    // A failure is the conversation's answer.
    auto asking = runOnScreen(
        this, [self, assistant, question] { return answerOf(self, assistant, question); },
        [this, assistant](const base::UserError &error) {
            finish(app::i18n::trf(QStringLiteral("Σφάλμα: {0}"), app::shownMessage(error)), *assistant);
        });
    const std::optional<std::optional<QString>> answer = co_await guard(std::move(asking));
    // The outer optional comes from runOnScreen(), the inner one from answerOf(), where empty
    // means cancelled. The error handler above calls finish() itself, so this covers just the
    // answers that arrived.
    if (answer && *answer)
        finish(**answer, *assistant);
}

// Static, with its parameters taken by value, so that the suspended coroutine owns what it needs
// and does not depend on the page or on the lambda that started it.
QCoro::Task<std::optional<QString>> AssistantPage::answerOf(QPointer<AssistantPage> self,
                                                            std::shared_ptr<ai::Assistant> assistant, QString question)
{
    QCoro::Task<QString> asking = assistant->ask(
        std::move(question),
        [self](const QString &text) {
            if (!self)
                return;
            // Replaces the earlier partial text, so each call has to bring the whole answer so
            // far, not just the next piece.
            self->m_chat.setPartial(text);
            self->showMessages();
        },
        [self](const QString &label) {
            if (!self)
                return;
            self->m_chat.step(label);
            self->showMessages();
        });
    // A new conversation cancels the question, which then has no answer.
    try {
        QString answer = co_await std::move(asking);
        co_return answer;
    } catch (const ai::AskCancelled &) {
        co_return std::nullopt;
    }
}

void AssistantPage::finish(const QString &answer, const ai::Assistant &assistant)
{
    // Answers and failures both end here. The chat drops the partial text as it adds the answer,
    // so one redraw swaps the two bubbles and the text is not shown twice.
    m_seconds.stop();
    m_chat.finish(answer, assistant.changesNote());
    showMessages();
    refresh();
}

void AssistantPage::newConversation()
{
    // Ignored during a question, whose steps and answer would otherwise land in the emptied list.
    // The assistant is reset together with the list, so both start over.
    if (m_chat.busy())
        return;
    if (m_assistant)
        m_assistant->reset();
    m_chat.newConversation();
    showMessages();
}

int AssistantPage::bubbleWidth() const
{
    // The 32 matches the list's two side margins of 16. A page 400 wide gives 340 - 32 = 308; one
    // 150 wide would give 95 and gets 120.
    return std::max(120, int(width() * 0.85) - 32);
}

void AssistantPage::showMessages()
{
    const QList<ChatMessage> &messages = m_chat.messages();
    // A row's role is fixed when it is built, so after the list got shorter the rows are made anew
    // instead of being given other messages.
    if (m_rows.size() > messages.size()) {
        for (QWidget *row : std::as_const(m_rows))
            delete row;
        m_rows.clear();
    }
    QWidget *content = m_scroll->widget();
    while (m_rows.size() < messages.size()) {
        // With one row and three messages this adds rows at positions 1 and 2, ahead of the
        // partial row and the stretch.
        QWidget *row = messageRow(messages[m_rows.size()].role, content);
        m_list->insertWidget(int(m_rows.size()), row);
        m_rows.append(row);
    }
    for (qsizetype at = 0; at < messages.size(); ++at)
        textOf(m_rows[at])->setText(AssistantChat::shown(messages[at]));
    textOf(m_partialRow)->setText(m_chat.partial());
    m_partialRow->setVisible(!m_chat.partial().isEmpty());
    // Has to follow the texts, since the bubbles' widths are measured from them.
    restyle();
    scrollToEnd();
}

void AssistantPage::restyle()
{
    const ColorScheme &colors = colorScheme(brightnessOf(palette()));
    for (QWidget *row : std::as_const(m_rows))
        styleRow(row, colors, bubbleWidth());
    styleRow(m_partialRow, colors, bubbleWidth());
}

void AssistantPage::scrollToEnd()
{
    // After the next frame, once the list has its new height.
    QTimer::singleShot(0, this, [self = QPointer<AssistantPage>(this)] {
        if (self)
            self->m_scroll->verticalScrollBar()->setValue(self->m_scroll->verticalScrollBar()->maximum());
    });
}

void AssistantPage::refresh()
{
    m_title->setText(app::i18n::tr(QStringLiteral("Βοηθός AI")));
    m_provider->setText(app::i18n::tr(ai::providerName(m_state.settings().aiProvider)));
    m_back->setText(QStringLiteral("‹ ") + app::i18n::tr(QStringLiteral("Πίσω")));
    m_newConversation->setToolTip(app::i18n::tr(QStringLiteral("Νέα συνομιλία")));
    m_newConversation->setEnabled(!m_chat.busy());
    m_field->setPlaceholderText(app::i18n::tr(QStringLiteral("Ρωτήστε για την παραγγελία, τα είδη ή τα email")));
    m_send->setToolTip(app::i18n::tr(QStringLiteral("Αποστολή στον βοηθό")));
    // Mirrors begin(), which also declines while busy or without an assistant.
    m_send->setEnabled(!m_chat.busy() && m_assistant);
    m_busyRow->setVisible(m_chat.busy());
    m_thinking->setText(m_chat.thinking());
}

bool AssistantPage::eventFilter(QObject *watched, QEvent *event)
{
    // Enter sends; Shift+Enter starts a new line.
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Return is the main key, Enter the keypad's. The event is swallowed even when send()
        // declines, so no stray line break gets into the text.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            send();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AssistantPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Only restyled: widgets must not go while the application repolishes them.
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void AssistantPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The bubbles' width limit depends on the page's width.
    restyle();
}

}  // namespace ui
