/*
 * Builds the widgets that both touch homes share and turns touches on them into calls on the page
 * state, a TouchHome. Content flows in through setEntry, fill and refresh, which the owner has to
 * call again after the state, language or theme changes. Actions flow out through signals such as
 * tapped and clicked, or directly through the TouchHome reference that several pieces keep, so
 * that object has to outlive their use of it. Refreshing, deleting and ordering are coroutines
 * started in the background, so the event handlers return without waiting for them.
 */
#include "ui/touch/touch_home_parts_p.h"

#include "app/app_state.h"
#include "app/storage/translation.h"
#include "platform/background.h"
#include "platform/lifetime_guard.h"
#include "ui/common/clear_layout_p.h"
#include "ui/common/elided_label.h"
#include "ui/common/logo_image_p.h"
#include "ui/common/mail_badges.h"
#include "ui/common/painted_icon_p.h"
#include "ui/common/pill.h"
#include "ui/common/plain_label.h"
#include "ui/common/short_texts.h"
#include "ui/common/theme_p.h"
#include "ui/common/tooltips.h"
#include "ui/touch/new_order_ways_p.h"
#include "ui/touch/touch_home.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ui {

namespace {

// Sizes both the slot and the avatar put into it, so the texts beside it start at the same place
// on every tile.
constexpr int tileAvatar = 42;
// Compared with the sum of the horizontal and vertical distance: 5 across and 5 down is 10 and
// still a press, 6 across and 5 down is 11 and a drag.
constexpr int dragStart = 10;

QIcon magnifier(const QColor &color)
{
    return paintedIcon(16, color, [](QPainter &painter) {
        painter.drawEllipse(QRectF(2.5, 2.5, 8, 8));
        painter.drawLine(QPointF(9.5, 9.5), QPointF(13.5, 13.5));
    });
}

// Keeps the family and other traits of the base font and replaces its size and weight. Callers
// pass the widget's own font.
QFont pixelFont(const QFont &base, int pixels, QFont::Weight weight)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

}  // namespace

// Sets up the frame of the tile once; everything that depends on an entry is left to setEntry, so
// one tile can show a succession of entries.
MailTile::MailTile(QWidget *parent)
    : QWidget(parent)
    , m_avatarSlot(new QWidget(this))
    , m_title(new ElidedLabel(this))
    , m_subject(new ElidedLabel(this))
    , m_time(plainLabel(this, QStringLiteral("tileTime")))
    , m_pillSlot(new QWidget(this))
{
    setObjectName(QStringLiteral("mailTile"));
    setCursor(Qt::PointingHandCursor);
    m_hold.setSingleShot(true);
    m_hold.setInterval(longPressTime);
    // Fires while the finger is still down. The timer is single-shot and so no longer active at
    // the release, which keeps a long press from also counting as a tap.
    connect(&m_hold, &QTimer::timeout, this, [this] {
        m_held = true;
        emit longPressed();
    });
    // Both slots get a layout here because setEntry clears and refills slot->layout() without
    // checking that there is one.
    m_avatarSlot->setFixedSize(tileAvatar, tileAvatar);
    (new QVBoxLayout(m_avatarSlot))->setContentsMargins(0, 0, 0, 0);
    (new QVBoxLayout(m_pillSlot))->setContentsMargins(0, 0, 0, 0);
    m_title->setObjectName(QStringLiteral("tileTitle"));
    m_subject->setObjectName(QStringLiteral("tileSubject"));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(m_title);
    texts->addWidget(m_subject);
    m_time->setFont(pixelFont(font(), 12, QFont::Normal));
    m_time->setProperty("tone", QStringLiteral("outline"));
    auto *trailing = new QVBoxLayout;
    trailing->setSpacing(4);
    trailing->addWidget(m_time, 0, Qt::AlignRight);
    trailing->addWidget(m_pillSlot, 0, Qt::AlignRight);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(12);
    layout->addWidget(m_avatarSlot, 0, Qt::AlignVCenter);
    layout->addLayout(texts, 1);
    layout->addLayout(trailing);
}

