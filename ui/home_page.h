#pragma once

#include "app/scans/shared_item.h"
#include "ui/common/home_view.h"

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
class PhoneHome;
class SplashScreen;
class TabletHome;
class TouchHome;

inline constexpr std::chrono::milliseconds splashDuration{1500};

// The one screen the root shows: the splash for its first moments, then the
// layout for the device and the window's width. It follows the state and the
// display language without being created again.
class HomePage final : public QWidget {
    Q_OBJECT

public:
    explicit HomePage(app::AppState &state, QWidget *parent = nullptr);
    // The layouts go before the state they share.
    ~HomePage() override;

    HomeView view() const { return m_view; }
    DesktopHome *desktop() const { return m_desktop; }
    TouchHome *touch() const { return m_touch; }
    PhoneHome *phone() const { return m_phone; }
    TabletHome *tablet() const { return m_tablet; }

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
    // The phone and tablet layouts and the state they share, made when first shown.
    QWidget *touchLayout(HomeView view);

    app::AppState &m_state;
    bool m_splash = true;
    HomeView m_view = HomeView::splash;
    QLabel *m_readOnlyNotice;
    QStackedLayout *m_stack;
    SplashScreen *m_splashScreen;
    DesktopHome *m_desktop = nullptr;
    TouchHome *m_touch = nullptr;
    PhoneHome *m_phone = nullptr;
    TabletHome *m_tablet = nullptr;
};

}  // namespace ui
