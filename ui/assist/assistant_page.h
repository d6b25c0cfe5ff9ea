#pragma once

// The chat with the AI assistant: a question at a time, the tool steps and the
// answer, and after each answer what changed in the open order.
#include "ui/assist/assistant_chat.h"

#include "mail/mail_types.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace ai {
class Assistant;
}

namespace app {
class AppState;
struct Order;
}  // namespace app

namespace ui {

class AssistantPage final : public QWidget {
    Q_OBJECT

public:
    // Shows an entry the assistant opened; without one the page pushes the
    // order page over itself.
    using ShowMail = std::function<void(mail::MailHeader)>;

    AssistantPage(app::AppState &state, ShowMail showMail = {}, QWidget *parent = nullptr);
    // A question under way is cancelled: it sends nothing more and no tool runs.
    ~AssistantPage() override;

    // Pushes a new page over the stack that holds the context.
    static void open(QWidget *context, app::AppState &state);

    bool ready() const { return m_ready; }
    bool hasAssistant() const { return m_assistant != nullptr; }
    const AssistantChat &chat() const { return m_chat; }
    void send();
    void newConversation();

signals:
    // "Back" was pressed: the host that shows the page takes it away.
    void backPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> prepare();
    QCoro::Task<> ask(std::shared_ptr<ai::Assistant> assistant, QString question);
    // The answer; none when the question was cancelled.
    static QCoro::Task<std::optional<QString>> answerOf(QPointer<AssistantPage> self,
                                                        std::shared_ptr<ai::Assistant> assistant, QString question);
    void finish(const QString &answer, const ai::Assistant &assistant);
    void showOpened(mail::MailHeader entry, std::shared_ptr<app::Order> order);
    // Adds the rows of new messages and sets every row's text.
    void showMessages();
    void restyle();
    void refresh();
    void scrollToEnd();
    int bubbleWidth() const;

    app::AppState &m_state;
    ShowMail m_showMail;
    std::shared_ptr<ai::Assistant> m_assistant;
    AssistantChat m_chat;
    bool m_ready = false;
    QTimer m_seconds;
    QLabel *m_title;
    QLabel *m_provider;
    QPushButton *m_back;
    QPushButton *m_newConversation;
    QScrollArea *m_scroll;
    QVBoxLayout *m_list;
    QList<QWidget *> m_rows;
    // The answer streamed so far, under the last message.
    QWidget *m_partialRow;
    QWidget *m_busyRow;
    QLabel *m_thinking;
    QPlainTextEdit *m_field;
    QPushButton *m_send;
};

}  // namespace ui
