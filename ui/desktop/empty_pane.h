#pragma once

// The order pane while no entry is selected: the logo as a faint watermark,
// and low in the pane what to do first.
#include "ui/desktop/desktop_home_rules_p.h"

#include <QFrame>
#include <QPixmap>

#include <optional>

class QLabel;
class QPushButton;

namespace ui {

class EmptyPane final : public QFrame {
    Q_OBJECT

public:
    explicit EmptyPane(QWidget *parent = nullptr);

    // The logo's bytes, else the product's own image.
    void setContent(const EmptyPaneLook &look, const std::optional<QByteArray> &logo, bool settingsReachable);

signals:
    void settingsRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    EmptyPaneLook m_look;
    std::optional<QByteArray> m_logo;
    QPixmap m_watermark;
    QLabel *m_text;
    QPushButton *m_settings;
};

}  // namespace ui
