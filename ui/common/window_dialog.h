#pragma once

// A dialog inside the window: a barrier dims the window and takes every click,
// the card sits in its centre, at the right-hand edge or, as a bottom sheet,
// against the bottom edge. Its answer is awaited (no nested event loop); as it
// closes, the widget that had the focus before it opened has it again.
#include "ui/common/reply.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

class QLabel;
class QVariantAnimation;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace ui {

// How high a bottom sheet stands.
enum class SheetHeight {
    content,    // as its content needs, up to nearly the window's height
    draggable,  // three quarters of the window at first, dragged higher or lower
};

class WindowDialog final : public QWidget {
    Q_OBJECT

public:
    // Over the window of the context; it deletes itself once answered.
    explicit WindowDialog(QWidget *context);
    ~WindowDialog() override;

    void setTitle(const QString &title);
    // Shown as written.
    void setText(const QString &text);
    void setContent(QWidget *content);
    // The card's width, narrowed where the window is narrower; its height
    // follows the content.
    void setCardWidth(int width);
    // The card as wide as content of the width needs, its margins added.
    void setContentWidth(int width);
    // A panel of the width against the window's right-hand edge, as high as
    // the window allows, margin apart from every side; its content fills it.
    void setSidePanel(int width, int margin);
    // A card as high as the window less the vertical margin, as wide as it
    // less the horizontal one up to the width; its content fills it.
    void setFillWindow(int maxWidth, int marginX, int marginY);
    // A sheet that rises from the window's bottom edge, as wide as the window up
    // to a maximum, rounded at its top corners; dragged down far enough it
    // closes without an answer, like Escape and a click on the barrier.
    void setBottomSheet(SheetHeight height);
    // A warning icon of the colour before the title.
    void setTitleIcon(const QColor &color);
    // The button answers with its value; the label is translated and tipped.
    QPushButton *addButton(const QString &greekLabel, int answer, bool filled = false);
    // Escape and a click on the barrier close it without an answer unless turned off.
    void setDismissible(bool dismissible) { m_dismissible = dismissible; }
    // The widget that has the focus when the dialog opens.
    void setInitialFocus(QWidget *widget) { m_initialFocus = widget; }

    // Shows the dialog; the answer, none when it was dismissed or went unanswered.
    Reply<int> open();
    void answer(std::optional<int> value);

    QWidget *card() const { return m_card; }

signals:
    void answered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void coverWindow();
    void placeSheet();
    bool dragSheet(QEvent *event);

    QWidget *m_card;
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_text;
    QVBoxLayout *m_body;
    QHBoxLayout *m_buttons;
    QWidget *m_initialFocus = nullptr;
    bool m_dismissible = true;
    // Centred cards only: the width asked for, before the window narrows it.
    int m_cardWidth;
    std::optional<int> m_sideMargin;
    struct Fill {
        int maxWidth;
        int marginX;
        int marginY;
    };
    std::optional<Fill> m_fill;
    std::optional<SheetHeight> m_sheet;
    // A draggable sheet's height once dragged; how far below its place a sheet
    // stands while it rises or is dragged down.
    std::optional<int> m_sheetHeight;
    int m_sheetDrop = 0;
    std::optional<QPointF> m_dragFrom;
    int m_dragFromHeight = 0;
    QVariantAnimation *m_rise = nullptr;
    Reply<int> m_reply;
};

// The answers of a question's two buttons.
inline constexpr int dialogNo = 0;
inline constexpr int dialogYes = 1;

// A question with a left button and a filled one (Greek labels); texts are shown as written.
WindowDialog *questionDialog(QWidget *context, const QString &objectName, const QString &title, const QString &text,
                             const QString &noLabel, const QString &yesLabel);

// A message with one button "OK"; completes when it is closed.
QCoro::Task<> showInfo(QWidget *context, QString title, QString text);

}  // namespace ui
