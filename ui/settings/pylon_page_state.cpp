/*
 * Holds the edited copy of the map and the typed password, and runs the check, the save and the
 * download on them. These three go through m_operation with the failure handler of m_task, and the
 * status text is set as each begins. The save and the download share store(), which writes the
 * password and the settings; the check passes the edited values on without storing them. Changes
 * are announced by the changed signal, on which the page redraws itself.
 */
#include "ui/settings/pylon_page_state.h"

#include "app/app_state.h"
#include "app/storage/translation.h"
#include "platform/lifetime_guard.h"

namespace ui {

const QList<PylonPageState::Field> &PylonPageState::fields()
{
    // The order here is the order of the rows on the page. Labels and hints stay Greek and are
    // translated at each redraw, so the table can outlive a change of language.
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

// Works on a copy of the stored map, so leaving the page without saving drops the edits.
PylonPageState::PylonPageState(app::AppState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_pylon(pylonShown(state.settings().pylon))
{}

void PylonPageState::setBridge(bool on)
{
    pylonBridge.set(m_pylon, on);
    emit changed();
}

app::TextMap PylonPageState::settingsMap() const
{
    return pylonStored(m_pylon);
}

void PylonPageState::setStatus(const QString &greek)
{
    m_task.show(greek);
    emit changed();
}

QCoro::Task<> PylonPageState::open()
{
    const platform::Guard guard(this);
    QCoro::Task<bool> asking = m_state.hasPylonPassword();
    // Only whether a password exists is asked for; the password itself is not loaded into the
    // page.
    const bool stored = co_await guard(std::move(asking));
    m_passwordStored = stored;
    emit changed();
}

QCoro::Task<> PylonPageState::store()
{
    const platform::Guard guard(this);
    // Starts from the current settings and replaces the one map, so the other settings keep their
    // values. Map and password are both copied before the first wait, so typing during it cannot
    // mix old and new values.
    app::Settings settings = m_state.settings();
    settings.pylon = settingsMap();
    const QString password = m_password;
    // Empty means that the stored password stays. The password goes first: if storing it throws,
    // the settings are not saved either.
    if (!password.isEmpty()) {
        QCoro::Task<> storing = m_state.setPylonPassword(password);
        co_await guard(std::move(storing));
        m_passwordStored = true;
    }
    QCoro::Task<> saving = m_state.saveSettings(std::move(settings));
    co_await guard(std::move(saving));
}

QCoro::Task<> PylonPageState::test()
{
    const platform::Guard guard(this);
    app::AppState *state = &m_state;
    // Copies of what is on the page now, trimmed like a save: " demo " is tested as "demo".
    const app::TextMap settings = settingsMap();
    const QString password = m_password;
    auto testing = m_operation.run(
        [this, state, settings, password] {
            setStatus(QStringLiteral("Σύνδεση…"));
            return state->testPylon(settings, password);
        },
        m_task.failure());
    const bool tested = co_await guard(std::move(testing));
    if (tested)
        setStatus(QStringLiteral("✔ Η σύνδεση με το Pylon πέτυχε."));
}

QCoro::Task<bool> PylonPageState::save()
{
    auto saving = m_operation.run(
        [this] {
            // Clears the message of the step before, so an old success or error does not stand
            // beside this save.
            setStatus({});
            return store();
        },
        m_task.failure());
    // Nothing of this object is used after the wait, only the local result.
    const bool saved = co_await std::move(saving);
    co_return saved;
}

QCoro::Task<> PylonPageState::download()
{
    const platform::Guard guard(this);
    auto downloading = m_operation.run(
        [this] {
            setStatus(QStringLiteral("Λήψη από το Pylon…"));
            return storeAndImport();
        },
        m_task.failure());
    // Without a summary the status is left as it is, and no success is shown.
    const std::optional<QString> summary = co_await guard(std::move(downloading));
    // The summary comes in the display language already.
    if (summary) {
        m_task.showText(QStringLiteral("✔ ") + *summary);
        emit changed();
    }
}

QCoro::Task<QString> PylonPageState::storeAndImport()
{
    const platform::Guard guard(this);
    // importFromPylon() is given no settings, so the edits on the page must be stored first. If
    // that throws, the import does not start.
    QCoro::Task<> storing = store();
    co_await guard(std::move(storing));
    QCoro::Task<QString> importing = m_state.importFromPylon();
    QString summary = co_await guard(std::move(importing));
    co_return summary;
}

}  // namespace ui