// Runs for new and for reused tiles alike, so each property that an earlier entry may have changed
// is set again, including the ones that return to their default.
void MailTile::setEntry(const TouchHome &home, const mail::MailHeader &entry, bool selected)
{
    // A copy, since the handlers connected in TileGrid::fill read entry() at the time of the
    // touch, long after the list given to fill may be gone.
    m_entry = entry;
    m_look = home.tileLookOf(entry, selected);
    // The avatar and the pill are small and follow the state: made anew.
    clearLayout(m_avatarSlot->layout());
    m_avatarSlot->layout()->addWidget(mailAvatar(home.state(), entry, tileAvatar, m_avatarSlot));
    clearLayout(m_pillSlot->layout());
    m_pillSlot->layout()->addWidget(mailPill(home.state(), entry, m_pillSlot));
    m_title->setFont(pixelFont(font(), 15, m_look.bold ? QFont::Bold : QFont::Normal));
    m_title->setText(m_look.title);
    const ColorScheme &colors = colorScheme(brightnessOf(palette()));
    // The empty optional matters as much as the colour: it takes back the muted tone when a reused
    // tile turns from muted to normal.
    m_title->setColor(m_look.muted ? std::optional(QColor::fromRgba(colors.outline)) : std::nullopt);
    m_subject->setText(m_look.clip ? QStringLiteral("📎 ") + m_look.subject : m_look.subject);
    m_subject->setColor(palette().color(QPalette::PlaceholderText));
    // The age is worked out at this moment from the state's clock and stands until the next
    // setEntry.
    m_time->setText(timeAgo(entry.date, home.state().clock()));
    // The background and the selection are painted from m_look, so the tile itself needs a repaint
    // even if none of its labels changed.
    update();
}

// Starts the hold timer for the left button. The right button reports a long press at once and
// starts no timer, so its release cannot become a tap.
void MailTile::mousePressEvent(QMouseEvent *event)
{
    m_held = false;
    m_pressAt = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        m_hold.start();
    else if (event->button() == Qt::RightButton)
        emit longPressed();
    // Left unaccepted, so that the list can be pulled from a tile.
    event->ignore();
}

void MailTile::mouseMoveEvent(QMouseEvent *event)
{
    // Stopping the timer is what marks the gesture as a drag: the release then finds it inactive
    // and emits no tap. Moving back to the starting point does not start it again.
    if ((event->position().toPoint() - m_pressAt).manhattanLength() > dragStart)
        m_hold.stop();
    // The list sees the drag too.
    event->ignore();
}

// A tap is a left release inside the tile while the hold timer still runs, meaning neither the
// long press time nor the drag distance was reached.
void MailTile::mouseReleaseEvent(QMouseEvent *event)
{
    // Has to be read before the stop below, after which the timer is inactive in every case.
    const bool wasHolding = m_hold.isActive();
    m_hold.stop();
    if (event->button() == Qt::LeftButton && wasHolding && !m_held && rect().contains(event->position().toPoint()))
        emit tapped();
    event->accept();
}

void MailTile::paintEvent(QPaintEvent *)
{
    const Brightness brightness = brightnessOf(palette());
    const AppColors &colors = appColors(brightness);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The half-pixel inset keeps the smoothed edge inside the widget: a tile 300 wide is filled
    // from 0.5 to 299.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    switch (m_look.background) {
    case TileBackground::opened:
        painter.setBrush(colors.openedMail);
        painter.drawRoundedRect(box, 12, 12);
        break;
    case TileBackground::sent:
        painter.setBrush(QColor::fromRgba(colorScheme(brightness).surfaceContainerLow));
        painter.drawRoundedRect(box, 12, 12);
        break;
    case TileBackground::none:
        break;
    }
    // Painted after the background and not instead of it, so an opened or sent entry can be
    // selected as well.
    if (m_look.selected) {
        painter.setBrush(colors.selectedTile);
        painter.drawRoundedRect(box, 12, 12);
    }
}

