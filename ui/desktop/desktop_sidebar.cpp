/*
 * Draws the sliding sidebar and its rows and reports clicks, hovering and the pin to the owner. It
 * decides nothing by itself: the owner answers the signals by calling setModel() on the sidebar
 * and setLook() on the rows. setModel() starts an animation that calls setSlide() with
 * intermediate widths, and each of these resizes the strip, moves the clip and repaints. Two
 * widths are therefore in play: the model's target, which the content takes at once, and the
 * current slide, which the clip and the background follow.
 */
#include "ui/desktop/desktop_sidebar.h"

#include "app/storage/translation.h"
#include "ui/common/elided_label.h"
#include "ui/common/logo_image_p.h"
#include "ui/common/plain_label.h"
#include "ui/common/theme.h"
#include "ui/common/tooltips.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>

namespace ui {

namespace {

constexpr int sidebarRowHeight = 46;
constexpr int signSlot = 56;

// The minimum width equals the height, so a single digit gives a circle and longer numbers a pill.
// Height 20 leads to radius 10 and a 13 pixel font, height 16 to radius 8 and 9 pixels.
QLabel *badgeLabel(QWidget *parent, const QString &name, int height)
{
    const SidebarColors &colors = appColors(*parent).sidebar;
    QLabel *label = plainLabel(parent, name);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedHeight(height);
    label->setMinimumWidth(height);
    label->setStyleSheet(QStringLiteral("background:%1;color:%2;border-radius:%3px;font-weight:700;padding:0 5px;"
                                        "font-size:%4px;")
                             .arg(colors.badge.name(), colors.badgeText.name())
                             .arg(height / 2)
                             .arg(height - 7));
    return label;
}

}  // namespace

// The small badge is left out of the layout on purpose: it lies over the sign, and setLook()
// places it by hand.
NavRow::NavRow(QWidget *parent)
    : QWidget(parent)
    , m_sign(plainLabel(this, QStringLiteral("navSign")))
    , m_text(plainLabel(this, QStringLiteral("navText")))
    , m_badge(badgeLabel(this, QStringLiteral("navBadge"), 20))
    , m_smallBadge(badgeLabel(this, QStringLiteral("navSmallBadge"), 16))
{
    setFixedHeight(sidebarRowHeight);
    setCursor(Qt::PointingHandCursor);
    m_sign->setFixedWidth(signSlot);
    m_sign->setAlignment(Qt::AlignCenter);
    QFont signFont = m_sign->font();
    signFont.setPixelSize(19);
    m_sign->setFont(signFont);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 10, 0);
    layout->setSpacing(4);
    layout->addWidget(m_sign);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_badge);
}

void NavRow::setLook(const Look &look)
{
    m_selected = look.selected;
    m_sign->setText(look.sign);
    // A ready label wins over the translated one, for text with a value filled in. The Greek label
    // is still passed to navTooltip(), which uses it to look up the sentence.
    const QString shown = look.label.isEmpty() ? app::i18n::tr(look.greekLabel) : look.label;
    m_text->setText(shown);
    m_text->setVisible(look.open);
    const SidebarColors &colors = appColors(*this).sidebar;
    const QString color = (look.selected ? colors.selectedText : colors.text).name();
    m_sign->setStyleSheet(QStringLiteral("color:%1;").arg(color));
    m_text->setStyleSheet(QStringLiteral("color:%1;font-weight:%2;").arg(color).arg(look.selected ? 600 : 500));
    const QString count = QString::number(look.badge);
    const BadgeSpot spot = badgeSpot(look.badge, look.open);
    m_badge->setText(count);
    m_badge->setVisible(spot == BadgeSpot::rowEnd);
    m_smallBadge->setText(count);
    m_smallBadge->setVisible(spot == BadgeSpot::onIcon);
    // Outside the layout nothing else resizes the badge to a new number. It then goes to x = 4 +
    // 28 + 4 = 36, slightly right of the sign's centre, and above the sign.
    m_smallBadge->adjustSize();
    m_smallBadge->move(4 + signSlot / 2 + 4, 4);
    m_smallBadge->raise();
    setPlainToolTip(this, navTooltip(look.greekLabel, shown, look.tip, look.open));
    update();
}

void NavRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Counts as a click only if the left button is released inside the row, so dragging off it
    // cancels. The row sends itself along, so that a menu can open beside it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(this);
}

void NavRow::paintEvent(QPaintEvent *)
{
    // Only the background is painted here; the labels are child widgets and draw themselves on
    // top. A selected row keeps its colour under the pointer, as selection is tested before
    // hovering.
    if (!m_selected && !m_hovered)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const SidebarColors &colors = appColors(*this).sidebar;
    painter.setBrush(m_selected ? colors.selected : colors.hover);
    painter.drawRoundedRect(QRectF(rect()).adjusted(6, 2, -6, -2), 10, 10);
}

void NavRow::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void NavRow::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

// The nesting matters for the slide: m_content sits in m_clip, which cuts off whatever is wider
// than the current slide. The animation drives the "slide" property of this widget.
DesktopSidebar::DesktopSidebar(QWidget *parent)
    : QWidget(parent)
    , m_clip(new QWidget(this))
    , m_content(new QWidget(m_clip))
    , m_logo(new QLabel(m_content))
    , m_names(new QWidget(m_content))
    , m_company(new ElidedLabel(m_names))
    , m_pin(new QPushButton(m_content))
    , m_version(plainLabel(m_content, QStringLiteral("sidebarVersion")))
    , m_animation(new QPropertyAnimation(this, "slide", this))
{
    setObjectName(QStringLiteral("desktopSidebar"));
    setAttribute(Qt::WA_Hover);
    m_animation->setDuration(int(sidebarSlide.count()));
    m_animation->setEasingCurve(QEasingCurve::OutCubic);

    const SidebarColors &colors = appColors(*this).sidebar;
    m_logo->setFixedSize(40, 40);
    QLabel *product = plainLabel(m_names, QStringLiteral("sidebarProduct"));
    product->setText(QStringLiteral("Brevanto"));
    product->setStyleSheet(QStringLiteral("color:%1;font-weight:700;font-size:16px;").arg(colors.title.name()));
    m_company->setObjectName(QStringLiteral("sidebarCompany"));
    m_company->setColor(colors.subtitle);
    QFont small = m_company->font();
    small.setPixelSize(12);
    m_company->setFont(small);
    auto *names = new QVBoxLayout(m_names);
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(0);
    names->addWidget(product);
    names->addWidget(m_company);
    m_pin->setObjectName(QStringLiteral("sidebarPin"));
    m_pin->setFlat(true);
    m_pin->setFixedSize(30, 30);
    m_pin->setCursor(Qt::PointingHandCursor);
    m_pin->setStyleSheet(QStringLiteral("QPushButton{color:%1;border:none;font-size:15px;}"
                                        "QPushButton:hover{background:%2;border-radius:15px;}")
                             .arg(colors.text.name(), cssColor(colors.hover)));
    connect(m_pin, &QPushButton::clicked, this, &DesktopSidebar::pinClicked);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(18, 16, 6, 14);
    header->setSpacing(8);
    header->addWidget(m_logo);
    header->addWidget(m_names, 1);
    header->addWidget(m_pin);

    // Made without a parent, since the scroll area takes ownership in setWidget().
    auto *rows = new QWidget;
    rows->setObjectName(QStringLiteral("sidebarRows"));
    rows->setAttribute(Qt::WA_TranslucentBackground);
    m_upper = new QVBoxLayout;
    m_lower = new QVBoxLayout;
    for (QVBoxLayout *group : {m_upper, m_lower}) {
        group->setContentsMargins(0, 0, 0, 0);
        group->setSpacing(2);
    }
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(m_upper);
    // The stretch pushes the lower group and the version to the bottom. It works because the
    // scroll area resizes the rows to its viewport; in a low window the rows scroll instead.
    column->addStretch(1);
    column->addLayout(m_lower);
    m_version->setAlignment(Qt::AlignCenter);
    m_version->setStyleSheet(QStringLiteral("color:%1;font-size:11px;").arg(colors.footnote.name()));
    column->addWidget(m_version);
    column->addSpacing(10);

    auto *scroll = new QScrollArea(m_content);
    scroll->setObjectName(QStringLiteral("sidebarScroll"));
    scroll->setWidget(rows);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea,#sidebarRows{background:transparent;}"));
    scroll->viewport()->setAutoFillBackground(false);

    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(scroll, 1);
    // Sets a real width before the first setModel(), which animates from the current one. The
    // animation has no end value yet and reads as 0, so this first call starts a slide from 76 to
    // 76, which moves nothing but records the end value for later comparisons.
    setSlide(sidebarCollapsedWidth);
    setModel({});
}

