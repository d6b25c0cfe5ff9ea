#pragma once

// The program's main screen on the desktop: the key figures, the mail list
// beside the order pane, and the status bar; it refreshes the inbox every
// minute. It rebuilds from the state at every notice without opening the
// order again: the order page is replaced only when another entry is selected.
#include "mail/mail_types.h"
#include "ui/desktop_home_rules_p.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

namespace app {
class AppState;
}

namespace ui {

class EmptyPane;
class KeyFigureBand;
class MailListPanel;
class OrderPage;
class RefreshCycle;
class StatsCache;
class StatusBar;
class WorkArea;

class DesktopHome final : public QWidget {
    Q_OBJECT

public:
    // The timer and the alert sound are the system's unless a test gives its own.
    struct Timing {
        std::unique_ptr<Ticker> ticker;
        AlertSound *sound = nullptr;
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
    int listColumn() const;

    // A message dialog with the text selectable; completes when it closes.
    QCoro::Task<> info(QString title, QString text);

private:
    void rebuild();
    void syncOrderPane();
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
};

}  // namespace ui
