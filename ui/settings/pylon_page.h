#pragma once

// The phone and tablet page of the Pylon settings: direct Connectivity API or
// the relay with its set-up card, the fields, the check, the save and the
// download of items and customers. It closes after a successful save.
#include <QCoroTask>
#include <QHash>
#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace app {
class AppState;
}

namespace ui {

class PylonPageState;
class RelayCard;
class SettingSwitch;

class PylonPage final : public QWidget {
    Q_OBJECT

public:
    explicit PylonPage(app::AppState &state, QWidget *parent = nullptr);

    // Pushes a new page over the stack that holds the context.
    static void open(QWidget *context, app::AppState &state);

    PylonPageState &pageState() { return *m_page; }

protected:
    // The download icon is drawn in the theme's colours.
    void changeEvent(QEvent *event) override;

private:
    struct FieldRow {
        QWidget *row;
        QLabel *label;
        QLineEdit *edit;
    };

    QCoro::Task<> save();
    void refresh();

    PylonPageState *m_page;
    QPushButton *m_back;
    QLabel *m_title;
    QLabel *m_intro;
    QPushButton *m_api;
    QPushButton *m_relay;
    QLabel *m_relayText;
    RelayCard *m_card;
    QHash<QString, FieldRow> m_rows;
    QWidget *m_passwordRow;
    QLabel *m_passwordLabel;
    QLineEdit *m_password;
    QLabel *m_passwordHelp;
    SettingSwitch *m_boxes;
    QPushButton *m_test;
    QPushButton *m_save;
    QPushButton *m_download;
    QProgressBar *m_progress;
    QLabel *m_status;
};

}  // namespace ui
