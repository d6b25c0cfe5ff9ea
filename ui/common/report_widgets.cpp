/*
 * Builds the widgets that report pages are put together from. A page first makes its bar with
 * reportBar and hands it to reportBody, which installs the page's layout and returns the stack of
 * bodies. That stack starts on the waiting body, and loadRecords can deliver the records that the
 * page then shows in a body of its own. The widgets belong to the Qt parents they are given, so
 * the returned structs and pointers own nothing. Object names are derived from the caller's prefix
 * or name.
 */
#include "ui/common/report_widgets_p.h"

#include "app/app_state.h"
#include "app/storage/translation.h"
#include "platform/lifetime_guard.h"
#include "ui/common/page_stack.h"
#include "ui/common/plain_label.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <functional>

namespace ui {

ReportBar reportBar(QWidget *page, const QString &namePrefix)
{
    auto *bar = new QWidget(page);
    bar->setObjectName(namePrefix + QStringLiteral("Bar"));
    bar->setProperty("bar", QStringLiteral("tinted"));
    // Lets a style sheet paint the background of this plain QWidget.
    bar->setAttribute(Qt::WA_StyledBackground);
    auto *back = new QPushButton(bar);
    back->setObjectName(namePrefix + QStringLiteral("Back"));
    back->setProperty("flat", true);
    // The stack is looked up at the click, not here, so the bar can be built before the page is on
    // a stack; without one the click does nothing. With page as the context object, the connection
    // ends when the page is destroyed.
    QObject::connect(back, &QPushButton::clicked, page, [page] {
        if (PageStack *stack = PageStack::of(page))
            stack->pop(page);
    });
    auto *title = plainLabel(bar, namePrefix + QStringLiteral("Title"));
    title->setProperty("role", QStringLiteral("title"));
    auto *subtitle = mutedLabel(bar, namePrefix + QStringLiteral("Subtitle"), true);
    // A hidden widget takes no room in the layout, so the title stands alone until the subtitle is
    // shown.
    subtitle->hide();
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(8, 8, 16, 8);
    layout->setSpacing(8);
    layout->addWidget(back);
    // The stretch gives the titles all spare width, which keeps the actions at the right edge.
    layout->addLayout(titles, 1);
    layout->addLayout(actions);
    return {bar, back, title, subtitle, actions};
}

// Call it once for a page, since it installs the page's top-level layout.
QStackedLayout *reportBody(QWidget *page, const ReportBar &bar, const QString &progressName)
{
    auto *waiting = new QWidget(page);
    auto *progress = new QProgressBar(waiting);
    progress->setObjectName(progressName);
    // An empty range makes QProgressBar show a busy indicator instead of a share done.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(220);
    auto *waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->addWidget(progress, 0, Qt::AlignCenter);
    // Created without a parent; addLayout below hands it to the page's layout. The first widget
    // added becomes the current one, and later additions leave it current, so the page has to
    // switch to its own body itself.
    auto *body = new QStackedLayout;
    body->addWidget(waiting);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar.bar);
    layout->addLayout(body, 1);
    return body;
}

// The callback is taken by value, so it lives in the coroutine's frame across the wait; it must
// not be empty. A failure of the loading skips the callback and reaches whoever awaits this task.
QCoro::Task<> loadRecords(QWidget *page, app::AppState *state, std::function<void(QList<app::OrderStat>)> loaded)
{
    const platform::Guard guard(page);
    QCoro::Task<QList<app::OrderStat>> loading = state->loadStats();
    // When the page has gone during the wait, the guard leaves the coroutine here by an exception,
    // so the callback never touches a destroyed page.
    QList<app::OrderStat> records = co_await guard(std::move(loading));
    loaded(std::move(records));
}

