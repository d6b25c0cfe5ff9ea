#include "runner/ui_host/view_p.h"

#include "runner/ui_host/native_p.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>

namespace ui_host {

View::View(QSize logicalSize, std::function<void()> frameDrawn) : m_frameDrawn(std::move(frameDrawn))
{
    resize(logicalSize);
    watchTopLevel();
}

void View::forceRedraw()
{
    if (isVisible()) {
        update();
        return;
    }
    // A view that is not on the screen yet is drawn into an image, so that its first
    // frame (polish, layout, painting) is done before the window appears.
    const qreal ratio = devicePixelRatioF();
    QImage frame(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(ratio);
    frame.fill(Qt::transparent);
    render(&frame);
    reportFrame();
}

void View::relayoutText()
{
    const auto widgets = findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        QEvent change(QEvent::ApplicationFontChange);
        QCoreApplication::sendEvent(widget, &change);
    }
    update();
}

bool View::acceptsClose()
{
    QCloseEvent offer;
    m_offeringClose = true;
    QCoreApplication::sendEvent(this, &offer);
    m_offeringClose = false;
    return offer.isAccepted();
}

bool View::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        watchTopLevel();
    // The application closed its window: the runner's window closes, not the view within it.
    if (event->type() == QEvent::Close && !m_offeringClose && handCloseToRunner(*this)) {
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

// A widget's frame is painted when its top-level window handles an update request.
bool View::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedTopLevel && event->type() == QEvent::UpdateRequest && isVisible())
        reportFrame();
    return false;
}

void View::watchTopLevel()
{
    if (m_watchedTopLevel == window())
        return;
    if (m_watchedTopLevel)
        m_watchedTopLevel->removeEventFilter(this);
    m_watchedTopLevel = window();
    m_watchedTopLevel->installEventFilter(this);
}

// Reported from the event loop, after the painting that is under way has finished.
void View::reportFrame()
{
    QMetaObject::invokeMethod(
        this, [this] { m_frameDrawn(); }, Qt::QueuedConnection);
}

}  // namespace ui_host
