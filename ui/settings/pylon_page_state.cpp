#include "ui/settings/pylon_page_state.h"

#include "app/app_state.h"
#include "app/storage/translation.h"
#include "ui/settings/settings_draft.h"

#include <QPointer>

namespace ui {

const QList<PylonPageState::Field> &PylonPageState::fields()
{
    static const QList<Field> table{
        {QStringLiteral("pylon_url"), QStringLiteral("Διεύθυνση API"), QStringLiteral("π.χ. http://pylon-server:7024")},
        {QStringLiteral("pylon_app"), QStringLiteral("Εφαρμογή"), {}},
        {QStringLiteral("pylon_db"), QStringLiteral("Βάση (alias)"), {}},
        {QStringLiteral("pylon_apicode"), QStringLiteral("Κωδικός σεναρίου API"), {}},
        {QStringLiteral("pylon_user"), QStringLiteral("Χρήστης API"), {}},
        {QStringLiteral("pylon_series"), QStringLiteral("Σειρά παραστατικού"), {}},
        {QStringLiteral("pylon_branch"), QStringLiteral("Υποκατάστημα πελάτη"), {}},
        {QStringLiteral("pylon_payment"), QStringLiteral("Τρόπος πληρωμής"), QStringLiteral("κενό = του πελάτη")},
        {QStringLiteral("pylon_orders"), QStringLiteral("Script παραγγελιών"), {}},
        {QStringLiteral("pylon_comments"), QStringLiteral("Πεδίο σχολίων"), QStringLiteral("κενό = χωρίς σχόλια")},
        {QStringLiteral("pylon_items"), QStringLiteral("Script ειδών"), {}},
        {QStringLiteral("pylon_customers"), QStringLiteral("Script πελατών"), {}},
    };
    return table;
}

bool PylonPageState::inRelay(const QString &key)
{
    return key == u"pylon_series" || key == u"pylon_branch" || key == u"pylon_payment";
}

PylonPageState::PylonPageState(app::AppState &state, QObject *parent) : QObject(parent), m_state(state)
{
    PylonFields stored = pylonFieldsOf(state.settings().pylon);
    m_fields = std::move(stored.fields);
    m_boxes = stored.boxes;
    m_bridge = stored.bridge;
}

void PylonPageState::setBridge(bool on)
{
    m_bridge = on;
    emit changed();
}

app::TextMap PylonPageState::settingsMap() const
{
    return pylonSettingsOf(m_fields, m_boxes, m_bridge);
}

void PylonPageState::begin(const QString &greek)
{
    m_task.begin();
    m_task.show(greek);
    emit changed();
}

void PylonPageState::end()
{
    m_task.end();
    emit changed();
}

QCoro::Task<> PylonPageState::open()
{
    const QPointer<PylonPageState> self(this);
    QCoro::Task<bool> asking = m_state.hasPylonPassword();
    const bool stored = co_await std::move(asking);
    if (!self)
        co_return;
    m_passwordStored = stored;
    emit changed();
}

QCoro::Task<> PylonPageState::store()
{
    const QPointer<PylonPageState> self(this);
    app::Settings settings = m_state.settings();
    settings.pylon = settingsMap();
    const QString password = m_password;
    if (!password.isEmpty()) {
        QCoro::Task<> storing = m_state.setPylonPassword(password);
        co_await std::move(storing);
        if (self)
            m_passwordStored = true;
    }
    QCoro::Task<> saving = m_state.saveSettings(std::move(settings));
    co_await std::move(saving);
}

QCoro::Task<> PylonPageState::test()
{
    if (busy())
        co_return;
    const QPointer<PylonPageState> self(this);
    begin(QStringLiteral("Σύνδεση…"));
    bool failed = false;
    try {
        QCoro::Task<> testing = m_state.testPylon(settingsMap(), m_password);
        co_await std::move(testing);
    } catch (const std::exception &error) {
        if (self)
            m_task.failed(error);
        failed = true;
    }
    if (!self)
        co_return;
    if (!failed)
        m_task.show(QStringLiteral("✔ Η σύνδεση με το Pylon πέτυχε."));
    end();
}

QCoro::Task<bool> PylonPageState::save()
{
    if (busy())
        co_return false;
    const QPointer<PylonPageState> self(this);
    begin({});
    try {
        QCoro::Task<> storing = store();
        co_await std::move(storing);
    } catch (const std::exception &error) {
        if (self) {
            m_task.failed(error);
            end();
        }
        co_return false;
    }
    if (self)
        end();
    co_return true;
}

QCoro::Task<> PylonPageState::download()
{
    if (busy())
        co_return;
    const QPointer<PylonPageState> self(this);
    begin(QStringLiteral("Λήψη από το Pylon…"));
    try {
        QCoro::Task<> storing = store();
        co_await std::move(storing);
        QCoro::Task<QString> importing = m_state.importFromPylon();
        const QString summary = co_await std::move(importing);
        // The summary comes in the display language already.
        if (self)
            m_task.showText(QStringLiteral("✔ ") + summary);
    } catch (const std::exception &error) {
        if (self)
            m_task.failed(error);
    }
    if (self)
        end();
}

}  // namespace ui
