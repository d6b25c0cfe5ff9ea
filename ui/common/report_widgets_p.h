#pragma once

// The pieces the report pages share: the title bar with its back button, the
// waiting body, choice chips and two-part switches, outlined key figures and
// the small line icons of their buttons.
#include "app/stats/order_stat.h"

#include <QCoroTask>
#include <QFrame>
#include <QIcon>
#include <QList>
#include <QRgb>
#include <QString>

#include <functional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;
class QWidget;

namespace app {
class AppState;
}

namespace ui {

struct ReportBar {
    QWidget *bar;
    QPushButton *back;  // pops the page off its stack
    QLabel *title;
    QLabel *subtitle;  // hidden until given a text
    QHBoxLayout *actions;
};
ReportBar reportBar(QWidget *page, const QString &namePrefix);

// Lays the page out as its bar over a body that waits with a progress bar
// (index 0) until the page shows one of the bodies it adds.
QStackedLayout *reportBody(QWidget *page, const ReportBar &bar, const QString &progressName);

// Reads the records for a page once; `loaded` runs only while the page is there.
QCoro::Task<> loadRecords(QWidget *page, app::AppState *state, std::function<void(QList<app::OrderStat>)> loaded);

// A checkable chip; a selected chip is filled.
QPushButton *choiceChip(QWidget *parent, const QString &objectName);

// Two checkable chips side by side of which one is checked.
struct TwoWaySwitch {
    QWidget *widget;
    QPushButton *first;
    QPushButton *second;
};
TwoWaySwitch twoWaySwitch(QWidget *parent, const QString &objectName);

// An outlined card with its label, small and muted, above its value, bold on one line.
class FigureTile final : public QFrame {
public:
    explicit FigureTile(QWidget *parent);
    void show(const QString &label, const QString &value);
    QString value() const;

private:
    QLabel *m_label;
    QLabel *m_value;
};

// A scrolling column of the page's content.
QWidget *scrollingColumn(QWidget *parent, const QString &objectName, QVBoxLayout **column);

// A card with a title line.
QFrame *titledCard(QWidget *parent, const QString &objectName, QLabel **title, QVBoxLayout **body);

// A muted label (small when asked).
QLabel *mutedLabel(QWidget *parent, const QString &objectName, bool small = false);

enum class LineIcon { table, printer, share, truck, checklist, download };
QIcon lineIcon(LineIcon kind, QRgb color);

}  // namespace ui
