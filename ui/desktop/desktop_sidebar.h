#pragma once

// The desktop window's navigation strip: collapsed to icons, open while the
// pointer is over it or while pinned. Its content is laid out at the width it
// slides to and clipped meanwhile, so it does not reflow during the slide.
#include "ui/desktop/desktop_shell_rules_p.h"

#include <QPixmap>
#include <QWidget>

class QLabel;
class QPropertyAnimation;
class QPushButton;
class QVBoxLayout;

namespace ui {

class ElidedLabel;

// One item: its sign, its label when open, and a count badge.
class NavRow final : public QWidget {
    Q_OBJECT

public:
    explicit NavRow(QWidget *parent = nullptr);

    struct Look {
        QString sign{};
        QString greekLabel{};  // translated when shown
        QString label{};       // shown as written when not empty (a version, a count)
        std::optional<QString> tip{};
        int badge = 0;
        bool selected = false;
        bool open = false;
    };
    void setLook(const Look &look);
    QLabel *badge() const { return m_badge; }
    QLabel *smallBadge() const { return m_smallBadge; }
    QLabel *text() const { return m_text; }

signals:
    void clicked(QWidget *row);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QLabel *m_sign;
    QLabel *m_text;
    QLabel *m_badge;
    QLabel *m_smallBadge;
    bool m_selected = false;
    bool m_hovered = false;
};

class DesktopSidebar final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int slide READ slide WRITE setSlide)

public:
    explicit DesktopSidebar(QWidget *parent = nullptr);

    // A new row in the upper group (under the header) or the lower one.
    NavRow *addRow(const QString &name, bool lower);
    void setHeader(const QPixmap &logo, const QString &companyName);
    void setModel(SidebarModel model);
    const SidebarModel &model() const { return m_model; }
    void setVersion(const QString &text);

    int slide() const { return m_slide; }
    void setSlide(int width);
    // Ends a running slide at once (for tests and screenshots).
    void finishSlide();
    QPropertyAnimation *animation() const { return m_animation; }
    QPushButton *pin() const { return m_pin; }

signals:
    void hoverChanged(bool hovered);
    void pinClicked();
    // The width it now takes, so the window places it.
    void slid(int width);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeContent();

    SidebarModel m_model;
    int m_slide = sidebarCollapsedWidth;
    QWidget *m_clip;
    QWidget *m_content;
    QLabel *m_logo;
    QWidget *m_names;
    ElidedLabel *m_company;
    QPushButton *m_pin;
    QVBoxLayout *m_upper;
    QVBoxLayout *m_lower;
    QLabel *m_version;
    QPropertyAnimation *m_animation;
};

}  // namespace ui
