/*
 * Holds the one set of screen slots and fills it with its openers on first use, so no separate
 * registration step is needed for those named here. The local functions adapt screens that need
 * services, return a task or take an optional note to the slots' plain signatures.
 */
#include "ui/screen_slots.h"

#include "app/app_state.h"
#include "platform/background.h"
#include "ui/customer_history_page.h"
#include "ui/desktop_settings.h"
#include "ui/hand_off.h"
#include "ui/help_launcher.h"
#include "ui/host_services.h"
#include "ui/picking_page.h"
#include "ui/statistics_page.h"
#include "ui/update_dialog.h"

namespace ui {

namespace {

void openDesktopSettings(QWidget *context, app::AppState &state, QString section)
{
    // The slot returns nothing, so the dialog's task is handed to the background runner.
    platform::runInBackground(showDesktopSettings(context, state, std::move(section)));
}

void openStatistics(QWidget *context, app::AppState &state)
{
    StatsPage::open(context, state, handOnServices());
}

void openPickingList(QWidget *context, app::AppState &state)
{
    PickingPage::open(context, state, handOnServices());
}

void openOrderHelp(QWidget *context, app::AppState &state, QString note)
{
    // An empty note is passed on as nullopt, not as an empty text.
    showOrderHelp(context, state, note.isEmpty() ? std::nullopt : std::optional<QString>(std::move(note)));
}

void openUpdateDialog(QWidget *context, app::AppState &state)
{
    if (const std::optional<app::AppUpdate> &update = state.update())
        platform::runInBackground(showUpdateDialog(context, state, *update));
}

}  // namespace

ScreenSlots &screenSlots()
{
    // Built once, at the first call. Callers get a reference to the same object, so a slot
    // replaced through it changes for all of them. Slots not named stay empty.
    static ScreenSlots shared{.customerHistory = &CustomerPage::open,
                              .desktopSettings = &openDesktopSettings,
                              .statistics = &openStatistics,
                              .pickingList = &openPickingList,
                              .orderHelp = &openOrderHelp,
                              .updateDialog = &openUpdateDialog,
                              .importHandOff = &importVistrel};
    return shared;
}

}  // namespace ui
