#pragma once

// The pieces both touch homes are built of: the entry tile, the list of tiles
// that refreshes when pulled down, the banners, the filter chips, the search
// field and the navigation items.
#include "mail/mail_types.h"
#include "ui/touch/touch_home_rules_p.h"

#include <QFrame>
#include <QHash>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

#include <functional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QVBoxLayout;

namespace ui {

class ElidedLabel;
class TouchHome;
struct NavColors;

// One inbox entry: avatar, sender and subject, time and status pill. A long
// press (or a right click) asks for more than a tap; a drag is neither.
class MailTile final : public QWidget {
    Q_OBJECT

public:
    explicit MailTile(QWidget *parent = nullptr);

    void setEntry(const TouchHome &home, const mail::MailHeader &entry, bool selected);
    const mail::MailHeader &entry() const { return m_entry; }
    const TileLook &look() const { return m_look; }

signals:
    void tapped();
    void longPressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    mail::MailHeader m_entry;
    TileLook m_look;
    QTimer m_hold;
    bool m_held = false;
    QPoint m_pressAt;
    QWidget *m_avatarSlot;
    ElidedLabel *m_title;
    ElidedLabel *m_subject;
    QLabel *m_time;
    QWidget *m_pillSlot;
};

inline constexpr std::chrono::milliseconds longPressTime{550};

// A scroll area that runs its refresh when dragged down from its top, with a
// thin bar at its top until the refresh ends.
class PullScrollArea final : public QScrollArea {
    Q_OBJECT

public:
    PullScrollArea(std::function<QCoro::Task<>()> refresh, QWidget *parent = nullptr);

    bool refreshing() const { return m_refreshing; }
    // Runs the refresh as a pull would.
    void pull();

protected:
    bool viewportEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> runRefresh();

    std::function<QCoro::Task<>()> m_refresh;
    QProgressBar *m_indicator;
    std::optional<int> m_pressY;
    bool m_refreshing = false;
};

inline constexpr int pullDistance = 70;

// The tiles of the visible entries in rows of one or two, kept by entry id so
// that a notice during a press does not end it; in their place the waiting bar
// or the empty text.
class TileGrid final : public QWidget {
    Q_OBJECT

public:
    TileGrid(TouchHome &home, QWidget *parent = nullptr);

    // The selected id is tinted; an empty text shows nothing when the list is empty.
    void fill(const QList<mail::MailHeader> &entries, const std::optional<QString> &selectedId, bool waiting,
              const QString &emptyText, int perRow);
    QList<MailTile *> tiles() const;

private:
    TouchHome &m_home;
    QHash<QString, MailTile *> m_tiles;
    QGridLayout *m_grid;
    QProgressBar *m_waiting;
    QLabel *m_empty;
};

// The banners over the list, each a rounded tile; one with an action has a chevron.
class BannerList final : public QWidget {
    Q_OBJECT

public:
    BannerList(TouchHome &home, bool compact, QWidget *parent = nullptr);
    void fill(const QList<HomeBanner> &banners);

private:
    TouchHome &m_home;
    bool m_compact;
    QVBoxLayout *m_list;
};

// The three filter chips; the current one is checked.
class FilterChips final : public QWidget {
    Q_OBJECT

public:
    FilterChips(TouchHome &home, bool allMails, QWidget *parent = nullptr);
    void refresh();

private:
    TouchHome &m_home;
    bool m_allMails;
    QList<QPushButton *> m_chips;
};

// The search field with its icon and its clear button; the text is the page state's.
QLineEdit *homeSearchField(TouchHome &home, QWidget *parent);
void refreshSearchField(QLineEdit *field, const TouchHome &home);

// A navigation item: a sign over a one-line label, a count badge at the sign's upper right.
class NavItem final : public QWidget {
    Q_OBJECT

public:
    NavItem(QString sign, QString greekLabel, std::optional<QString> greekTip, bool current, bool onDark,
            QWidget *parent = nullptr);
    // Texts in the display language; no badge at 0.
    void refresh(int badge = 0);
    QLabel *badge() const { return m_badge; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The dark rail's colours for an item on it, else the bottom bar's.
    const NavColors &navColors() const;

    QString m_greekLabel;
    std::optional<QString> m_greekTip;
    bool m_current;
    bool m_onDark;
    QLabel *m_sign;
    QLabel *m_label;
    QLabel *m_badge;
};

// The logo in a square of the side: the stored one rounded, else the product's.
QLabel *homeLogo(QWidget *parent, int side);
void refreshHomeLogo(QLabel *logo, const std::optional<QByteArray> &stored, int side);

// The round or rounded plus that opens the new-order sheet, of this side on
// every home; disabled while a way runs.
constexpr int newOrderSide = 60;
QPushButton *newOrderButton(TouchHome &home, int side, bool round, QWidget *parent);

}  // namespace ui
