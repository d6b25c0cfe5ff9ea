/*
 * Shows the mail entries as a scrolling column of rows under a header and a message line. The
 * panel gets a complete content each time and matches it by entry id against the rows it already
 * has, so that widgets are reused, moved, added or deleted as needed. Each row draws only its own
 * background; its labels, pill and avatar are child widgets filled from the row data. Mouse
 * presses go from a row through its signals to the panel, which adds the entry id, while keys
 * arrive at the panel itself.
 */
#include "ui/desktop/mail_list.h"

#include "app/storage/translation.h"
#include "ui/common/elided_label.h"
#include "ui/common/meaning_colors.h"
#include "ui/common/pill.h"
#include "ui/common/plain_label.h"
#include "ui/common/theme_p.h"
#include "ui/common/tooltips.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int avatarSize = 40;
constexpr std::chrono::milliseconds rowTipRest{700};

}  // namespace

MailListPanel::MailListPanel(QWidget *parent)
    : QFrame(parent)
    , m_count(new ElidedLabel(this))
    , m_message(plainLabel(this, QStringLiteral("mailListMessage")))
    , m_body(new QStackedLayout)
    , m_spinner(new QWidget(this))
    , m_empty(plainLabel(this, QStringLiteral("mailListEmpty")))
    , m_scroll(new QScrollArea(this))
    , m_list(new QVBoxLayout)
{
    setObjectName(QStringLiteral("mailList"));
    setProperty("card", true);
    // The panel itself takes the focus, by click or Tab, because keyPressEvent handles the keys
    // for all rows. The scroll area below gives up its focus for the same reason, else it would
    // use the arrow keys for scrolling.
    setFocusPolicy(Qt::StrongFocus);

    auto *title = plainLabel(this, QStringLiteral("mailListTitle"));
    title->setText(QStringLiteral("Email"));
    QFont bold = title->font();
    bold.setPixelSize(16);
    bold.setWeight(QFont::Bold);
    title->setFont(bold);
    m_count->setObjectName(QStringLiteral("mailListCount"));
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 14, 16, 6);
    header->setSpacing(12);
    header->addWidget(title);
    header->addWidget(m_count, 1);

    m_message->setWordWrap(true);
    m_message->setContentsMargins(16, 0, 16, 6);
    m_message->hide();

    auto *progress = new QProgressBar(m_spinner);
    // An empty range turns the bar into a busy indicator without a percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(120);
    auto *spinnerLayout = new QVBoxLayout(m_spinner);
    spinnerLayout->addWidget(progress, 0, Qt::AlignCenter);

    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setProperty("tone", QStringLiteral("outline"));

    auto *rows = new QWidget(m_scroll);
    rows->setObjectName(QStringLiteral("mailRows"));
    m_list->setParent(nullptr);
    rows->setLayout(m_list);
    m_list->setContentsMargins(8, 0, 8, 8);
    m_list->setSpacing(2);
    // The stretch stays the last item, as rows are inserted at indexes before it. It takes the
    // spare height, so a few rows stay at the top instead of spreading out.
    m_list->addStretch(1);
    m_scroll->setWidget(rows);
    // The rows follow the width of the viewport, so long texts are cut by their labels rather than
    // running out of view, where no horizontal bar could reach them.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setProperty("plain", true);
    m_scroll->setFocusPolicy(Qt::NoFocus);

    // The stacked layout shows one of these three pages at a time; setContent picks it.
    m_body->addWidget(m_spinner);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_scroll);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(m_message);
    layout->addLayout(m_body, 1);
}

// Safe to repeat with the same content: existing rows are filled again and stay in place. Ids have
// to be unique within one content, because m_rows can hold just one row for each.
void MailListPanel::setContent(const MailListContent &content)
{
    m_count->setText(content.header);
    m_count->setColor(palette().color(QPalette::PlaceholderText));
    // An error wins over a notice when both are set. The colour is taken from the palette on each
    // call, so a changed theme shows with the next content.
    if (content.error || content.notice) {
        m_message->setText(content.error ? *content.error : *content.notice);
        const QColor color = content.error ? QColor::fromRgba(colorScheme(brightnessOf(palette())).error)
                                           : statusColors(PillKind::warn, *this).text;
        m_message->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
        m_message->show();
    } else {
        m_message->hide();
    }

    if (content.rows.isEmpty()) {
        m_empty->setText(app::i18n::tr(QStringLiteral("Κανένα email")));
        // The spinner counts only for an empty list; a refresh over existing rows leaves them in
        // view.
        m_body->setCurrentWidget(content.spinner ? m_spinner : static_cast<QWidget *>(m_empty));
    } else {
        m_body->setCurrentWidget(m_scroll);
    }

    // Rows still wanted move from m_rows to this hash, so what remains in m_rows after the loop
    // has no entry any more and is deleted.
    QHash<QString, MailRow *> kept;
    for (int i = 0; i < content.rows.size(); ++i) {
        const MailRowData &data = content.rows[i];
        MailRow *row = m_rows.take(data.id);
        if (!row) {
            row = new MailRow(m_scroll->widget());
            // The id is copied because data points into the caller's content, which may be gone
            // when the signal comes. A row keeps its id for life, so it is connected only once.
            const QString id = data.id;
            connect(row, &MailRow::clicked, this, [this, id] { emit clicked(id); });
            connect(row, &MailRow::menuRequested, this,
                    [this, id](const QPoint &position) { emit menuRequested(id, position); });
        }
        row->setData(data);
        // Positions are settled from the top. With A, B, C shown and C, A wanted, C moves from 2
        // to 0, A is then already at 1, and B is left over for deletion. A new row has index -1
        // and so is always inserted.
        if (m_list->indexOf(row) != i) {
            m_list->removeWidget(row);
            m_list->insertWidget(i, row);
        }
        kept.insert(data.id, row);
    }
    qDeleteAll(m_rows);
    m_rows = std::move(kept);
    // Runs on each call, so an update also brings the selected row back into view after the user
    // has scrolled away.
    for (MailRow *row : std::as_const(m_rows))
        if (row->data().look.background == RowBackground::selected)
            m_scroll->ensureWidgetVisible(row, 0, 8);
}

