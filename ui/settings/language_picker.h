#pragma once

// The row that switches the display language at once, without waiting for any
// save of the screen that shows it.
#include "ui/common/screen_operation.h"

#include <QCoroTask>
#include <QWidget>

class QComboBox;
class QLabel;

namespace app {
class AppState;
}

namespace ui {

class LanguagePicker final : public QWidget {
    Q_OBJECT

public:
    explicit LanguagePicker(app::AppState &state, QWidget *parent = nullptr);

    // "en" for a stored "en", "el" for anything else.
    static QString shownLanguage(const QString &setting);

private:
    void refresh();
    void choose(int index);
    QCoro::Task<> switchTo(QString language);

    app::AppState &m_state;
    QLabel *m_title;
    QComboBox *m_choice;
    ScreenOperation m_switch{this};
};

}  // namespace ui
