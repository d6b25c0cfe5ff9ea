/*
 * Lists what was sent to AI as cards that open on a click, below a privacy notice. The constructor
 * builds the widgets with a progress bar in front and starts load(), which waits for the log and
 * passes it on to showEntries(). That adds an empty card for each entry and leaves the texts and
 * colours to refresh(), which also runs when the state, the language or the palette changes.
 * m_entries is unset until the log has arrived, and m_entryCards holds the cards in the order of
 * the entries. The log is read when the page is made, so a change of state redraws the entries
 * without reading new ones.
 */
#include "ui/assist/ai_log_page.h"

#include "app/app_state.h"
#include "app/storage/translation.h"
#include "app/system/ai_log_view.h"
#include "platform/background.h"
#include "platform/lifetime_guard.h"
#include "ui/common/mail_badges_p.h"
#include "ui/common/meaning_colors.h"
#include "ui/common/page_stack.h"
#include "ui/common/plain_label.h"
#include "ui/common/theme_p.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace ui {

namespace {

// In logical pixels. The labels that hold the icons are fixed to the same side.
constexpr int logIconSide = 22;

// A line icon of logIconSide in the colour, drawn at twice the resolution.
QPixmap lineIcon(const QColor &color, const std::function<void(QPainter &, qreal side)> &draw)
{
    // The pixmap has 44 by 44 real pixels. With the ratio set to 2 before the painter starts,
    // drawing still uses coordinates from 0 to 22. The transparent fill is needed because a new
    // pixmap's content is undefined.
    QPixmap icon(QSize(logIconSide, logIconSide) * 2);
    icon.setDevicePixelRatio(2);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, logIconSide);
    return icon;
}

// The points are fractions of the side, so the shape scales with it. The top tip lies at 0.08 * 22
// = 1.76, which leaves room for the 0.9 of the 1.8 wide pen that falls outside the outline.
QPixmap shieldIcon(const QColor &color)
{
    return lineIcon(color, [&color](QPainter &painter, qreal s) {
        painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath shield;
        shield.moveTo(0.5 * s, 0.08 * s);
        shield.lineTo(0.86 * s, 0.22 * s);
        shield.lineTo(0.86 * s, 0.48 * s);
        shield.cubicTo(0.86 * s, 0.72 * s, 0.7 * s, 0.85 * s, 0.5 * s, 0.93 * s);
        shield.cubicTo(0.3 * s, 0.85 * s, 0.14 * s, 0.72 * s, 0.14 * s, 0.48 * s);
        shield.lineTo(0.14 * s, 0.22 * s);
        shield.closeSubpath();
        painter.drawPath(shield);
        const QPointF tick[] = {{0.33 * s, 0.5 * s}, {0.46 * s, 0.63 * s}, {0.68 * s, 0.38 * s}};
        painter.drawPolyline(tick, 3);
    });
}

QPixmap sparkleIcon(const QColor &color)
{
    return lineIcon(color, [&color](QPainter &painter, qreal s) {
        // Four-pointed stars whose sides curve in towards their centre.
        const auto star = [&painter](QPointF centre, qreal radius) {
            QPainterPath path;
            path.moveTo(centre.x(), centre.y() - radius);
            path.quadTo(centre, QPointF(centre.x() + radius, centre.y()));
            path.quadTo(centre, QPointF(centre.x(), centre.y() + radius));
            path.quadTo(centre, QPointF(centre.x() - radius, centre.y()));
            path.quadTo(centre, QPointF(centre.x(), centre.y() - radius));
            painter.drawPath(path);
        };
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // Both stars stay inside the square: the large one reaches down to 0.56 + 0.38 = 0.94 of
        // the side, and the small one to the right as far as 0.78 + 0.17 = 0.95.
        star(QPointF(0.42 * s, 0.56 * s), 0.38 * s);
        star(QPointF(0.78 * s, 0.2 * s), 0.17 * s);
    });
}

QPixmap cameraIcon(const QColor &color)
{
    return lineIcon(color, [&color](QPainter &painter, qreal s) {
        drawSymbol(painter, AvatarSymbol::camera, QRectF(0, 0, s, s), color);
    });
}

}  // namespace