NavRow *DesktopSidebar::addRow(const QString &name, bool lower)
{
    // Created without a parent; adding it to the layout makes it a child of the rows widget, which
    // then owns it.
    auto *row = new NavRow;
    row->setObjectName(name);
    (lower ? m_lower : m_upper)->addWidget(row);
    return row;
}

void DesktopSidebar::setHeader(const QPixmap &logo, const QString &companyName)
{
    m_logo->setPixmap(roundedSquare(logo, 40, devicePixelRatioF()));
    m_company->setText(sidebarSubtitle(companyName));
}

void DesktopSidebar::setModel(SidebarModel model)
{
    const bool wasOpen = m_model.open();
    m_model = model;
    m_names->setVisible(model.open());
    m_pin->setVisible(model.open());
    m_pin->setText(model.pinned ? QStringLiteral("📌") : QStringLiteral("📍"));
    setPlainToolTip(m_pin, pinTooltip(model.pinned));
    placeContent();
    // The owner calls this on every update, so a slide starts only when the state or the target
    // width has changed. Otherwise each update would restart a running one.
    if (wasOpen != model.open() || m_animation->endValue().toInt() != model.width()) {
        m_animation->stop();
        // Starts from the width reached so far. If the pointer leaves at 160 on the way to 248,
        // the sidebar goes back from 160 to 76 without a jump.
        m_animation->setStartValue(m_slide);
        m_animation->setEndValue(model.width());
        m_animation->start();
    }
    update();
}

void DesktopSidebar::setVersion(const QString &text)
{
    m_version->setText(text);
}

// Called by the animation for each step. With a shadow the widget is 12 pixels wider than the
// strip, 260 at full width, since a widget cannot paint outside itself.
void DesktopSidebar::setSlide(int width)
{
    m_slide = width;
    // The shadow lies outside the strip, over the content.
    resize(width + (m_model.shadow() ? 12 : 0), height());
    placeContent();
    emit slid(width);
    update();
}

// Giving the content its final width at once keeps the rows from being laid out again at each
// step; the slide merely uncovers or covers them.
void DesktopSidebar::placeContent()
{
    // The content takes the width it slides to at once; the clip follows the slide.
    m_clip->setGeometry(0, 0, m_slide, height());
    m_content->setGeometry(0, 0, m_model.width(), height());
}

void DesktopSidebar::resizeEvent(QResizeEvent *)
{
    placeContent();
}

void DesktopSidebar::finishSlide()
{
    // Jumping to the end time applies the final width and ends the animation. When none is running
    // there is nothing to finish.
    if (m_animation->state() == QAbstractAnimation::Running)
        m_animation->setCurrentTime(m_animation->duration());
}

void DesktopSidebar::enterEvent(QEnterEvent *)
{
    // Does not open the sidebar by itself; it opens when the owner comes back with a model that
    // has hover set.
    emit hoverChanged(true);
}

void DesktopSidebar::leaveEvent(QEvent *)
{
    emit hoverChanged(false);
}

void DesktopSidebar::paintEvent(QPaintEvent *)
{
    const SidebarColors &colors = appColors(*this).sidebar;
    QPainter painter(this);
    if (m_model.shadow()) {
        QLinearGradient shade(m_slide, 0, m_slide + 12, 0);
        // Fades to the same colour with alpha 0, so that only the opacity changes across the 12
        // pixels, not the hue.
        QColor faded = colors.shadow;
        faded.setAlpha(0);
        shade.setColorAt(0, colors.shadow);
        shade.setColorAt(1, faded);
        painter.fillRect(QRect(m_slide, 0, 12, height()), shade);
    }
    painter.fillRect(QRect(0, 0, m_slide, height()), colors.background);
}

}  // namespace ui
