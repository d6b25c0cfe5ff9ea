#pragma once

// What the recorded orders say over a chosen period: figure tiles, the late
// customers of the last six months and the leading customers, items, reps and
// sources. The records are read once, when the page opens; a change of period
// only recomputes.
#include "app/stats/order_stat.h"
#include "app/system/export_files.h"
#include "ui/common/screen_operation.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace app {
class AppState;
}

namespace ui {

class Pill;

class StatsPage final : public QWidget {
    Q_OBJECT

public:
    explicit StatsPage(app::AppState &state, app::DispatchServices services = {}, QWidget *parent = nullptr);

    static void open(QWidget *context, app::AppState &state, app::DispatchServices services = {});

    bool loaded() const { return m_records.has_value(); }
    int period() const { return m_period; }
    void setPeriod(int days);
    // The records of the chosen period; none before they are loaded.
    std::optional<QList<app::OrderStat>> inPeriod() const;
    bool wide() const;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void downloadBusy();
    QCoro::Task<> runExportHistory();
    void rebuild();
    void history(const QString &name);

    app::AppState &m_state;
    app::DispatchServices m_services;
    std::optional<QList<app::OrderStat>> m_records;
    int m_period = 30;
    // The download button waits while a download runs.
    ScreenOperation m_export{this, [this] { downloadBusy(); }};

    QStackedLayout *m_body;
    QLabel *m_title;
    QPushButton *m_back;
    QPushButton *m_download;
    QPushButton *m_picking;
    QList<QPushButton *> m_periodChips;
    QLabel *m_empty;
    QWidget *m_filled;
    QGridLayout *m_tiles;
    QVBoxLayout *m_late;
    QWidget *m_barsBox;
};

}  // namespace ui
