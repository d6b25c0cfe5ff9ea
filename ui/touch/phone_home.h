#pragma once

// The phone layout of the home page: one scrolling page of the header with
// three key figures, the search, the banners, the filter chips and the
// entries, over a bottom bar with the new-order button in its middle.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {

class BannerList;
class ElidedLabel;
class FilterChips;
class NavItem;
class PullScrollArea;
class TileGrid;
class TouchHome;
class Watermark;

class PhoneHome final : public QWidget {
    Q_OBJECT

public:
    explicit PhoneHome(TouchHome &home, QWidget *parent = nullptr);

    TileGrid *tiles() const { return m_tiles; }
    PullScrollArea *scroll() const { return m_scroll; }
    QPushButton *newOrder() const { return m_newOrder; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();

    TouchHome &m_home;
    PullScrollArea *m_scroll;
    Watermark *m_content;
    QLabel *m_logo;
    ElidedLabel *m_company;
    ElidedLabel *m_source;
    QPushButton *m_refresh;
    QList<QLabel *> m_figureValues;
    QList<QLabel *> m_figureLabels;
    QLineEdit *m_search;
    BannerList *m_banners;
    FilterChips *m_chips;
    TileGrid *m_tiles;
    QPushButton *m_newOrder;
    QList<NavItem *> m_bar;
};

}  // namespace ui
