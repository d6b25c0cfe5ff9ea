#pragma once

// What the phone and tablet Pylon page holds and does: the fields, the API
// password, the box and relay switches, the connection check, the save and the
// download of items and customers. Nothing reaches the settings but through a
// store; a failed one leaves the page as it was, with its message.
#include "app/storage/settings.h"
#include "ui/common/screen_operation.h"
#include "ui/common/task_status.h"
#include "ui/settings/pylon_map.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

namespace app {
class AppState;
}

namespace ui {

class PylonPageState final : public QObject {
    Q_OBJECT

public:
    struct Field {
        QString key;
        QString label;  // Greek
        QString hint;   // Greek; empty: none
    };
    // The page's fields in screen order.
    static const QList<Field> &fields();
    // In relay mode only the document's series, branch and payment are asked.
    static bool inRelay(const QString &key);

    explicit PylonPageState(app::AppState &state, QObject *parent = nullptr);

    QString field(const QString &key) const { return m_pylon.value(key); }
    void setField(const QString &key, QString text) { m_pylon.insert(key, std::move(text)); }
    const QString &password() const { return m_password; }
    void setPassword(QString password) { m_password = std::move(password); }
    bool boxes() const { return pylonBoxes.isOn(m_pylon); }
    void setBoxes(bool on) { pylonBoxes.set(m_pylon, on); }
    bool bridge() const { return pylonBridge.isOn(m_pylon); }
    void setBridge(bool on);
    bool busy() const { return m_operation.busy(); }
    bool passwordStored() const { return m_passwordStored; }
    QString status() const { return m_task.text(); }

    // The "pylon" map of what the page shows, the fields hidden in relay mode included.
    app::TextMap settingsMap() const;

    // Learns whether a password is stored.
    QCoro::Task<> open();
    // Signs in with what the page shows; stores nothing.
    QCoro::Task<> test();
    // Stores what the page shows; true once stored, when the page closes.
    QCoro::Task<bool> save();
    // Stores, then downloads; what it stored stays when the download fails.
    QCoro::Task<> download();

signals:
    void changed();

private:
    QCoro::Task<> store();
    QCoro::Task<QString> storeAndImport();
    void setStatus(const QString &greek);

    app::AppState &m_state;
    app::TextMap m_pylon;  // as the page shows it
    QString m_password;
    bool m_passwordStored = false;
    TaskStatus m_task;
    ScreenOperation m_operation{this, [this] { emit changed(); }};
};

}  // namespace ui
