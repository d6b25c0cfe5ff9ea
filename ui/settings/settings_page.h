#pragma once

// The settings of the phone and tablet layouts: one scrolling list of groups.
// Switches and choices are saved at once, the four text fields on Enter and
// when the page goes, and the larger subjects open pages of their own.
#include "app/storage/erp_file.h"
#include "ui/common/screen_operation.h"
#include "ui/settings/settings_page_rules_p.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <map>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace app {
class AppState;
struct Settings;
}  // namespace app

namespace ui {

class ExcelFormatPicker;
class SettingsTile;

class SettingsPage final : public QWidget {
    Q_OBJECT

public:
    explicit SettingsPage(app::AppState &state, QWidget *parent = nullptr);
    // Leaving the page keeps what was typed into the text fields.
    ~SettingsPage() override;

    static void open(QWidget *context, app::AppState &state);

    QCoro::Task<> saveBasics();
    QCoro::Task<> pick(app::ErpFile file);
    QCoro::Task<> removeCustomers();
    QCoro::Task<> pickLogo();
    QCoro::Task<> removeLogo();

protected:
    void changeEvent(QEvent *event) override;

private:
    void build();
    QLabel *heading(const QString &objectName, const QString &greekText);
    QLineEdit *basicsField(BasicsForm::Field field, const QString &objectName);
    // A switch at the tile's end that saves the setting at once.
    void settingSwitch(SettingsTile *tile, bool app::Settings::*member);
    void refresh();
    // Writes one change into the settings and saves them; a failure is a snack message.
    QCoro::Task<> saveChange(std::function<void(app::Settings &)> change, bool refreshInbox = false);
    static QCoro::Task<> saveAndRefresh(app::AppState *state, std::function<void(app::Settings &)> change,
                                        bool refreshInbox);
    void pushPage(QWidget *page);

    app::AppState &m_state;
    BasicsForm m_basics;
    // One save of the settings at a time: each writes them whole.
    ScreenOperation m_settingsSave{this};
    // One file action (an import, a removal, the logo) at a time; a failure is a snack message.
    ScreenOperation m_fileAction{this, [this] { refresh(); }};
    QLabel *m_title = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_help = nullptr;
    QList<std::pair<QLabel *, QString>> m_headings;  // with their Greek texts
    std::map<BasicsForm::Field, QLineEdit *> m_fields;
    std::map<app::ErpFile, QPushButton *> m_chooseButtons;
    QPushButton *m_removeCustomers = nullptr;
    QList<std::function<void()>> m_refreshers;
    ExcelFormatPicker *m_excel = nullptr;
    QLabel *m_logo = nullptr;
    QPushButton *m_removeLogo = nullptr;
    QPushButton *m_chooseLogo = nullptr;
    QComboBox *m_days = nullptr;
};

}  // namespace ui
