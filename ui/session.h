#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace app {
class AppState;
}

namespace ui {

class Brevanto;
class WindowDialog;

// One run of the application in the window's body: the central state, its
// start-up under way and the root screen over it. The screens hold the state,
// so they are destroyed first; a start-up still under way then stops.
class Session final : public QWidget {
    Q_OBJECT

public:
    // Starts the state's start-up and the silent update check without waiting
    // for either; the company assets come from the assets folder.
    explicit Session(std::unique_ptr<app::AppState> state, QWidget *parent = nullptr);
    ~Session() override;

protected:
    // A close of the window that would drop edits not passed on waits for the
    // clerk's word; the window's body (the parent) is offered every close first.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> askBeforeClosing();

    std::unique_ptr<app::AppState> m_state;
    Brevanto *m_root;
    QPointer<WindowDialog> m_question;
    bool m_closing = false;
};

}  // namespace ui
