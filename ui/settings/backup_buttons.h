#pragma once

// The pair of buttons that makes and restores the encrypted backup of the data.
#include "app/system/export_files.h"
#include "ui/common/screen_operation.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QPushButton;

namespace app {
class AppState;
}
namespace services {
class FileDialogs;
}

namespace ui {

class BackupButtons final : public QWidget {
    Q_OBJECT

public:
    // The file dialogs choose the folder of a new copy (on the desktop) and the
    // copy to restore; the dispatch services take a copy made on a phone.
    BackupButtons(app::AppState &state, services::FileDialogs &dialogs, app::DispatchServices dispatch,
                  QWidget *parent = nullptr);

    QCoro::Task<bool> create();
    QCoro::Task<bool> restore();

signals:
    void runningChanged(bool running);
    // The data were replaced: what a screen holds of the old settings is stale.
    void restored();

private:
    void refresh();
    QCoro::Task<> makeCopy();
    QCoro::Task<> restoreCopy();

    app::AppState &m_state;
    services::FileDialogs &m_dialogs;
    app::DispatchServices m_dispatch;
    QPushButton *m_create;
    QPushButton *m_restore;
    // Both flows wait while either runs: a restore must not replace the data a
    // copy is being made of.
    ScreenOperation m_operation{this, [this] {
                                    refresh();
                                    emit runningChanged(m_operation.busy());
                                }};
};

// The password dialog; the password typed, none when cancelled. A new copy's
// password is typed twice and checked before the dialog closes.
QCoro::Task<std::optional<QString>> askBackupPassword(QWidget *context, bool creating);

}  // namespace ui