void MailListPanel::keyPressEvent(QKeyEvent *event)
{
    // The row menu of the selected entry, from the keyboard.
    if (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        // Without a selected row the key is not used up here and goes on to the handler below.
        for (MailRow *row : std::as_const(m_rows))
            if (row->data().look.background == RowBackground::selected) {
                // The menu opens at the middle of the row's lower edge, as there is no mouse
                // position to use.
                emit menuRequested(row->data().id, row->mapToGlobal(QPoint(row->width() / 2, row->height())));
                event->accept();
                return;
            }
    }
    if (m_keys && m_keys(event->key())) {
        event->accept();
        return;
    }
    // The base class ignores the event, which lets it travel on to the parent widget.
    QFrame::keyPressEvent(event);
}

MailRow::MailRow(QWidget *parent)
    : QWidget(parent)
    , m_avatarSlot(new QWidget(this))
    , m_name(new ElidedLabel(this))
    , m_subject(new ElidedLabel(this))
    , m_time(plainLabel(this, QStringLiteral("mailTime")))
    , m_pill(new Pill(QString(), PillKind::blue, this))
{
    setObjectName(QStringLiteral("mailRow"));
    setCursor(Qt::PointingHandCursor);
    // The slot has a fixed size, so replacing the avatar in setData does not shift the texts.
    m_avatarSlot->setFixedSize(avatarSize, avatarSize);
    auto *avatarLayout = new QVBoxLayout(m_avatarSlot);
    avatarLayout->setContentsMargins(0, 0, 0, 0);
    m_name->setObjectName(QStringLiteral("mailName"));
    m_subject->setObjectName(QStringLiteral("mailSubject"));
    QFont small = m_time->font();
    small.setPixelSize(12);
    m_time->setFont(small);
    m_time->setProperty("tone", QStringLiteral("outline"));
    m_time->setAlignment(Qt::AlignRight);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(m_name);
    texts->addWidget(m_subject);
    auto *right = new QVBoxLayout;
    right->setSpacing(4);
    right->addWidget(m_time, 0, Qt::AlignRight);
    right->addWidget(m_pill, 0, Qt::AlignRight);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 9, 10, 9);
    layout->setSpacing(12);
    layout->addWidget(m_avatarSlot, 0, Qt::AlignVCenter);
    // The texts take all spare width; time and pill keep the width they ask for.
    layout->addLayout(texts, 1);
    layout->addLayout(right);
}

// Compares the new data with the old before storing it, so unchanged parts are not rebuilt. The
// comparisons with m_data must therefore stay above its assignment.
void MailRow::setData(const MailRowData &data)
{
    if (!m_avatar || m_avatar->look() != data.avatar) {
        delete m_avatar;
        m_avatar = new MailAvatar(data.avatar, avatarSize, m_avatarSlot);
        m_avatarSlot->layout()->addWidget(m_avatar);
        // A child created under an already visible parent stays hidden until it is shown.
        m_avatar->show();
    }
    const QColor text = palette().color(QPalette::WindowText);
    const QColor muted = palette().color(QPalette::PlaceholderText);
    // Starts from the row's own font each time, so an entry that is no longer bold loses its
    // weight again.
    QFont nameFont = font();
    nameFont.setWeight(data.look.bold ? QFont::Bold : QFont::Medium);
    m_name->setFont(nameFont);
    m_name->setText(data.look.name);
    m_name->setColor(data.look.muted ? muted : text);
    m_subject->setText(data.look.subject);
    m_subject->setColor(muted);
    m_time->setText(data.time);
    if (m_pill->text() != data.pill.text || m_pill->kind() != data.pill.kind)
        m_pill->setPill(data.pill.text, data.pill.kind);
    // The second test covers a row that has no tip yet, where the old and new look may already
    // agree.
    if (data.look.tooltip != m_data.look.tooltip || toolTip().isEmpty())
        setPlainToolTip(this, data.look.tooltip, rowTipRest);
    // Only the background is painted by the row itself; the child widgets take care of their own
    // repainting.
    const bool repaint = data.look.background != m_data.look.background;
    m_data = data;
    if (repaint)
        update();
}

void MailRow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    else if (event->button() == Qt::RightButton)
        emit menuRequested(event->globalPosition().toPoint());
    // Accepted for every button, so that no press on a row travels on to the widgets behind it.
    event->accept();
}

void MailRow::paintEvent(QPaintEvent *)
{
    const AppColors &colors = appColors(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen one pixel wide is centred on its path, so half a pixel of inset puts the border on
    // whole pixels: a row 300 wide is drawn from 0.5 to 299.5. Without it the outer half would be
    // clipped.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    switch (m_data.look.background) {
    case RowBackground::selected:
        painter.setBrush(colors.selectedMail);
        painter.setPen(QPen(colors.selectedMailBorder, 1));
        painter.drawRoundedRect(box, 12, 12);
        break;
    case RowBackground::opened:
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.openedMail);
        painter.drawRoundedRect(box, 12, 12);
        break;
    case RowBackground::none:
        break;
    }
}

}  // namespace ui