// Takes a function that makes a task and not a task, because each pull needs a fresh one. It must
// hold something callable, as runRefresh calls it unchecked.
PullScrollArea::PullScrollArea(std::function<QCoro::Task<>()> refresh, QWidget *parent)
    : QScrollArea(parent)
    , m_refresh(std::move(refresh))
    , m_indicator(new QProgressBar(this))
{
    setObjectName(QStringLiteral("pullList"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setProperty("plain", true);
    m_indicator->setObjectName(QStringLiteral("pullIndicator"));
    // An equal minimum and maximum puts a Qt progress bar in its busy state, with no percentage to
    // report.
    m_indicator->setRange(0, 0);
    m_indicator->setTextVisible(false);
    m_indicator->hide();
}

// A pull during a running refresh is dropped, not queued.
void PullScrollArea::pull()
{
    if (!m_refreshing)
        platform::runInBackground(runRefresh());
}

// The flag is set before the first suspension. A QCoro task starts running when called, so a
// second pull already finds m_refreshing set.
QCoro::Task<> PullScrollArea::runRefresh()
{
    // The wait can outlast this widget, and the lines after it touch members. The guard is bound
    // to the widget for that reason, and the wait goes through it.
    const platform::Guard guard(this);
    m_refreshing = true;
    m_indicator->show();
    // The bar is a sibling of the viewport and has to lie above it to be seen.
    m_indicator->raise();
    QCoro::Task<> refreshing = m_refresh();
    co_await guard(std::move(refreshing));
    m_refreshing = false;
    m_indicator->hide();
}

// Watches the viewport's mouse events for a pull, including those that a tile leaves unaccepted
// and Qt passes up to its parents. The base class still gets every event afterwards.
bool PullScrollArea::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // A press is remembered if the list stands at its top; further down, the same drag belongs
        // to ordinary scrolling.
        if (verticalScrollBar()->value() == verticalScrollBar()->minimum())
            m_pressY = int(static_cast<QMouseEvent *>(event)->position().y());
        break;
    case QEvent::MouseMove:
        // With a press at y 20, the pull starts once the pointer reaches y 90, at a distance of
        // 70. Forgetting the press first limits one drag to one pull, however far it goes on.
        if (m_pressY && static_cast<QMouseEvent *>(event)->position().y() - *m_pressY >= pullDistance) {
            m_pressY.reset();
            pull();
        }
        break;
    case QEvent::MouseButtonRelease:
        m_pressY.reset();
        break;
    default:
        break;
    }
    return QScrollArea::viewportEvent(event);
}

void PullScrollArea::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // The bar is in no layout, so its width has to follow the area by hand. It overlays the top 4
    // pixels and moves no content.
    m_indicator->setGeometry(0, 0, width(), 4);
}

// The waiting bar, the empty text and the grid are stacked in one column; fill decides which of
// them show. The stretch at the end keeps a few tiles at the top instead of spreading them over
// the height.
TileGrid::TileGrid(TouchHome &home, QWidget *parent)
    : QWidget(parent)
    , m_home(home)
    , m_grid(new QGridLayout)
    , m_waiting(new QProgressBar(this))
    , m_empty(plainLabel(this, QStringLiteral("listEmpty")))
{
    setObjectName(QStringLiteral("tileGrid"));
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(4);
    m_waiting->setObjectName(QStringLiteral("listWaiting"));
    m_waiting->setRange(0, 0);
    m_waiting->setTextVisible(false);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setProperty("tone", QStringLiteral("outline"));
    m_empty->setWordWrap(true);
    m_empty->setContentsMargins(16, 32, 16, 32);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_waiting);
    layout->addWidget(m_empty);
    layout->addLayout(m_grid);
    layout->addStretch(1);
}

