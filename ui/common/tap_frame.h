#pragma once

// A frame that answers a tap anywhere on it, as the touch layouts' cards do.
#include <QFrame>

namespace ui {

class TapFrame : public QFrame {
    Q_OBJECT

public:
    explicit TapFrame(QWidget *parent = nullptr);

signals:
    void tapped();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

}  // namespace ui
