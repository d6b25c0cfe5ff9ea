#pragma once

// The phone and tablet page that links the inbox to the message relay: its
// address and key, saved together and then checked at the relay itself.
#include "ui/common/form_field.h"
#include "ui/common/screen_operation.h"
#include "ui/common/task_status.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace app {
class AppState;
}

namespace ui {

class RelayPage final : public QWidget {
    Q_OBJECT

public:
    explicit RelayPage(app::AppState &state, QWidget *parent = nullptr);

    // Pushes a new page over the stack that holds the context.
    static void open(QWidget *context, app::AppState &state);

    QCoro::Task<> save();

private:
    void refresh();

    app::AppState &m_state;
    TaskStatus m_task;
    ScreenOperation m_operation{this, [this] { refresh(); }};
    QLabel *m_title;
    QPushButton *m_back;
    QLabel *m_intro;
    FormField m_url;
    FormField m_key;
    QPushButton *m_save;
    QProgressBar *m_progress;
    QLabel *m_status;
};

}  // namespace ui
