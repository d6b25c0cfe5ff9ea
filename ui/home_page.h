#pragma once

#include "app/shared_item.h"
#include "ui/home_view.h"

#include <QCoroTask>

#include <QWidget>

#include <chrono>

class QLabel;
class QStackedLayout;

namespace app {
class AppState;
}

namespace ui {

class DesktopHome;
class SplashScreen;

inline constexpr std::chrono::milliseconds splashDuration{1500};

// The one screen the root shows: the splash for its first moments, then the
// layout for the device and the window's width. It follows the state and the
// display language without being created again.
class HomePage final : public QWidget {
    Q_OBJECT

public:
    explicit HomePage(app::AppState &state, QWidget *parent = nullptr);

    HomeView view() const { return m_view; }
    DesktopHome *desktop() const { return m_desktop; }

    // Stores what other programs shared into this one as scans and opens the
    // first; a failure is said in a snack message.
    QCoro::Task<> received(QList<app::SharedItem> items);
    // Opens the entry of the full list with the id, if there is one.
    void openId(const QString &id);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    HomeView currentChoice() const;
    void refresh();

    app::AppState &m_state;
    bool m_splash = true;
    HomeView m_view = HomeView::splash;
    QLabel *m_readOnlyNotice;
    QStackedLayout *m_stack;
    SplashScreen *m_splashScreen;
    QWidget *m_body;
    DesktopHome *m_desktop = nullptr;
};

}  // namespace ui