// Brings the grid in line with the entries while reusing the tile of each id that was there
// before. perRow is a divisor here and must be 1 or 2, as the stretches cover two columns.
void TileGrid::fill(const QList<mail::MailHeader> &entries, const std::optional<QString> &selectedId, bool waiting,
                    const QString &emptyText, int perRow)
{
    // This deletes the layout items, not the widgets: the tiles stay children of the grid and are
    // placed anew below.
    while (m_grid->count() > 0)
        delete m_grid->takeAt(0);
    // Both columns are set each time, so that going from two per row to one takes the width back
    // from the second column.
    for (int column = 0; column < 2; ++column)
        m_grid->setColumnStretch(column, column < perRow ? 1 : 0);
    QHash<QString, MailTile *> kept;
    for (int i = 0; i < entries.size(); ++i) {
        const mail::MailHeader &entry = entries[i];
        // Taking the tile out of m_tiles leaves behind exactly those whose entry is no longer
        // listed, which the loop after this one removes.
        MailTile *tile = m_tiles.take(entry.id);
        if (!tile) {
            tile = new MailTile(this);
            // Connected once, when the tile is made. The handlers ask the tile for its entry when
            // they run, so they act on what it shows then and not on the entry it was made for.
            connect(tile, &MailTile::tapped, this, [this, tile] { m_home.openMail(tile->entry()); });
            connect(tile, &MailTile::longPressed, this, [this, tile] {
                if (app::AppState::isScan(tile->entry().id))
                    platform::runInBackground(m_home.deleteScan(tile->entry()));
            });
        }
        tile->setEntry(m_home, entry, selectedId && *selectedId == entry.id);
        // With two per row, entry 3 goes to row 1, column 1; with one per row, to row 3, column 0.
        m_grid->addWidget(tile, i / perRow, i % perRow);
        tile->show();
        kept.insert(entry.id, tile);
    }
    // Hidden at once because deleteLater waits for the event loop. An immediate delete could
    // destroy a tile that is still inside its own mouse handler.
    for (MailTile *gone : std::as_const(m_tiles)) {
        gone->hide();
        gone->deleteLater();
    }
    m_tiles = std::move(kept);
    // Entries already present stay visible during a wait, with neither the bar nor the text. With
    // no entries, waiting shows the bar, and otherwise the text shows unless it is empty.
    m_waiting->setVisible(waiting && entries.isEmpty());
    m_empty->setText(emptyText);
    m_empty->setVisible(!waiting && entries.isEmpty() && !emptyText.isEmpty());
}

// In the order of the entries last filled in, since fill adds them to the grid one after another.
// The cast holds because fill puts nothing but MailTiles there.
QList<MailTile *> TileGrid::tiles() const
{
    QList<MailTile *> shown;
    for (int i = 0; i < m_grid->count(); ++i)
        shown << static_cast<MailTile *>(m_grid->itemAt(i)->widget());
    return shown;
}

BannerList::BannerList(TouchHome &home, bool compact, QWidget *parent)
    : QWidget(parent)
    , m_home(home)
    , m_compact(compact)
    , m_list(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("banners"));
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(8);
}