// One entry: its kind, time, provider and length; a click or Space opens it to
// the text that was sent, which can be selected and copied.
class AiLogEntryCard final : public QFrame {
public:
    // Builds the card closed and without texts; showCard() fills it in.
    explicit AiLogEntryCard(QWidget *parent) : QFrame(parent)
    {
        setObjectName(QStringLiteral("aiLogEntry"));
        setProperty("card", true);
        // Lets the card take the focus by Tab as well as by click. Without focus it would not
        // receive the keys that open it.
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        m_icon = new QLabel(this);
        m_icon->setFixedSize(logIconSide, logIconSide);
        m_title = plainLabel(this, QStringLiteral("aiLogKind"));
        m_title->setStyleSheet(QStringLiteral("font-weight: 600;"));
        m_subtitle = plainLabel(this, QStringLiteral("aiLogSubtitle"));
        m_chevron = plainLabel(this, QStringLiteral("aiLogChevron"));
        m_text = plainLabel(this, QStringLiteral("aiLogText"));
        m_text->setWordWrap(true);
        m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_text->setCursor(Qt::IBeamCursor);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(12);
        m_text->setFont(mono);
        m_text->hide();

        auto *titles = new QVBoxLayout;
        titles->setSpacing(2);
        titles->addWidget(m_title);
        titles->addWidget(m_subtitle);
        auto *head = new QHBoxLayout;
        head->setSpacing(14);
        head->addWidget(m_icon, 0, Qt::AlignVCenter);
        head->addLayout(titles, 1);
        head->addWidget(m_chevron, 0, Qt::AlignVCenter);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 12, 16, 12);
        layout->setSpacing(10);
        layout->addLayout(head);
        layout->addWidget(m_text);
    }

    // In the colours of the page's theme: a card may learn of a new palette after the page.
    void showCard(const app::AiLogCard &card, const ColorScheme &colors)
    {
        const QColor tone = QColor::fromRgba(colors.primary);
        // An entry that was a reading gets the camera, other entries the sparkle.
        m_icon->setPixmap(card.reading ? cameraIcon(tone) : sparkleIcon(tone));
        m_title->setText(card.title);
        m_subtitle->setText(card.subtitle);
        // The colour is written into the style sheet as a fixed #rrggbb value, so it does not
        // follow a new palette until showCard() runs again.
        m_subtitle->setStyleSheet(
            QStringLiteral("color: %1;").arg(QColor::fromRgba(colors.onSurfaceVariant).name(QColor::HexRgb)));
        m_text->setText(card.text);
        // Filling the card leaves it open or closed as it was, so a refresh does not close what
        // the user is reading.
        showChevron();
    }

    // Asks whether the text itself was hidden. isVisible() would also be false for an open card
    // whose page is not on show.
    bool expanded() const { return !m_text->isHidden(); }
    void setExpanded(bool expanded)
    {
        m_text->setHidden(!expanded);
        showChevron();
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // A press inside the text selects it rather than closing the card.
        if (!m_text->isHidden() && m_text->geometry().contains(event->position().toPoint()))
            return QFrame::mousePressEvent(event);
        setExpanded(!expanded());
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            return setExpanded(!expanded());
        // Other keys go on to the base class, which lets them reach the parent widgets.
        QFrame::keyPressEvent(event);
    }

private:
    // Read from the text's hidden state, so it has to be called after that state changes.
    void showChevron() { m_chevron->setText(expanded() ? QStringLiteral("▴") : QStringLiteral("▾")); }

    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_subtitle;
    QLabel *m_chevron;
    QLabel *m_text;
};

