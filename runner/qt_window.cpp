#include "runner/qt_window.h"

#include "runner/ui_host/host_api.h"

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
    explicit MessageHook(QtWindow &owner) : owner_(owner) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWidget *>(watched);
        return window && window == owner_.window_.get() && owner_.HandleMessage(window, event);
    }

private:
    QtWindow &owner_;
};

namespace {

QScreen *screenNearest(QPoint point)
{
    QScreen *nearest = QGuiApplication::primaryScreen();
    qint64 nearestDistance = std::numeric_limits<qint64>::max();
    const auto screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        const QRect area = screen->geometry();
        const qint64 dx = std::max({area.left() - point.x(), 0, point.x() - area.right()});
        const qint64 dy = std::max({area.top() - point.y(), 0, point.y() - area.bottom()});
        if (dx * dx + dy * dy < nearestDistance) {
            nearestDistance = dx * dx + dy * dy;
            nearest = screen;
        }
    }
    return nearest;
}

int scaled(int logical, double scale)
{
    return static_cast<int>(logical * scale);
}

}  // namespace

QtWindow::QtWindow() : hook_(std::make_unique<MessageHook>(*this)) {}

QtWindow::~QtWindow()
{
    Destroy();
}

bool QtWindow::Create(const QString &title, QPoint origin, QSize size)
{
    Destroy();
    QScreen *screen = screenNearest(origin);
    if (!screen)
        return false;
    const double scale = UiHostGetDpiForMonitor(screen) / 96.0;
    const QRect physical(scaled(origin.x(), scale), scaled(origin.y(), scale),
                         scaled(size.width(), scale), scaled(size.height(), scale));
    // Qt places windows in logical pixels of their screen.
    const qreal ratio = screen->devicePixelRatio();
    window_ = std::make_unique<QWidget>();
    window_->setScreen(screen);
    window_->setWindowTitle(title);
    window_->setGeometry(QRect(qRound(physical.x() / ratio), qRound(physical.y() / ratio),
                               qRound(physical.width() / ratio), qRound(physical.height() / ratio)));
    window_->installEventFilter(hook_.get());
    return OnCreate();
}

void QtWindow::Destroy()
{
    OnDestroy();
    window_.reset();
}

void QtWindow::Show()
{
    if (window_)
        window_->showNormal();
}

void QtWindow::SetContent(QWidget *child)
{
    child_ = child;
    if (!window_ || !child)
        return;
    child->setParent(window_.get());
    child->setGeometry(window_->rect());
    child->show();
    child->setFocus();
}

void QtWindow::SetQuitOnClose(bool quitOnClose)
{
    quitOnClose_ = quitOnClose;
}

QSize QtWindow::ClientArea() const
{
    if (!window_)
        return {};
    const qreal ratio = window_->devicePixelRatioF();
    return QSize(qRound(window_->width() * ratio), qRound(window_->height() * ratio));
}

bool QtWindow::HandleMessage(QWidget *window, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Close:
        // Closing destroys the window once the close has been delivered; the
        // destruction ends the message loop when asked to.
        QMetaObject::invokeMethod(
            hook_.get(),
            [this] {
                Destroy();
                if (quitOnClose_)
                    QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
        return false;
    case QEvent::Resize:
        if (child_)
            child_->setGeometry(window->rect());
        return false;
    case QEvent::WindowActivate:
        if (child_)
            child_->setFocus();
        return false;
    default:
        return false;
    }
}

bool QtWindow::OnCreate()
{
    return true;
}

void QtWindow::OnDestroy() {}

}  // namespace runner
