#pragma once

#include "ui/common/meaning_colors.h"

#include <QWidget>

namespace ui {

// A status on a rounded label in the kind's colours for the theme's brightness.
class Pill final : public QWidget {
    Q_OBJECT

public:
    Pill(QString text, PillKind kind, QWidget *parent = nullptr);

    void setPill(QString text, PillKind kind);
    const QString &text() const { return m_text; }
    PillKind kind() const { return m_kind; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    PillKind m_kind;
};

}  // namespace ui
