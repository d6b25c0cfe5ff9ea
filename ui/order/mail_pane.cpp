/*
 * Shows a read message as a card: sender, subject, a colour legend and a list with one item per
 * line. The show method stores each line's status and selection in item data roles, and
 * LineDelegate measures and paints from those roles alone. Mouse clicks and the keys caught by the
 * event filter both end in lineClicked with the line's index. The constructor leaves the
 * translated labels empty and calls retranslate to fill them, so the same method serves later
 * language changes.
 */
#include "ui/order/mail_pane.h"

#include "app/storage/translation.h"
#include "ui/common/flow_layout.h"
#include "ui/common/mail_badges.h"
#include "ui/common/short_texts.h"
#include "ui/common/theme_p.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace ui {

namespace {

// The two roles are the contract between show, which writes them, and LineDelegate, which reads
// them. An item without them reads as 0 and false: no status and not selected.
constexpr int statusRole = Qt::UserRole;
constexpr int selectedRole = Qt::UserRole + 1;
constexpr int barWidth = 3;
constexpr int linePadding = 8;
constexpr qreal paneSelectedFrame = 1.6;
constexpr qreal keyboardFrame = 1.5;

QLabel *plain(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Message text may contain angle brackets; without this, QLabel could take it for rich text
    // and render it as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A square of the colour and its word.
QWidget *legend(const QColor &color, QLabel *&text, QWidget *parent)
{
    auto *entry = new QWidget(parent);
    auto *square = new QLabel(entry);
    square->setFixedSize(10, 10);
    square->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 2px;").arg(color.name()));
    // Created empty and handed back through the reference, because retranslate sets its word.
    text = plain(QString(), entry);
    text->setProperty("tone", QStringLiteral("outline"));
    auto *layout = new QHBoxLayout(entry);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(square);
    layout->addWidget(text);
    return entry;
}

// Each line whole and wrapped, with its bar, background and, when it holds the
// selected row, a frame.
class LineDelegate final : public QStyledItemDelegate {
public:
    // The list is also the delegate's parent and so deletes it; a Qt item view does not take
    // ownership of its delegate.
    explicit LineDelegate(QListWidget *list) : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The width must match the text area in paint, which loses barWidth + linePadding on the
        // left and linePadding on the right. A viewport of 341 leaves 341 - 16 - 3 = 322 for the
        // text.
        const int width = m_list->viewport()->width() - 2 * linePadding - barWidth;
        QFont font = option.font;
        // Bold text is wider and may wrap into more lines, so the selected line is measured in the
        // font it is painted with.
        font.setBold(index.data(selectedRole).toBool());
        // The floor of 40 keeps the wrapping width positive while the viewport is still very
        // narrow; the large height lets the text grow freely.
        const QRect text = QFontMetrics(font).boundingRect(QRect(0, 0, std::max(width, 40), 100000), Qt::TextWordWrap,
                                                           index.data().toString());
        // The 10 extra pixels are what paint takes away again: 1 above and below the area, then 4
        // above and below the text.
        return {m_list->viewport()->width(), text.height() + 2 * 5};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const Brightness brightness = brightnessOf(m_list->parentWidget()->palette());
        // The stored integer is cast straight back to LineStatus. For a line without status the
        // result is empty, so no background or bar is drawn and the text takes the weaker colour.
        const auto colors = lineColors(LineStatus(index.data(statusRole).toInt()), brightness);
        const bool selected = index.data(selectedRole).toBool();
        const QRect area = option.rect.adjusted(0, 1, 0, -1);
        // The view uses one painter for its items, so the pen, font and render hint set here must
        // be undone at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (colors) {
            painter->fillRect(area, colors->tint);
            painter->fillRect(QRect(area.left(), area.top(), barWidth, area.height()), colors->mark);
        }
        if (selected) {
            painter->setPen(QPen(QColor::fromRgba(colorScheme(brightness).primary), paneSelectedFrame));
            // A pen is centred on its path, so an inset of half its 1.6 width keeps the whole
            // stroke inside the area.
            painter->drawRect(QRectF(area).adjusted(0.8, 0.8, -0.8, -0.8));
        }
        // The line the keyboard is on.
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(m_list->palette().color(QPalette::Highlight), keyboardFrame, Qt::DashLine));
            // The inset of 1.5 is larger than the selection frame's 0.8, so the dashes sit further
            // in and can be told apart on a line that has both frames.
            painter->drawRect(QRectF(area).adjusted(keyboardFrame, keyboardFrame, -keyboardFrame, -keyboardFrame));
        }
        QFont font = option.font;
        font.setBold(selected);
        painter->setFont(font);
        const ColorScheme &scheme = colorScheme(brightness);
        painter->setPen(QColor::fromRgba(colors ? scheme.onSurface : scheme.onSurfaceVariant));
        // Drawn last, so the background and frames cannot cover the text.
        painter->drawText(area.adjusted(barWidth + linePadding, 4, -linePadding, -4), Qt::TextWordWrap,
                          index.data().toString());
        painter->restore();
    }

private:
    QListWidget *m_list;
};

}  // namespace

