#pragma once

// One line of plain text, cut with an ellipsis where it does not fit.
#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

namespace ui {

class ElidedLabel final : public QWidget {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setText(const QString &text);
    const QString &text() const { return m_text; }
    // The colour of the palette's window text unless one is set.
    void setColor(std::optional<QColor> color);
    void setAlignment(Qt::Alignment alignment);
    // The text as drawn at the present width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    std::optional<QColor> m_color;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

}  // namespace ui
