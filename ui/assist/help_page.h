#pragma once

// The offline help as a chat: typed questions and tapped topics are answered
// from the help table, with related topics as chips and, where a topic has
// one, a button that opens its screen. It needs no network and no AI.
#include "ui/assist/help_chat.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace ui {

class HelpPage final : public QWidget {
    Q_OBJECT

public:
    // The button label of an action, none for no button; and what runs it.
    using ActionLabel = std::function<std::optional<QString>(const QString &action)>;
    using ActionHandler = std::function<void(const QString &action)>;

    HelpPage(const help::HelpEngine &engine, bool english, const QString &appName, const std::optional<QString> &note,
             ActionLabel actionLabel, ActionHandler actionHandler, QWidget *parent = nullptr);

    // On a window at least 700 wide, a dialog against its right-hand edge with
    // the field focused; else a full page on the context's stack.
    static void show(QWidget *context, HelpPage *page);

    const HelpChat &chat() const { return m_chat; }
    QLineEdit *field() const { return m_field; }
    // Asks what the field holds, as the send button does.
    void send();

signals:
    // The dialog or the page is to close.
    void closeRequested();

protected:
    // The bubbles are drawn in the theme's colours.
    void changeEvent(QEvent *event) override;

private:
    void showSendIcon();
    void showFrom(qsizetype first);
    QWidget *messageWidget(const HelpMessage &message);
    QWidget *topicBubble(const help::HelpEntry &topic, QWidget *parent);
    QWidget *chips(const HelpMessage &message, QWidget *parent);
    void open(const help::HelpEntry &topic);
    void scrollToEnd();
    void glideToEnd();

    HelpChat m_chat;
    ActionLabel m_actionLabel;
    ActionHandler m_actionHandler;
    QScrollArea *m_list;
    QVBoxLayout *m_messages;
    QLineEdit *m_field;
    QPushButton *m_send;
    bool m_scrollPending = false;
};

}  // namespace ui
