/*
 * Shows the key figures as a band of cards, each with a drawn icon on a coloured square, a value
 * and a label. The band creates its cards once; setFigures later only changes their content, and
 * each resize places them again in as many rows as bandLayout gives for the width. The band's
 * height follows from its width alone, and place fixes it to that. Icons are drawn in code, so
 * their colours can follow the light or dark palette.
 */
#include "ui/desktop/key_figures.h"

#include "ui/common/elided_label.h"
#include "ui/common/theme_p.h"
#include "ui/common/tooltips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int squareSize = 38;
constexpr int iconSize = 20;
constexpr int cardHeight = 68;
constexpr int figureCount = 4;

// The coordinates assume a field of 20 by 20, the same as iconSize, so a change of that size needs
// scaling here. The caller sets the pen; no brush is set, so the closed shapes stay outlines.
void drawFigureIcon(QPainter &painter, FigureIcon icon)
{
    switch (icon) {
    case FigureIcon::toSend: {  // a tray with an arrow into it
        painter.drawPolyline(QPolygonF{{2, 11}, {6, 11}, {7.5, 14}, {12.5, 14}, {14, 11}, {18, 11}});
        painter.drawRoundedRect(QRectF(2, 4, 16, 13), 2, 2);
        painter.drawLine(QPointF(10, 1.5), QPointF(10, 9));
        painter.drawPolyline(QPolygonF{{7, 6.5}, {10, 9.5}, {13, 6.5}});
        break;
    }
    case FigureIcon::sentToday:  // a paper plane
        painter.drawPolygon(QPolygonF{{2, 9}, {18, 2}, {12, 18}, {9.5, 11}});
        painter.drawLine(QPointF(9.5, 11), QPointF(18, 2));
        break;
    case FigureIcon::toCheck:  // a warning triangle
        painter.drawPolygon(QPolygonF{{10, 2.5}, {18.5, 17}, {1.5, 17}});
        painter.drawLine(QPointF(10, 8), QPointF(10, 12));
        painter.drawPoint(QPointF(10, 14.5));
        break;
    case FigureIcon::recognised: {  // a spark
        QPainterPath spark;
        // Four curves run from the top to the right, bottom and left tips and back. Their control
        // points lie one unit from the centre (10, 10), which pulls the sides inwards.
        spark.moveTo(10, 1.5);
        spark.quadTo(11, 9, 18.5, 10);
        spark.quadTo(11, 11, 10, 18.5);
        spark.quadTo(9, 11, 1.5, 10);
        spark.quadTo(9, 9, 10, 1.5);
        painter.drawPath(spark);
        break;
    }
    }
}

const FigureColors &colorsOf(FigureIcon icon, Brightness brightness)
{
    const KeyFigureColors &figures = appColors(brightness).figures;
    switch (icon) {
    case FigureIcon::toSend:
        return figures.toSend;
    case FigureIcon::sentToday:
        return figures.sentToday;
    case FigureIcon::toCheck:
        return figures.toCheck;
    case FigureIcon::recognised:
        return figures.recognised;
    }
    // Each icon returns above. A new FigureIcon value needs a case here and in drawFigureIcon, as
    // reaching this line is undefined behaviour.
    Q_UNREACHABLE();
}

QPixmap figureIcon(FigureIcon icon, const QColor &color)
{
    // The pixmap has 40 by 40 real pixels at a ratio of 2, so it stays sharp on dense screens
    // while the painter still works in 20 by 20 units. The ratio has to be set before the painter
    // starts, and the fill is needed because a new pixmap's content is undefined.
    QPixmap pixmap(QSize(iconSize, iconSize) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    drawFigureIcon(painter, icon);
    return pixmap;
}

}  // namespace

