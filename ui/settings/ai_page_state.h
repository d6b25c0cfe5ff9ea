#pragma once

// What the phone and tablet AI page decides: the provider chosen on the page,
// whether it is ready, the key and local checks and the two feature switches.
// A check works on the provider and key it started with, and nothing can be
// chosen or switched until it ends.
#include "ui/common/screen_operation.h"
#include "ui/common/task_status.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

namespace app {
class AppState;
}

namespace ui {

class AiPageState final : public QObject {
    Q_OBJECT

public:
    enum class Feature { photoReading, assistant };

    explicit AiPageState(app::AppState &state, QObject *parent = nullptr);

    // The provider ids the page offers, in the table's order; the local one only on the desktop.
    QStringList providers() const;
    const QString &provider() const { return m_provider; }
    bool local() const;
    bool ready() const { return m_ready; }
    bool busy() const { return m_operation.busy(); }
    QString status() const { return m_task.text(); }
    const QString &keyText() const { return m_keyText; }
    void setKeyText(QString text) { m_keyText = std::move(text); }
    bool feature(Feature feature) const;

    // Whether a usable key is stored for the page's provider, with its model.
    QCoro::Task<> load();
    // Another provider, then its load; nothing while a check runs.
    QCoro::Task<> choose(QString provider);
    // The key check of a cloud provider, or the local models' check.
    QCoro::Task<> check();
    // A feature is switched on only while the provider is ready; switching one
    // makes the page's provider the setting only then.
    QCoro::Task<> setFeature(Feature feature, bool on);

signals:
    void changed();

private:
    QCoro::Task<> checkCloud(QString provider, QString typed);
    QCoro::Task<> checkLocal();
    void setStatus(const QString &greek, const QStringList &values = {});

    app::AppState &m_state;
    QString m_provider;
    QString m_keyText;
    bool m_ready = false;
    TaskStatus m_task;
    ScreenOperation m_operation{this, [this] { emit changed(); }};
    // Each choice and check ends the loads begun before it.
    quint64 m_generation = 0;
};

}  // namespace ui
