/*
 * Connects the screens to the shared slots, so that code opening a screen needs the slot's
 * signature and not the page's header. Pages whose open function already fits are assigned
 * directly; the small functions here adapt the others by adding services, dropping a result or
 * converting an argument. fillScreenSlots() has to run before a control looks at its slot.
 */
#include "ui/screen_registry.h"

#include "app/app_state.h"
#include "platform/background.h"
#include "ui/assist/assistant_page.h"
#include "ui/assist/help_launcher.h"
#include "ui/common/host_services.h"
#include "ui/common/screen_slots.h"
#include "ui/order/hand_off.h"
#include "ui/reports/customer_history_page.h"
#include "ui/reports/picking_page.h"
#include "ui/reports/statistics_page.h"
#include "ui/settings/ai_page.h"
#include "ui/settings/desktop_settings.h"
#include "ui/settings/pylon_page.h"
#include "ui/settings/settings_page.h"
#include "ui/settings/update_dialog.h"
#include "ui/touch/voice_order_page.h"

namespace ui {

namespace {

void openDesktopSettings(QWidget *context, app::AppState &state, QString section)
{
    platform::runInBackground(showDesktopSettings(context, state, std::move(section)));
}

void openStatistics(QWidget *context, app::AppState &state)
{
    // A function pointer loses default arguments, so the two-argument slot needs this wrapper. The
    // services are fetched at each opening, not at registration.
    StatsPage::open(context, state, dispatchServices());
}

void openPickingList(QWidget *context, app::AppState &state)
{
    PickingPage::open(context, state, dispatchServices());
}

void openOrderHelp(QWidget *context, app::AppState &state, QString note)
{
    // The slot passes a plain string; an empty one becomes nullopt, meaning no note.
    showOrderHelp(context, state, note.isEmpty() ? std::nullopt : std::optional<QString>(std::move(note)));
}

QCoro::Task<> writeHandOffProducts(app::AppState &state, std::shared_ptr<app::Order> order, QString text)
{
    // Hands the state's own task back for the caller to await. The order is shared into it, but
    // the state is a reference and must outlive the task.
    return state.addWrittenTradeloomProducts(std::move(order), std::move(text));
}

void openUpdateDialog(QWidget *context, app::AppState &state)
{
    // The state is asked at the moment of opening; without an update nothing is shown.
    if (const std::optional<app::AppUpdate> &update = state.update())
        platform::runInBackground(showUpdateDialog(context, state, *update));
}

}  // namespace

void fillScreenSlots()
{
    // This is the one shared set, so the assignments reach every holder of the reference. A
    // repeated call puts the same targets back, and slots not named here keep what they hold.
    ScreenSlots &screens = screenSlots();
    screens.customerHistory = &CustomerPage::open;
    screens.writeHandOffProducts = &writeHandOffProducts;
    screens.desktopSettings = &openDesktopSettings;
    screens.settingsPage = &SettingsPage::open;
    screens.aiPage = &AiPage::open;
    screens.pylonPage = &PylonPage::open;
    screens.voiceOrder = &VoiceOrderPage::open;
    screens.statistics = &openStatistics;
    screens.pickingList = &openPickingList;
    screens.assistant = &AssistantPage::open;
    screens.orderHelp = &openOrderHelp;
    screens.updateDialog = &openUpdateDialog;
    screens.importHandOff = &importVistrel;
}

}  // namespace ui