QPushButton *choiceChip(QWidget *parent, const QString &objectName)
{
    auto *chip = new QPushButton(parent);
    chip->setObjectName(objectName);
    chip->setProperty("chip", true);
    chip->setProperty("choice", true);
    chip->setCheckable(true);
    // Chips under one parent stay independent of each other; where just one may be checked, a
    // button group sees to it, as in twoWaySwitch.
    chip->setAutoExclusive(false);
    return chip;
}

TwoWaySwitch twoWaySwitch(QWidget *parent, const QString &objectName)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(objectName);
    auto *first = choiceChip(widget, objectName + QStringLiteral("First"));
    auto *second = choiceChip(widget, objectName + QStringLiteral("Second"));
    auto *group = new QButtonGroup(widget);
    // Checking one chip unchecks the other, and a click on the checked chip cannot uncheck it.
    group->setExclusive(true);
    group->addButton(first);
    group->addButton(second);
    // Checked before the caller can connect anything, so no handler hears of it: the caller has to
    // start out in the state of the first chip.
    first->setChecked(true);
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(first);
    layout->addWidget(second);
    return {widget, first, second};
}

FigureTile::FigureTile(QWidget *parent) : QFrame(parent)
{
    setProperty("card", true);
    m_label = mutedLabel(this, QStringLiteral("figureLabel"), true);
    m_value = plainLabel(this, QStringLiteral("figureValue"));
    m_value->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 16px;"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(4);
    layout->addWidget(m_label);
    layout->addWidget(m_value);
}

// This name hides QWidget::show(), so a tile's visibility is set with setVisible. The call only
// replaces the two texts.
void FigureTile::show(const QString &label, const QString &value)
{
    m_label->setText(label);
    m_value->setText(value);
}

QString FigureTile::value() const
{
    return m_value->text();
}

// Returns the scroll area for the page's layout and hands out the inner layout through column,
// which is written without a check and must not be null.
QWidget *scrollingColumn(QWidget *parent, const QString &objectName, QVBoxLayout **column)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(objectName);
    scroll->setProperty("plain", true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    *column = new QVBoxLayout(content);
    (*column)->setContentsMargins(20, 16, 20, 20);
    (*column)->setSpacing(14);
    // QScrollArea wants the content's layout in place before it takes the widget, so this comes
    // last.
    scroll->setWidget(content);
    return scroll;
}

// A null title leaves the title line out; body must not be null. The body is the card's own
// layout, so with a title index 0 is taken and the content follows below it.
QFrame *titledCard(QWidget *parent, const QString &objectName, QLabel **title, QVBoxLayout **body)
{
    auto *card = new QFrame(parent);
    card->setObjectName(objectName);
    card->setProperty("card", true);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    if (title) {
        *title = plainLabel(card, objectName + QStringLiteral("Title"));
        (*title)->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 15px;"));
        layout->addWidget(*title);
    }
    *body = layout;
    return card;
}

QLabel *mutedLabel(QWidget *parent, const QString &objectName, bool small)
{
    QLabel *label = plainLabel(parent, objectName);
    label->setProperty("tone", QStringLiteral("outline"));
    if (small)
        label->setStyleSheet(QStringLiteral("font-size: 12px;"));
    return label;
}

