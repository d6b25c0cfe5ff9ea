#include "runner/ui_host/view.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>

namespace ui_host {

View::View(QSize logicalSize, std::function<void()> frameDrawn)
    : frameDrawn_(std::move(frameDrawn))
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

bool View::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        watchTopLevel();
    return QWidget::event(event);
}

// A widget's frame is painted when its top-level window handles an update request.
bool View::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == watchedTopLevel_ && event->type() == QEvent::UpdateRequest && isVisible())
        reportFrame();
    return false;
}

void View::watchTopLevel()
{
    if (watchedTopLevel_ == window())
        return;
    if (watchedTopLevel_)
        watchedTopLevel_->removeEventFilter(this);
    watchedTopLevel_ = window();
    watchedTopLevel_->installEventFilter(this);
}

// Reported from the event loop, after the painting that is under way has finished.
void View::reportFrame()
{
    QMetaObject::invokeMethod(this, [this] { frameDrawn_(); }, Qt::QueuedConnection);
}

}  // namespace ui_host