AiLogPage::AiLogPage(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_body(new QStackedLayout)
{
    setObjectName(QStringLiteral("aiLogPage"));
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("aiLogBar"));
    bar->setProperty("bar", QStringLiteral("tinted"));
    bar->setAttribute(Qt::WA_StyledBackground);
    auto *back = new QPushButton(bar);
    back->setObjectName(QStringLiteral("aiLogBack"));
    back->setProperty("flat", true);
    // The stack is looked up at the click, because open() makes the page before pushing it and
    // there is no stack to find while it is being built.
    connect(back, &QPushButton::clicked, this, [this] {
        if (PageStack *stack = PageStack::of(this))
            stack->pop(this);
    });
    m_back = back;
    m_title = plainLabel(bar, QStringLiteral("aiLogTitle"));
    m_title->setProperty("role", QStringLiteral("title"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 8, 16, 8);
    barLayout->setSpacing(8);
    barLayout->addWidget(back);
    barLayout->addWidget(m_title, 1);

    auto *waiting = new QWidget(this);
    auto *progress = new QProgressBar(waiting);
    progress->setObjectName(QStringLiteral("aiLogProgress"));
    // An empty range makes the bar show that work is going on without a percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(220);
    auto *waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->addWidget(progress, 0, Qt::AlignCenter);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("aiLogList"));
    scroll->setProperty("plain", true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the view, so the long texts wrap instead of needing the
    // horizontal scroll bar, which is turned off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    m_cards = new QVBoxLayout(content);
    m_cards->setContentsMargins(16, 16, 16, 16);
    m_cards->setSpacing(10);

    auto *privacy = new QFrame(content);
    privacy->setObjectName(QStringLiteral("aiPrivacyCard"));
    privacy->setProperty("card", true);
    m_shield = new QLabel(privacy);
    m_shield->setFixedSize(logIconSide, logIconSide);
    m_privacyTitle = plainLabel(privacy, QStringLiteral("aiPrivacyTitle"));
    m_privacyTitle->setStyleSheet(QStringLiteral("font-weight: 700;"));
    m_privacyText = plainLabel(privacy, QStringLiteral("aiPrivacyText"));
    m_privacyText->setWordWrap(true);
    auto *privacyHead = new QHBoxLayout;
    privacyHead->setSpacing(10);
    privacyHead->addWidget(m_shield);
    privacyHead->addWidget(m_privacyTitle, 1);
    auto *privacyLayout = new QVBoxLayout(privacy);
    privacyLayout->setContentsMargins(16, 14, 16, 14);
    privacyLayout->setSpacing(8);
    privacyLayout->addLayout(privacyHead);
    privacyLayout->addWidget(m_privacyText);
    m_cards->addWidget(privacy);

    m_empty = plainLabel(content, QStringLiteral("aiLogEmpty"));
    m_empty->setProperty("tone", QStringLiteral("outline"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    // Hidden until the log has been read, since before that it is not known whether it is empty.
    m_empty->hide();
    m_cards->addSpacing(8);
    m_cards->addWidget(m_empty);
    // The stretch keeps the cards at the top. It must stay the last item, as showEntries() inserts
    // the cards just before it.
    m_cards->addStretch(1);
    scroll->setWidget(content);

    // The order matters: index 0 is the progress bar and index 1 the list, and showEntries()
    // switches by number.
    m_body->addWidget(waiting);
    m_body->addWidget(scroll);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addLayout(m_body, 1);

    // The connections end with the page. The state is held by reference and must outlive it.
    connect(&m_state, &app::AppState::changed, this, &AiLogPage::refresh);
    connect(&app::i18n::languageNotifier(), &app::i18n::LanguageNotifier::changed, this, &AiLogPage::refresh);
    // Fills the bar and the privacy notice at once, so they can be read while the log is still
    // loading.
    refresh();
    platform::runInBackground(load());
}

void AiLogPage::open(QWidget *context, app::AppState &state)
{
    // Without a stack around the context nothing opens, and no page is made.
    if (PageStack *stack = PageStack::of(context))
        stack->push(new AiLogPage(state));
}

QCoro::Task<> AiLogPage::load()
{
    // The page can be popped while the log is being read, and the lines after the co_await use its
    // members, so the wait goes through the guard.
    const platform::Guard guard(this);
    QCoro::Task<QList<platform::Json>> reading = m_state.aiLog();
    QList<platform::Json> entries = co_await guard(std::move(reading));
    // Stored before showEntries(), which reads the entries through m_entries.
    m_entries = std::move(entries);
    showEntries();
}

void AiLogPage::showEntries()
{
    // Taken once, before the count grows. At first the layout holds the privacy card, the spacing,
    // the empty notice and the stretch, so the count is 4 and before is 3: the first card goes in
    // at 3, the second at 4, and the stretch stays last.
    const int before = m_cards->count() - 1;  // the cards go above the stretch
    for (qsizetype at = 0; at < m_entries->size(); ++at) {
        auto *card = new AiLogEntryCard(m_cards->parentWidget());
        m_cards->insertWidget(before + int(at), card);
        // Appended in the order of the entries, because refresh() pairs cards and entries by
        // index. Earlier cards are not cleared, so a second call on the same page would add the
        // entries again.
        m_entryCards.append(card);
    }
    m_empty->setVisible(m_entries->isEmpty());
    m_body->setCurrentIndex(1);
    // The new cards are still blank; this gives them their texts, icons and colours.
    refresh();
}

void AiLogPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The icons are painted pixmaps and the subtitles carry a fixed colour, so they have to be
    // made again for the new palette.
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

void AiLogPage::refresh()
{
    m_title->setText(app::i18n::tr(QStringLiteral("Τι στάλθηκε στο AI")));
    m_back->setText(QStringLiteral("‹ ") + app::i18n::tr(QStringLiteral("Πίσω")));
    m_shield->setPixmap(shieldIcon(statusColors(PillKind::ok, *this).text));
    m_privacyTitle->setText(app::i18n::tr(QStringLiteral("Απόρρητο")));
    // The notice depends on the aiLocalOnly setting, which is one reason to refresh when the state
    // changes.
    m_privacyText->setText(app::aiPrivacyNotice(m_state.settings().aiLocalOnly));
    m_empty->setText(app::i18n::tr(QStringLiteral("Δεν έχει σταλεί τίποτα σε AI στο internet.")));
    // Before the log has arrived there are no cards to fill.
    if (!m_entries)
        return;
    const ColorScheme &colors = colorScheme(brightnessOf(palette()));
    // Made anew from the stored entries at each refresh. The loop below relies on there being no
    // more cards than entries, in the same order, as m_entryCards has one widget for each entry.
    const QList<app::AiLogCard> cards = app::aiLogCards(*m_entries);
    for (qsizetype at = 0; at < cards.size(); ++at)
        m_entryCards[at]->showCard(cards[at], colors);
}

}  // namespace ui