// The state is kept by reference and must outlive the pane. From the order only the date and
// sender address are copied for later refreshes; the order itself is not kept.
MailPane::MailPane(const app::AppState &state, const app::Order &order, QWidget *parent)
    : QFrame(parent)
    , m_state(state)
    , m_date(order.header.date)
    , m_fromEmail(order.read.fromEmail)
    , m_detail(plain(QString(), this))
    , m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("mailPane"));
    setProperty("card", true);
    const mail::MailHeader &entry = order.header;
    auto *avatar = mailAvatar(state, entry, 36, this);
    // A message without a sender name shows the address in its place.
    auto *name = plain(order.read.fromName.isEmpty() ? order.read.fromEmail : order.read.fromName, this);
    name->setStyleSheet(QStringLiteral("font-weight: 700;"));
    m_detail->setObjectName(QStringLiteral("mailDetail"));
    m_detail->setProperty("tone", QStringLiteral("outline"));
    auto *senderText = new QVBoxLayout;
    senderText->setSpacing(0);
    senderText->addWidget(name);
    senderText->addWidget(m_detail);
    auto *sender = new QHBoxLayout;
    sender->addWidget(avatar);
    sender->addLayout(senderText, 1);

    auto *subject = plain(order.read.subject, this);
    subject->setObjectName(QStringLiteral("mailSubject"));
    subject->setWordWrap(true);
    subject->setTextInteractionFlags(Qt::TextSelectableByMouse);
    subject->setStyleSheet(QStringLiteral("font-weight: 800;"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(8);
    layout->addLayout(sender);
    layout->addWidget(subject);
    // The tag exists only for a message with attachments that is not a scan. It is not kept in a
    // field: retranslate finds it by its object name, so the two names must agree.
    if (entry.hasAttachments && !app::AppState::isScan(entry.id)) {
        auto *attachments = plain(QString(), this);
        attachments->setObjectName(QStringLiteral("attachmentsTag"));
        attachments->setProperty("tone", QStringLiteral("outline"));
        layout->addWidget(attachments, 0, Qt::AlignLeft);
    }
    auto *legendStrip = new QWidget(this);
    auto *legends = new FlowLayout(legendStrip, 12);
    // This order fixes the order of m_legend, and retranslate pairs its words with the labels by
    // index. A status added or moved here needs the same change there.
    const LineStatus shown[] = {LineStatus::ok, LineStatus::check, LineStatus::miss};
    const Brightness brightness = brightnessOf(palette());
    for (LineStatus status : shown) {
        QLabel *text = nullptr;
        legends->addWidget(legend(lineColors(status, brightness)->mark, text, this));
        m_legend << text;
    }
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    auto *ruleBelow = new QFrame(this);
    ruleBelow->setFrameShape(QFrame::HLine);
    layout->addWidget(rule);
    layout->addWidget(legendStrip);
    layout->addWidget(ruleBelow);

    m_list->setObjectName(QStringLiteral("mailLines"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWordWrap(true);
    // Line heights depend on the viewport width, so the items have to be laid out again when the
    // list is resized.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The highlighted line is the one holding the order's selected row, given through
    // selectedRole. The list's own selection would be a second, competing mark; the current item
    // still moves with the keyboard.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->installEventFilter(this);
    m_list->setItemDelegate(new LineDelegate(m_list));
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    layout->addWidget(m_list, 1);
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { emit lineClicked(m_list->row(item)); });
    retranslate();
}

void MailPane::show(const QList<PaneLine> &lines, std::optional<quint64> selected)
{
    // The message may have grown since the page opened (the products typed for
    // a hand-off): the list follows its lines.
    while (m_list->count() > lines.size())
        delete m_list->takeItem(m_list->count() - 1);
    for (int i = 0; i < lines.size(); ++i) {
        // Indexes below the count reuse their item and the first one past it appends, so the item
        // asked for next is there in either case.
        if (i == m_list->count())
            m_list->addItem(lines[i].text);
        QListWidgetItem *item = m_list->item(i);
        if (item->text() != lines[i].text)
            item->setText(lines[i].text);
        const int status = int(lines[i].status);
        // One line can have made several rows; it is marked when the selected row is among them.
        // Without a selection no line is marked.
        const bool holdsSelected = selected && lines[i].rowIds.contains(*selected);
        // A new item has no stored status and reads as 0, which equals LineStatus::none, so a line
        // without status needs no write.
        if (item->data(statusRole).toInt() != status)
            item->setData(statusRole, status);
        if (item->data(selectedRole).toBool() != holdsSelected)
            item->setData(selectedRole, holdsSelected);
    }
}

QWidget *MailPane::lines() const
{
    return m_list;
}

// Only key presses on the list are handled here; the rest goes to the base class.
bool MailPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_list || event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    // Without a current line there is no index to send, so the key is passed on to the list.
    if ((key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) || !m_list->currentIndex().isValid())
        return false;
    emit lineClicked(m_list->currentRow());
    // Returning true consumes the key, so the list does not act on it as well.
    return true;
}

void MailPane::retranslate()
{
    // The time since the message came moves on with every refresh, and its
    // "now" is a word of the display language.
    QStringList details;
    // Without a sender address the time stands alone, with no separator before it.
    if (!m_fromEmail.isEmpty())
        details << m_fromEmail;
    details << timeAgo(m_date, m_state.clock());
    m_detail->setText(details.join(QStringLiteral(" · ")));

    // One word for each legend colour, in the order the constructor created them: ok, check, miss.
    const QString words[] = {QStringLiteral("βρέθηκε"), QStringLiteral("έλεγχος"), QStringLiteral("δεν βρέθηκε")};
    for (int i = 0; i < m_legend.size(); ++i)
        m_legend[i]->setText(app::i18n::tr(words[i]));
    if (auto *attachments = findChild<QLabel *>(QStringLiteral("attachmentsTag")))
        attachments->setText(app::i18n::tr(QStringLiteral("📎 συνημμένα")));
}

}  // namespace ui
