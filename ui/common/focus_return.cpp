#include "ui/common/focus_return_p.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace ui {

FocusReturn::FocusReturn(QWidget *overlay) : QObject(overlay), m_overlay(overlay)
{
    // The focus of the window now: an overlay that takes the focus while its
    // window is not the active one hears of no focus change.
    QWidget *now = overlay->window()->focusWidget();
    if (!holds(now))
        m_had = now;
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *from, QWidget *to) {
        if (from && holds(to) && !holds(from))
            m_had = from;
    });
    overlay->installEventFilter(this);
}

bool FocusReturn::eventFilter(QObject *watched, QEvent *event)
{
    // The hide event comes before Qt moves the focus on from a hidden widget.
    if (watched == m_overlay && event->type() == QEvent::Hide)
        giveBack();
    return QObject::eventFilter(watched, event);
}

bool FocusReturn::holds(const QWidget *widget) const
{
    return widget && (widget == m_overlay || m_overlay->isAncestorOf(widget));
}

void FocusReturn::giveBack()
{
    // Only the overlay's own focus goes back: one that moved elsewhere meanwhile
    // went there on purpose.
    if (!holds(m_overlay->window()->focusWidget()) || !m_had)
        return;
    if (m_had->window() != m_overlay->window() || !m_had->isVisible() || !m_had->isEnabled())
        return;
    m_had->setFocus(Qt::OtherFocusReason);
}

}  // namespace ui
