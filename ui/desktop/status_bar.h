#pragma once

// The line under the work area: the open order (or the running refresh) at
// the left, the catalog's size at the right.
#include "ui/desktop/key_figures_rules_p.h"

#include <QWidget>

namespace ui {

class ElidedLabel;

class StatusBar final : public QWidget {
    Q_OBJECT

public:
    explicit StatusBar(QWidget *parent = nullptr);

    void setTexts(const StatusLine &left, const QString &right);
    const ElidedLabel *left() const { return m_left; }
    const ElidedLabel *right() const { return m_right; }

private:
    ElidedLabel *m_left;
    ElidedLabel *m_right;
};

}  // namespace ui