namespace {

// One banner: a rounded tile with its sign, its texts and, with an action, a chevron.
class BannerTile final : public QFrame {
public:
    // Takes on its texts and title colour once and has no update of its own; BannerList::fill
    // replaces the whole tile instead.
    BannerTile(const HomeBanner &banner, bool compact, std::function<void()> action, QWidget *parent)
        : QFrame(parent)
        , m_banner(banner)
        , m_action(std::move(action))
    {
        setObjectName(QStringLiteral("banner"));
        if (banner.action != HomeBanner::Action::none)
            setCursor(Qt::PointingHandCursor);
        const bool error = banner.kind == HomeBanner::Kind::error;
        QLabel *sign = plainLabel(this, QStringLiteral("bannerSign"));
        sign->setText(signOf(banner.kind));
        QLabel *title = plainLabel(this, QStringLiteral("bannerTitle"));
        title->setText(banner.title);
        title->setWordWrap(true);
        title->setFont(pixelFont(font(), compact ? 13 : 14, QFont::DemiBold));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(title);
        if (!banner.subtitle.isEmpty()) {
            QLabel *subtitle = plainLabel(this, QStringLiteral("bannerSubtitle"));
            subtitle->setText(banner.subtitle);
            subtitle->setWordWrap(true);
            subtitle->setProperty("tone", QStringLiteral("muted"));
            texts->addWidget(subtitle);
        }
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, compact ? 6 : 10, 12, compact ? 6 : 10);
        layout->setSpacing(10);
        layout->addWidget(sign, 0, Qt::AlignVCenter);
        layout->addLayout(texts, 1);
        if (banner.action != HomeBanner::Action::none) {
            QLabel *chevron = plainLabel(this, QStringLiteral("bannerChevron"));
            chevron->setText(QStringLiteral("›"));
            chevron->setFont(pixelFont(font(), 20, QFont::Normal));
            layout->addWidget(chevron, 0, Qt::AlignVCenter);
        }
        if (error) {
            const ColorScheme &colors = colorScheme(brightnessOf(palette()));
            const QString colour = QColor::fromRgba(colors.error).name();
            title->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
        }
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // An empty function stands for a banner without an action, so it is tested before the
        // call. A release outside the tile cancels the press.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_action)
            m_action();
    }
    // Looks up the fill colour at every paint: red for errors, the tinted bar colour for the other
    // kinds.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_banner.kind == HomeBanner::Kind::error ? statusColors(PillKind::red, *this).pill
                                                                  : appColors(*this).tintedBar);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }

private:
    static QString signOf(HomeBanner::Kind kind)
    {
        switch (kind) {
        case HomeBanner::Kind::update:
            return QStringLiteral("⬆");
        case HomeBanner::Kind::demo:
            return QStringLiteral("🎬");
        case HomeBanner::Kind::setup:
            return QStringLiteral("⚙");
        case HomeBanner::Kind::error:
            return QStringLiteral("⚠");
        case HomeBanner::Kind::warning:
            return QStringLiteral("ℹ");
        }
        return {};
    }

    HomeBanner m_banner;
    std::function<void()> m_action;
};

}  // namespace

// Unlike the entry tiles, banners are thrown away and rebuilt on each call, so no state of a tile
// survives it.
void BannerList::fill(const QList<HomeBanner> &banners)
{
    clearLayout(m_list);
    for (const HomeBanner &banner : banners) {
        // Copied so that the handler holds its own value; the banner is a reference into a list
        // that may be gone by the time of the click.
        const HomeBanner::Action action = banner.action;
        m_list->addWidget(new BannerTile(
            banner, m_compact,
            action == HomeBanner::Action::none ? std::function<void()>()
                                               : [this, action] { m_home.bannerAction(action); },
            this));
    }
    // A hidden widget takes no room in its parent's layout, so without banners no gap is left.
    setVisible(!banners.isEmpty());
}

