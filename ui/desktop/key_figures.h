#pragma once

// The key figures under the top bar: four cards in one row on a wide band,
// else two rows of two.
#include "ui/desktop/key_figures_rules_p.h"

#include <QFrame>
#include <QList>

class QLabel;

namespace ui {

class ElidedLabel;

// A key figure: its icon on a tinted square, the value above its label.
class KpiCard final : public QFrame {
    Q_OBJECT

public:
    explicit KpiCard(QWidget *parent = nullptr);

    void setFigure(const KeyFigure &figure);
    const KeyFigure &figure() const { return m_figure; }

private:
    KeyFigure m_figure{};
    QLabel *m_icon;
    QLabel *m_value;
    ElidedLabel *m_label;
};

class KeyFigureBand final : public QWidget {
    Q_OBJECT

public:
    explicit KeyFigureBand(QWidget *parent = nullptr);

    void setFigures(const QList<KeyFigure> &figures);
    const QList<KpiCard *> &cards() const { return m_cards; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QList<KpiCard *> m_cards;
};

}  // namespace ui
