#pragma once

#include <QWidget>

#include <memory>

namespace app {
class AppState;
}

namespace ui {

class Brevanto;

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

private:
    std::unique_ptr<app::AppState> m_state;
    Brevanto *m_root;
};

}  // namespace ui
