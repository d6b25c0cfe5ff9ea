#pragma once

// An overlay inside the window (a dialog with its barrier, a bottom sheet, a
// snack message) gives the keyboard focus back, as it hides, to the widget that
// had it before the focus went into the overlay: the keys typed next go where
// they went before it opened, not to whatever follows it in the focus chain.
#include <QObject>
#include <QPointer>

class QWidget;

namespace ui {

class FocusReturn final : public QObject {
public:
    // Lives as the overlay's child and notes, from now on, where the focus comes from.
    explicit FocusReturn(QWidget *overlay);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool holds(const QWidget *widget) const;
    void giveBack();

    QWidget *m_overlay;
    QPointer<QWidget> m_had;
};

}  // namespace ui