FilterChips::FilterChips(TouchHome &home, bool allMails, QWidget *parent)
    : QWidget(parent)
    , m_home(home)
    , m_allMails(allMails)
{
    setObjectName(QStringLiteral("filterChips"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The order here has to match both the label array in refresh and the number values of
    // ListFilter, because refresh compares an index with int(filter).
    for (const ListFilter filter : {ListFilter::orders, ListFilter::all, ListFilter::sent}) {
        auto *chip = new QPushButton(this);
        chip->setObjectName(QStringLiteral("chip%1").arg(int(filter)));
        chip->setProperty("chip", true);
        chip->setProperty("choice", true);
        chip->setCheckable(true);
        chip->setAutoExclusive(false);
        // Bound to clicked, which setChecked does not emit, so refresh can set the checks without
        // calling setFilter again.
        connect(chip, &QPushButton::clicked, this, [this, filter] { m_home.setFilter(filter); });
        layout->addWidget(chip);
        m_chips.append(chip);
    }
    layout->addStretch(1);
    refresh();
}

// Takes the check marks from the page state and not from the buttons, so a filter set elsewhere
// shows here too.
void FilterChips::refresh()
{
    const QString labels[] = {QStringLiteral("Παραγγελίες"),
                              m_allMails ? QStringLiteral("Όλα τα email") : QStringLiteral("Όλα"),
                              QStringLiteral("Στάλθηκαν")};
    for (int i = 0; i < m_chips.size(); ++i) {
        // The Greek text doubles as the key for the translation, so changing its wording also
        // changes what is looked up.
        m_chips[i]->setText(app::i18n::tr(labels[i]));
        m_chips[i]->setChecked(int(m_home.filter()) == i);
    }
}

QLineEdit *homeSearchField(TouchHome &home, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("homeSearch"));
    field->setClearButtonEnabled(true);
    // Added without an icon but with a name, by which refreshSearchField finds it and gives it an
    // icon in the theme's colour.
    field->addAction(QIcon(), QLineEdit::LeadingPosition)->setObjectName(QStringLiteral("searchIcon"));
    // With home as the context, the connection ends when either the field or the page state goes.
    QObject::connect(field, &QLineEdit::textChanged, &home, [&home](const QString &text) { home.setSearch(text); });
    refreshSearchField(field, home);
    return field;
}

void refreshSearchField(QLineEdit *field, const TouchHome &home)
{
    field->setPlaceholderText(app::i18n::tr(QStringLiteral("Αναζήτηση πελάτη ή θέματος")));
    // Setting an equal text would still move the cursor to the end, which would disturb someone
    // typing in the middle of a word. A differing text does come back through textChanged to
    // setSearch, with the value the state already has.
    if (field->text() != home.search())
        field->setText(home.search());
    // The line edit's own clear button carries the help of clearing; the icon follows the theme.
    for (QAction *action : field->findChildren<QAction *>()) {
        if (action->objectName() == QLatin1String("_q_qlineeditclearaction"))
            action->setToolTip(app::i18n::tr(QStringLiteral("Καθαρισμός αναζήτησης")));
        else if (action->objectName() == QLatin1String("searchIcon"))
            action->setIcon(magnifier(field->palette().color(QPalette::PlaceholderText)));
    }
}

// Whether the item is current and which bar it sits on are fixed here; the texts, label colours
// and badge are left to refresh, called last when all the labels exist.
NavItem::NavItem(QString sign, QString greekLabel, std::optional<QString> greekTip, bool current, bool onDark,
                 QWidget *parent)
    : QWidget(parent)
    , m_greekLabel(std::move(greekLabel))
    , m_greekTip(std::move(greekTip))
    , m_current(current)
    , m_onDark(onDark)
    , m_sign(plainLabel(this, QStringLiteral("navSign")))
    , m_label(plainLabel(this, QStringLiteral("navLabel")))
    , m_badge(plainLabel(this, QStringLiteral("navBadge")))
{
    setCursor(Qt::PointingHandCursor);
    m_sign->setText(sign);
    m_sign->setAlignment(Qt::AlignCenter);
    m_sign->setFont(pixelFont(font(), 20, QFont::Normal));
    m_label->setAlignment(Qt::AlignCenter);
    // The phone's bottom bar gives each label about a fifth of its width.
    m_label->setFont(pixelFont(font(), onDark ? 12 : 11, current ? QFont::Bold : QFont::Medium));
    m_badge->setAlignment(Qt::AlignCenter);
    const AppColors &colors = appColors(*this);
    m_badge->setStyleSheet(QStringLiteral("background-color: %1; color: %2; border-radius: 8px;"
                                          " padding: 0 5px; font-size: 11px; font-weight: 700;")
                               .arg(colors.navBadge.name(), colors.navBadgeText.name()));
    // Twice the 8px corner radius of the style above, which gives the badge half-round ends. It is
    // kept out of the layout below, so showing it does not shift the sign or the label.
    m_badge->setFixedHeight(16);
    m_badge->hide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 6, 4, 6);
    layout->setSpacing(2);
    layout->addWidget(m_sign);
    layout->addWidget(m_label);
    refresh();
}

