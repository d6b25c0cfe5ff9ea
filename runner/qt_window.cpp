/*
 * Keeps one top-level widget and watches its events through a filter object, so closing, resizing
 * and activation are handled without subclassing the widget. Create() drops any earlier window,
 * fits the new one to the screen nearest the wanted origin and leaves it hidden until Show().
 * SetContent() attaches a child only while a window exists, so it has to follow Create(). Closing
 * queues the destruction instead of doing it inside the event.
 */
#include "runner/qt_window_p.h"

#include "host_api/host_api.h"
#include "runner/window_rules_p.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <limits>

namespace runner {

// Hands the window's events to HandleMessage before the window sees them.
class QtWindow::MessageHook : public QObject {
public:
    explicit MessageHook(QtWindow &owner) : m_owner(owner) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWidget *>(watched);
        // Once m_window no longer holds the widget, late events from it stop matching and do not
        // reach the owner.
        return window && window == m_owner.m_window.get() && m_owner.HandleMessage(window, event);
    }

private:
    QtWindow &m_owner;
};

namespace {

QScreen *screenNearest(QPoint point)
{
    QScreen *nearest = QGuiApplication::primaryScreen();
    qint64 nearestDistance = std::numeric_limits<qint64>::max();
    const auto screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        const QRect area = screen->geometry();
        // The distance on an axis is 0 inside the screen's span. For a screen spanning x 0 to
        // 1919, the point x = 2000 gives 81. Squares are summed in 64 bits, and of equally near
        // screens the first listed wins.
        const qint64 dx = std::max({area.left() - point.x(), 0, point.x() - area.right()});
        const qint64 dy = std::max({area.top() - point.y(), 0, point.y() - area.bottom()});
        if (dx * dx + dy * dy < nearestDistance) {
            nearestDistance = dx * dx + dy * dy;
            nearest = screen;
        }
    }
    return nearest;
}

}  // namespace

QtWindow::QtWindow() : m_hook(std::make_unique<MessageHook>(*this))
{}

QtWindow::~QtWindow()
{
    // The derived part is already gone here, so OnDestroy() resolves to this class's empty one. A
    // derived class that needs its own must call Destroy() from its destructor.
    Destroy();
}

bool QtWindow::Create(const QString &title, QPoint origin, QSize size)
{
    Destroy();
    QScreen *screen = screenNearest(origin);
    if (!screen)
        return false;
    const WindowBounds bounds =
        ScaledWindowBounds(origin.x(), origin.y(), size.width(), size.height(), UiHostGetDpiForMonitor(screen));
    // Qt places windows in logical pixels of their screen.
    const qreal ratio = screen->devicePixelRatio();
    const QRect area = screen->availableGeometry();
    // Both rectangles must be in the same unit before fitting: at a ratio of 1.5, a width of 1920
    // becomes 1280.
    const WindowBounds fitted = FittedWindowBounds({qRound(bounds.x / ratio), qRound(bounds.y / ratio),
                                                    qRound(bounds.width / ratio), qRound(bounds.height / ratio)},
                                                   {area.x(), area.y(), area.width(), area.height()});
    m_window = std::make_unique<QWidget>();
    m_window->setScreen(screen);
    m_window->setWindowTitle(title);
    m_window->setGeometry(QRect(fitted.x, fitted.y, fitted.width, fitted.height));
    m_window->installEventFilter(m_hook.get());
    return OnCreate();
}

void QtWindow::Destroy()
{
    // Runs while the window still exists, but also when there is none, as on the first Create(),
    // so overrides must bear repeated calls.
    OnDestroy();
    m_window.reset();
}

void QtWindow::Show()
{
    if (!m_window)
        return;
    m_window->showNormal();
    // The window system adds its frame around the content; where it already
    // tells how wide, the frame too stays within the screen's area.
    const QRect frame = m_window->frameGeometry();
    const QRect content = m_window->geometry();
    const QRect area = m_window->screen()->availableGeometry();
    if (frame == content || area.contains(frame))
        return;
    const WindowBounds fitted = FittedWindowBounds({frame.x(), frame.y(), frame.width(), frame.height()},
                                                   {area.x(), area.y(), area.width(), area.height()});
    // The fitted rectangle includes the frame but setGeometry() takes the content, so the frame's
    // margins come off again. With a 30 pixel title bar and a frame fitted to 0,0 at 1920x1040,
    // the content goes to 0,30 at 1920x1010.
    m_window->setGeometry(QRect(fitted.x + content.x() - frame.x(), fitted.y + content.y() - frame.y(),
                                fitted.width - (frame.width() - content.width()),
                                fitted.height - (frame.height() - content.height())));
}

void QtWindow::BringToFront()
{
    if (!m_window)
        return;
    // Only the minimised bit is cleared, so a maximised window comes back maximised, unlike with
    // Show().
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void QtWindow::SetContent(QWidget *child)
{
    m_child = child;
    if (!m_window || !child)
        return;
    // The window now owns the child and deletes it with itself. Reparenting also hides a widget,
    // hence the show() below.
    child->setParent(m_window.get());
    child->setGeometry(m_window->rect());
    child->show();
    child->setFocus();
}

// Takes effect only when the window is closed; calling Destroy() directly leaves the message loop
// running.
void QtWindow::SetQuitOnClose(bool quitOnClose)
{
    m_quitOnClose = quitOnClose;
}

QSize QtWindow::ClientArea() const
{
    // Without a window the size is invalid (-1 by -1), not zero. Otherwise 800x600 at a ratio of
    // 1.25 gives 1000x750.
    if (!m_window)
        return {};
    const qreal ratio = m_window->devicePixelRatioF();
    return QSize(qRound(m_window->width() * ratio), qRound(m_window->height() * ratio));
}

bool QtWindow::HandleMessage(QWidget *window, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Close:
        // Closing destroys the window once the close has been delivered; the
        // destruction ends the message loop when asked to.
        QMetaObject::invokeMethod(
            m_hook.get(),
            [this] {
                // The hook is the call's context object: if this QtWindow dies first, the hook
                // goes with it and the queued call is dropped.
                Destroy();
                if (m_quitOnClose)
                    QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
        return false;
    case QEvent::Resize:
        if (m_child)
            m_child->setGeometry(window->rect());
        return false;
    case QEvent::WindowActivate:
        if (m_child)
            m_child->setFocus();
        return false;
    default:
        return false;
    }
}

bool QtWindow::OnCreate()
{
    return true;
}

void QtWindow::OnDestroy()
{}

}  // namespace runner
