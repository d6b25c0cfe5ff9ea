#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace ui_host {

// The engine's view: the widget the application fills. It tells when a frame of it
// has been drawn, also the first one, which is drawn before the window is shown.
class View : public QWidget {
    Q_OBJECT
public:
    View(QSize logicalSize, std::function<void()> frameDrawn);

    void forceRedraw();
    void relayoutText();
    // False when the application refuses to close (ignores the close event on its
    // body): the window then stays open.
    bool acceptsClose();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchTopLevel();
    void reportFrame();

    std::function<void()> m_frameDrawn;
    QPointer<QWidget> m_watchedTopLevel;
    // While the runner asks whether the view accepts its window's close.
    bool m_offeringClose = false;
};

}  // namespace ui_host
