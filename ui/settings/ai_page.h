#pragma once

// The phone and tablet page of the optional AI features: the provider, its key
// or the local models' check, and the switches of photo reading and of the
// assistant. It saves at once; only the typed key is its own.
#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace app {
class AppState;
}

namespace ui {

class AiPageState;
class SettingSwitch;

class AiPage final : public QWidget {
    Q_OBJECT

public:
    explicit AiPage(app::AppState &state, QWidget *parent = nullptr);

    // Pushes a new page over the stack that holds the context.
    static void open(QWidget *context, app::AppState &state);

    AiPageState &pageState() { return *m_page; }

private:
    void fillProviders();
    void refresh();

    app::AppState &m_state;
    AiPageState *m_page;
    QPushButton *m_back;
    QLabel *m_title;
    QLabel *m_intro;
    QLabel *m_providerLabel;
    QComboBox *m_provider;
    QLabel *m_localText;
    QWidget *m_keyGroup;
    QLabel *m_keyLabel;
    QLineEdit *m_key;
    QLabel *m_keyHint;
    QPushButton *m_check;
    QProgressBar *m_progress;
    QLabel *m_status;
    SettingSwitch *m_ocr;
    SettingSwitch *m_assistant;
    QLabel *m_note;
};

}  // namespace ui
