#pragma once

// The desktop window's help menu dialogs (about, problem report, remote help)
// and the assistant beside the order pane.
#include "mail/mail_types.h"
#include "ui/common/screen_operation.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace app {
class AppState;
}

namespace ui {

class DesktopSupport final : public QObject {
    Q_OBJECT

public:
    using Select = std::function<void(mail::MailHeader)>;
    // The window's message dialog.
    using Info = std::function<QCoro::Task<>(QString title, QString text)>;
    DesktopSupport(QWidget &window, app::AppState &state, Select select, Info info);

    QCoro::Task<> about();
    // One report at a time: a second ask while one is made does nothing.
    QCoro::Task<> report();
    bool reporting() const { return m_reporting.busy(); }
    void remoteHelp();
    // The assistant at the window's right edge, raised when it is already open;
    // with the assistant off, the offline help with a note.
    void assistant();
    QWidget *assistantPanel() const { return m_assistant; }

signals:
    void reportingChanged(bool reporting);

private:
    QCoro::Task<> describeAndReport();

    QWidget &m_window;
    app::AppState &m_state;
    Select m_select;
    Info m_info;
    ScreenOperation m_reporting{this, [this] { emit reportingChanged(m_reporting.busy()); }};
    QPointer<QWidget> m_assistant;
};

}  // namespace ui
