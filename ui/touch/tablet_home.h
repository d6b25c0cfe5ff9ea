#pragma once

// The tablet layout of the home page: a navigation rail, the header with the
// search, four key figures, and the list card beside the order pane, where
// the selected entry's order is worked on in place.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;

namespace ui {

class BannerList;
class ElidedLabel;
class FilterChips;
class KpiCard;
class NavItem;
class OrderPage;
class PullScrollArea;
class TileGrid;
class TouchHome;

class TabletHome final : public QWidget {
    Q_OBJECT

public:
    explicit TabletHome(TouchHome &home, QWidget *parent = nullptr);
    // The page goes before the state's listeners do: it clears the open order.
    ~TabletHome() override;

    OrderPage *orderPage() const { return m_page; }
    TileGrid *tiles() const { return m_tiles; }
    PullScrollArea *scroll() const { return m_scroll; }
    NavItem *ordersItem() const { return m_rail.front(); }
    const QList<KpiCard *> &cards() const { return m_cards; }
    QPushButton *newOrder() const { return m_newOrder; }

private:
    void rebuild();
    void syncOrderPane();

    TouchHome &m_home;
    QLabel *m_logo;
    QList<NavItem *> m_rail;
    QPushButton *m_newOrder;
    QLabel *m_title;
    ElidedLabel *m_source;
    QLineEdit *m_search;
    QPushButton *m_refresh;
    QList<KpiCard *> m_cards;
    FilterChips *m_chips;
    BannerList *m_banners;
    PullScrollArea *m_scroll;
    TileGrid *m_tiles;
    QStackedLayout *m_pane;
    QWidget *m_empty;
    QLabel *m_emptyText;
    OrderPage *m_page = nullptr;
    QString m_pageId;
};

}  // namespace ui
