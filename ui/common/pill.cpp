/*
 * Measures and paints one line of text on a rounded shape. The size hint and the painting both
 * take their font from pillFont, so the room asked for matches the text drawn. Colours are looked
 * up at each paint and not stored, so a repaint is enough to pick up other ones.
 */
#include "ui/common/pill.h"

#include <QFontMetrics>
#include <QPainter>

namespace ui {

namespace {

constexpr int paddingX = 9;
constexpr int paddingY = 2;
constexpr qreal cornerRadius = 20;

QFont pillFont(QFont font)
{
    // 11.5 logical pixels.
    font.setPointSizeF(11.5 * 72.0 / 96.0);
    font.setWeight(QFont::DemiBold);
    return font;
}

}  // namespace

Pill::Pill(QString text, PillKind kind, QWidget *parent) : QWidget(parent), m_text(std::move(text)), m_kind(kind)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Drawn, not a label: what it says is told to assistive technology by name.
    setAccessibleName(m_text);
}

void Pill::setPill(QString text, PillKind kind)
{
    m_text = std::move(text);
    m_kind = kind;
    setAccessibleName(m_text);
    updateGeometry();
    update();
}

QSize Pill::sizeHint() const
{
    const QFontMetrics metrics(pillFont(font()));
    return {metrics.horizontalAdvance(m_text) + 2 * paddingX, metrics.height() + 2 * paddingY};
}

void Pill::paintEvent(QPaintEvent *)
{
    const StatusColors &colors = statusColors(m_kind, *this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.pill);
    // Half the height is the largest radius that fits: a pill 20 high gets 10 and fully round
    // ends, and cornerRadius only takes over above a height of 40.
    const qreal radius = std::min<qreal>(cornerRadius, height() / 2.0);
    painter.drawRoundedRect(rect(), radius, radius);
    painter.setPen(colors.pillText);
    painter.setFont(pillFont(font()));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_text);
}

}  // namespace ui
