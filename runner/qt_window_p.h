#pragma once

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

class QEvent;

namespace runner {

// The runner's top-level window where Qt is the windowing system: created hidden at
// a position and size scaled for its monitor, one child filling it, and destroyed
// when it is closed.
class QtWindow {
public:
    QtWindow();
    virtual ~QtWindow();

    QtWindow(const QtWindow &) = delete;
    QtWindow &operator=(const QtWindow &) = delete;

    // Origin and size in logical pixels; false when the window cannot be set up.
    bool Create(const QString &title, QPoint origin, QSize size);
    void Destroy();
    void Show();
    // Shown, restored when minimised, raised and active.
    void BringToFront();
    void SetContent(QWidget *child);
    void SetQuitOnClose(bool quitOnClose);
    // In physical pixels.
    QSize ClientArea() const;

protected:
    // True when the event was handled and the window must not see it.
    virtual bool HandleMessage(QWidget *window, QEvent *event);
    virtual bool OnCreate();
    virtual void OnDestroy();

private:
    class MessageHook;

    bool m_quitOnClose = false;
    std::unique_ptr<QWidget> m_window;
    QPointer<QWidget> m_child;
    std::unique_ptr<MessageHook> m_hook;
};

}  // namespace runner
