#pragma once

// The program's main screen on the desktop: the key figures, the mail list
// beside the order pane, and the status bar; it refreshes the inbox every
// minute. It rebuilds from the state at every notice without opening the
// order again: the order page is replaced only when another entry is selected.
#include "mail/mail_types.h"
#include "ui/desktop/desktop_home_rules_p.h"
#include "ui/desktop/desktop_shell_rules_p.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class QMenu;

namespace app {
class AppState;
struct Settings;
}  // namespace app

namespace ui {

class DaysDebouncer;
class DesktopSidebar;
class DesktopSupport;
class DesktopTopBar;
class EmptyPane;
class KeyFigureBand;
class MailListPanel;
class NavRow;
class NewOrderCommands;
class OrderPage;
class RefreshCycle;
class StatsCache;
class StatusBar;
class WorkArea;

class DesktopHome final : public QWidget {
    Q_OBJECT

public:
    // The timers and the alert sound are the system's unless a test gives its own.
    struct Timing {
        std::unique_ptr<Ticker> ticker{};
        AlertSound *sound = nullptr;
        std::unique_ptr<OneShot> daysTimer{};
    };

    explicit DesktopHome(app::AppState &state, QWidget *parent = nullptr);
    DesktopHome(app::AppState &state, Timing timing, QWidget *parent = nullptr);
    ~DesktopHome() override;

    // Refreshes the inbox and sounds the alert when it found new mail.
    QCoro::Task<> refreshWithAlert();
    // Selects the entry (none: the empty pane), empties the status text and
    // gives the mail list the keyboard.
    void select(std::optional<mail::MailHeader> entry);
    // Selects the entry of the full list with the id, even when a filter hides it.
    void selectId(const std::optional<QString> &id);
    void setStatus(QString text);
    // The top bar's search text.
    void setSearch(QString text);

    const std::optional<mail::MailHeader> &selected() const { return m_selected; }
    QList<mail::MailHeader> visible() const;
    OrderPage *orderPage() const { return m_page; }
    MailListPanel *mailList() const { return m_list; }
    DesktopSidebar *sidebar() const { return m_sidebar; }
    DesktopTopBar *topBar() const { return m_topBar; }
    NewOrderCommands *commands() const { return m_commands; }
    DesktopSupport *support() const { return m_support; }
    int listColumn() const;

    // A message dialog with the text selectable; completes when it closes.
    QCoro::Task<> info(QString title, QString text);

    // A pop-up beside the sidebar item; a chosen entry runs once it has closed.
    struct SideEntry {
        QString sign;
        QString greekLabel;
        std::function<void()> action;
        bool enabled = true;
    };
    QMenu *sideMenu(QWidget *item, const QList<SideEntry> &entries);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    // The sidebar and the top bar, made once and filled at every rebuild.
    void buildShell(std::unique_ptr<OneShot> daysTimer);
    void updateShell(int toSend);
    void newOrderMenu(QWidget *item);
    void helpMenu(QWidget *item);
    void saveSetting(const std::function<void(app::Settings &)> &change);
    int shownDays() const;
    void syncOrderPane();
    void keepTabOrder();
    bool listKey(int key);
    void rowMenu(const QString &id, const QPoint &globalPosition);
    std::optional<mail::MailHeader> entryOf(const QString &id) const;
    int orderMinimumWidth() const;

    app::AppState &m_state;
    AlertSound &m_sound;
    std::optional<mail::MailHeader> m_selected;
    QString m_status;
    QString m_search;
    double m_listWidth = listWidthStart;

    RefreshCycle *m_refresh;
    StatsCache *m_stats;
    KeyFigureBand *m_figures;
    WorkArea *m_work;
    MailListPanel *m_list;
    EmptyPane *m_empty;
    OrderPage *m_page = nullptr;
    QString m_pageId;
    StatusBar *m_statusBar;

    DesktopSidebar *m_sidebar = nullptr;
    DesktopTopBar *m_topBar = nullptr;
    NewOrderCommands *m_commands = nullptr;
    DesktopSupport *m_support = nullptr;
    DaysDebouncer *m_days = nullptr;
    bool m_hover = false;
    struct Rows {
        NavRow *orders, *newOrder, *statistics, *picking, *assistant, *settings, *help, *update, *theme, *version;
    } m_rows{};
};

}  // namespace ui
