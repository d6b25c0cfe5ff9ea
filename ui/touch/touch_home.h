#pragma once

// What the phone and tablet homes share: the page state (search, filter,
// selection, statistics) that outlives a change of layout, and the actions
// of their lists, bars and banners.
#include "mail/mail_types.h"
#include "ui/common/screen_operation.h"
#include "ui/touch/touch_home_rules_p.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>

class QWidget;

namespace app {
class AppState;
}

namespace ui {

class NewOrderWays;
class StatsCache;

class TouchHome final : public QObject {
    Q_OBJECT

public:
    // Pages are pushed over the stack that holds the page.
    TouchHome(app::AppState &state, QWidget *page);

    app::AppState &state() const { return m_state; }
    const QString &search() const { return m_search; }
    void setSearch(QString text);
    ListFilter filter() const { return m_filter; }
    void setFilter(ListFilter filter);
    const std::optional<mail::MailHeader> &selected() const { return m_selected; }
    void select(std::optional<mail::MailHeader> entry);
    // Drops a selection whose entry left the full list, unless its page shows an order.
    void keepSelection(bool pageShowsOrder);

    QList<mail::MailHeader> visible() const;
    int toSend() const;
    QList<KeyFigure> figures(bool tablet);
    QList<HomeBanner> banners(bool tablet) const;
    QString sourceLine(bool tablet) const;
    TileLook tileLookOf(const mail::MailHeader &entry, bool selected) const;
    bool wide() const;

    // The tablet shows the entry in its pane; the phone pushes its order page.
    void openMail(const mail::MailHeader &entry);
    void openId(const QString &id);
    void statistics();
    void assistantOrInfo();
    void settings();
    void bannerAction(HomeBanner::Action action);
    // The state's one refresh, however often it is asked for meanwhile.
    QCoro::Task<> refresh();
    // Asks first; a failure is said in a snack message.
    QCoro::Task<> deleteScan(mail::MailHeader entry);
    // The new-order sheet, then the chosen way.
    QCoro::Task<> newOrder();
    NewOrderWays &ways() const { return *m_ways; }

signals:
    // The page state changed: the layouts rebuild.
    void changed();

private:
    QCoro::Task<> askAndDelete(mail::MailHeader entry);

    app::AppState &m_state;
    QPointer<QWidget> m_page;
    QString m_search;
    ListFilter m_filter = ListFilter::orders;
    std::optional<mail::MailHeader> m_selected;
    StatsCache *m_stats;
    NewOrderWays *m_ways;
    ScreenOperation m_deletion{this};
};

}  // namespace ui
