#pragma once

// The card that activates the company's relay database for Pylon, shows the
// connection data for Pylon's connectivity script, limits it to one IP and
// issues a new database password.
#include "platform/json.h"
#include "ui/common/screen_operation.h"

#include <QCoroTask>
#include <QFrame>

#include <optional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace app {
class AppState;
}

namespace ui {

// The shown reply after a call: the new members laid over the earlier ones; a
// password only when the new reply brought one.
platform::Json mergedRelayReply(const platform::Json &shown, const platform::Json &reply);

class RelayCard final : public QFrame {
    Q_OBJECT

public:
    explicit RelayCard(app::AppState &state, QWidget *parent = nullptr);

    // One set-up call; a reset asks first.
    QCoro::Task<> run(std::optional<QString> ip, bool reset);

protected:
    // The icons are drawn in the theme's colours.
    void changeEvent(QEvent *event) override;

private:
    void paintIcons();
    // The texts and the connection lines; the reply and the typed IP are the
    // card's own and outlive every notice of the state.
    void refresh();
    // The connection lines stand in a grid: the labels' column is as wide as
    // the longest label of the language shown, and each value stands level
    // with its label.
    void showLines();
    void addLine(int row, const QString &greekLabel, const QString &value, bool secret);
    QCoro::Task<> setUp(std::optional<QString> ip, bool reset);

    app::AppState &m_state;
    platform::Json m_reply;  // null until the first successful call
    ScreenOperation m_operation{this, [this] { refresh(); }};
    QString m_status;
    QLabel *m_title;
    QLabel *m_text;
    QPushButton *m_activate;
    QWidget *m_lines;
    QGridLayout *m_linesLayout;
    QWidget *m_ipRow;
    QLabel *m_ipLabel;
    QLineEdit *m_ip;
    QLabel *m_ipHelp;
    QPushButton *m_saveIp;
    QPushButton *m_newPassword;
    QProgressBar *m_progress;
    QLabel *m_statusLine;
};

}  // namespace ui