KpiCard::KpiCard(QWidget *parent)
    : QFrame(parent)
    , m_icon(new QLabel(this))
    , m_value(new QLabel(this))
    , m_label(new ElidedLabel(this))
{
    setObjectName(QStringLiteral("kpiCard"));
    setProperty("card", true);
    setFixedHeight(cardHeight);
    m_icon->setFixedSize(squareSize, squareSize);
    m_icon->setAlignment(Qt::AlignCenter);
    m_value->setObjectName(QStringLiteral("kpiValue"));
    // Keeps a value with markup characters from being read as rich text.
    m_value->setTextFormat(Qt::PlainText);
    QFont large = m_value->font();
    large.setPixelSize(22);
    large.setWeight(QFont::Bold);
    m_value->setFont(large);
    m_label->setObjectName(QStringLiteral("kpiLabel"));
    QFont small = m_label->font();
    small.setPixelSize(12);
    m_label->setFont(small);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    texts->addStretch(1);
    texts->addWidget(m_value);
    texts->addWidget(m_label);
    texts->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(12);
    layout->addWidget(m_icon);
    layout->addLayout(texts, 1);
}

void KpiCard::setFigure(const KeyFigure &figure)
{
    const Brightness brightness = brightnessOf(palette());
    const bool dark = brightness == Brightness::dark;
    // The square and icon are redone only when the icon or the brightness changes, so a mere
    // change of value avoids a new style sheet and drawing. The property is unset until the first
    // call, which forces the first drawing even if the icon equals the default in m_figure.
    if (figure.icon != m_figure.icon || !m_icon->property("dark").isValid()
        || m_icon->property("dark").toBool() != dark) {
        const FigureColors &colors = colorsOf(figure.icon, brightness);
        m_icon->setStyleSheet(
            QStringLiteral("background-color: %1; border-radius: 10px;").arg(cssColor(colors.square)));
        m_icon->setPixmap(figureIcon(figure.icon, colors.icon));
        m_icon->setProperty("dark", dark);
    }
    m_value->setText(figure.value);
    m_label->setText(figure.label);
    m_label->setColor(palette().color(QPalette::PlaceholderText));
    setPlainToolTip(this, figure.tip);
    // Stored last, because the comparison above needs the previous figure.
    m_figure = figure;
}

KeyFigureBand::KeyFigureBand(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("keyFigures"));
    for (int i = 0; i < figureCount; ++i)
        m_cards << new KpiCard(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void KeyFigureBand::setFigures(const QList<KeyFigure> &figures)
{
    // Figures beyond the number of cards are ignored, and with fewer figures the remaining cards
    // keep what they showed before.
    for (int i = 0; i < m_cards.size() && i < figures.size(); ++i)
        m_cards[i]->setFigure(figures[i]);
}

int KeyFigureBand::heightForWidth(int width) const
{
    // The whole-number division requires perRow to divide 4 evenly: 4 gives one row of 68, and 2
    // gives two rows, 136 plus one cardRowGap. A perRow of 3 would count one row and leave no
    // height for the fourth card.
    const int rows = figureCount / bandLayout(width).perRow;
    return rows * cardHeight + (rows - 1) * cardRowGap;
}

QSize KeyFigureBand::sizeHint() const
{
    return {bandOneRowWidth, heightForWidth(bandOneRowWidth)};
}

void KeyFigureBand::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void KeyFigureBand::place()
{
    const BandLayout layout = bandLayout(width());
    // Fixing the height inside a resize can cause another resize event, but the height depends
    // only on the width, so the second pass sets the same value and it ends there.
    setFixedHeight(heightForWidth(width()));
    for (int i = 0; i < m_cards.size(); ++i) {
        // Cards fill row by row: with two per row, card 3 gets row 1 and column 1, so x is
        // cardWidth + cardGap and y is 68 + cardRowGap.
        const int row = i / layout.perRow;
        const int column = i % layout.perRow;
        m_cards[i]->setGeometry(column * (layout.cardWidth + cardGap), row * (cardHeight + cardRowGap),
                                layout.cardWidth, cardHeight);
    }
}

}  // namespace ui