namespace {

constexpr int reportIconSide = 18;

// The pixmap is 36 device pixels a side, while draw gets the logical side, 18, and scales its
// shapes by it.
QIcon drawnIcon(QRgb color, const std::function<void(QPainter &, qreal)> &draw)
{
    QPixmap pixmap(QSize(reportIconSide, reportIconSide) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // fromRgba keeps the alpha of the colour, which the QColor constructor for a QRgb would
    // ignore; a colour with alpha 0 therefore draws nothing.
    painter.setPen(QPen(QColor::fromRgba(color), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    draw(painter, reportIconSide);
    return QIcon(pixmap);
}

}  // namespace

QIcon lineIcon(LineIcon kind, QRgb color)
{
    switch (kind) {
    case LineIcon::table:
        return drawnIcon(color, [](QPainter &p, qreal s) {
            p.drawRoundedRect(QRectF(0.12 * s, 0.18 * s, 0.76 * s, 0.64 * s), 2, 2);
            p.drawLine(QPointF(0.12 * s, 0.4 * s), QPointF(0.88 * s, 0.4 * s));
            p.drawLine(QPointF(0.12 * s, 0.61 * s), QPointF(0.88 * s, 0.61 * s));
            p.drawLine(QPointF(0.4 * s, 0.18 * s), QPointF(0.4 * s, 0.82 * s));
        });
    case LineIcon::printer:
        return drawnIcon(color, [](QPainter &p, qreal s) {
            // The upper sheet ends at 0.1 + 0.25 = 0.35, just where the printer's body begins.
            p.drawRect(QRectF(0.3 * s, 0.1 * s, 0.4 * s, 0.25 * s));
            p.drawRoundedRect(QRectF(0.1 * s, 0.35 * s, 0.8 * s, 0.35 * s), 2, 2);
            p.drawRect(QRectF(0.3 * s, 0.58 * s, 0.4 * s, 0.32 * s));
        });
    case LineIcon::share:
        return drawnIcon(color, [](QPainter &p, qreal s) {
            const QPointF a(0.25 * s, 0.5 * s), b(0.72 * s, 0.22 * s), c(0.72 * s, 0.78 * s);
            p.drawLine(a, b);
            p.drawLine(a, c);
            for (const QPointF &point : {a, b, c})
                p.drawEllipse(point, 0.11 * s, 0.11 * s);
        });
    case LineIcon::truck:
        return drawnIcon(color, [](QPainter &p, qreal s) {
            p.drawRect(QRectF(0.06 * s, 0.25 * s, 0.52 * s, 0.4 * s));
            // The path stays open on the left: the load box ends at 0.06 + 0.52 = 0.58, and its
            // right edge closes the cab.
            QPainterPath cab;
            cab.moveTo(0.58 * s, 0.35 * s);
            cab.lineTo(0.8 * s, 0.35 * s);
            cab.lineTo(0.94 * s, 0.5 * s);
            cab.lineTo(0.94 * s, 0.65 * s);
            cab.lineTo(0.58 * s, 0.65 * s);
            p.drawPath(cab);
            // The wheels' tops lie at 0.74 - 0.09 = 0.65, so they touch the underside of box and
            // cab.
            p.drawEllipse(QPointF(0.25 * s, 0.74 * s), 0.09 * s, 0.09 * s);
            p.drawEllipse(QPointF(0.76 * s, 0.74 * s), 0.09 * s, 0.09 * s);
        });
    case LineIcon::checklist:
        return drawnIcon(color, [](QPainter &p, qreal s) {
            for (const qreal y : {0.25, 0.5, 0.75}) {
                // For y = 0.5 and side 18 the tick runs from (1.8, 9) down to (3.24, 10.26) and up
                // to (5.76, 7.56).
                const QPointF tick[] = {{0.1 * s, y * s}, {0.18 * s, (y + 0.07) * s}, {0.32 * s, (y - 0.08) * s}};
                p.drawPolyline(tick, 3);
                p.drawLine(QPointF(0.45 * s, y * s), QPointF(0.9 * s, y * s));
            }
        });
    case LineIcon::download:
        return drawnIcon(color, [](QPainter &p, qreal s) {
            p.drawLine(QPointF(0.5 * s, 0.12 * s), QPointF(0.5 * s, 0.64 * s));
            const QPointF arrow[] = {{0.28 * s, 0.44 * s}, {0.5 * s, 0.66 * s}, {0.72 * s, 0.44 * s}};
            p.drawPolyline(arrow, 3);
            p.drawLine(QPointF(0.16 * s, 0.86 * s), QPointF(0.84 * s, 0.86 * s));
        });
    }
    // Reached only by a value outside the enumerators; the caller then gets a null icon.
    return {};
}

}  // namespace ui