// Puts the texts into the display language and renews the label colours and the badge. Leaving out
// the count hides the badge.
void NavItem::refresh(int badge)
{
    // The theme may have changed since the last refresh.
    const NavColors &colors = navColors();
    const QString sheet = QStringLiteral("color: %1;").arg((m_current ? colors.currentText : colors.text).name());
    m_label->setStyleSheet(sheet);
    m_sign->setStyleSheet(sheet);
    m_label->setText(app::i18n::tr(m_greekLabel));
    // A tip given to the constructor wins, then the help sentence known for the label, and last
    // the label itself.
    if (m_greekTip)
        setPlainToolTip(this, app::i18n::tr(*m_greekTip));
    else if (helpSentence(m_greekLabel))
        tipped(m_greekLabel, this);
    else
        setPlainToolTip(this, app::i18n::tr(m_greekLabel));
    m_badge->setVisible(badge > 0);
    m_badge->setText(QString::number(badge));
    // The width has to follow the new number, so that 120 is not cut to the room of 5.
    m_badge->adjustSize();
    const QRect sign = m_sign->geometry();
    // A sign at x 4, y 6 and 64 wide has its center at x 35, so the badge starts at x 41, y 6.
    m_badge->move(sign.center().x() + 6, sign.top());
    m_badge->raise();
}

void NavItem::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

// Returns a reference into the theme's colours; refresh and paintEvent ask for it anew each time
// and do not store it.
const NavColors &NavItem::navColors() const
{
    const AppColors &colors = appColors(*this);
    return m_onDark ? colors.onRail : colors.onBar;
}

void NavItem::paintEvent(QPaintEvent *)
{
    if (!m_current)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(navColors().current);
    // Leaves 6 pixels free at each side and 2 above and below: on an item 80 wide the highlight is
    // 68 wide.
    painter.drawRoundedRect(QRectF(rect()).adjusted(6, 2, -6, -2), 12, 12);
}

// Makes an empty label of a fixed size. The picture comes with refreshHomeLogo, which should be
// given the same side.
QLabel *homeLogo(QWidget *parent, int side)
{
    QLabel *logo = plainLabel(parent, QStringLiteral("homeLogo"));
    logo->setFixedSize(side, side);
    return logo;
}

void refreshHomeLogo(QLabel *logo, const std::optional<QByteArray> &stored, int side)
{
    // The pixel ratio of the label's screen goes in as well, so that the square can be drawn at
    // the screen's real resolution.
    logo->setPixmap(roundedSquare(logoOrProduct(stored), side, logo->devicePixelRatioF()));
}

QPushButton *newOrderButton(TouchHome &home, int side, bool round, QWidget *parent)
{
    auto *button = new QPushButton(QStringLiteral("+"), parent);
    button->setObjectName(QStringLiteral("newOrderButton"));
    button->setProperty("filled", true);
    button->setFixedSize(side, side);
    // For a round button the radius is half the side, so 60 gives 30 and a full circle; otherwise
    // the corners get 16. Padding is set to 0 to leave the fixed square to the large plus.
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 0; font-size: 30px; font-weight: 400;"
                                         " border-radius: %1px; }")
                              .arg(round ? side / 2 : 16));
    QObject::connect(button, &QPushButton::clicked, &home, [&home] { platform::runInBackground(home.newOrder()); });
    return button;
}

}  // namespace ui
