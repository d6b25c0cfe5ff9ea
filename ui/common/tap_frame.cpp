#include "ui/common/tap_frame.h"

#include <QMouseEvent>

namespace ui {

TapFrame::TapFrame(QWidget *parent) : QFrame(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void TapFrame::mousePressEvent(QMouseEvent *event)
{
    // Taken, so that the release comes back here.
    event->accept();
}

void TapFrame::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled())
        emit tapped();
}

}  // namespace ui
