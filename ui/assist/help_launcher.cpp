/*
 * Opens the help page over a screen and turns the help's action strings into button labels and
 * opened screens. helpActionLabel() and runHelpAction() test the same screen slots, so a new
 * action has to be added to both; showOrderHelp() hands them to the page as callbacks.
 */
#include "ui/assist/help_launcher.h"

#include "app/app_state.h"
#include "app/storage/translation.h"
#include "help/help_engine.h"
#include "ui/assist/help_page.h"
#include "ui/common/screen_slots.h"

#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

// The part before the first colon: "settings:x" gives "settings", and an action without a colon is
// returned whole.
QString headOf(const QString &action)
{
    return action.section(u':', 0, 0);
}

}  // namespace

// No label is given for an unknown action or for one whose screen slot is empty.
std::optional<QString> helpActionLabel(const QString &action, bool desktop)
{
    const ScreenSlots &screens = screenSlots();
    const QString head = headOf(action);
    if (head == QStringLiteral("settings") && (desktop ? bool(screens.desktopSettings) : bool(screens.settingsPage)))
        return app::i18n::tr(QStringLiteral("Άνοιγμα ρυθμίσεων"));
    if (head == QStringLiteral("stats") && screens.statistics)
        return app::i18n::tr(QStringLiteral("Άνοιγμα στατιστικών"));
    if (head == QStringLiteral("picking") && screens.pickingList)
        return app::i18n::tr(QStringLiteral("Άνοιγμα λίστας συλλογής"));
    return std::nullopt;
}

void runHelpAction(QWidget *context, app::AppState &state, const QString &action)
{
    const ScreenSlots &screens = screenSlots();
    const QString head = headOf(action);
    if (head == QStringLiteral("settings")) {
        // The desktop settings also get what follows the first colon: "settings:a:b" passes "a:b",
        // and plain "settings" an empty string.
        if (state.isDesktop() && screens.desktopSettings)
            screens.desktopSettings(context, state, action.section(u':', 1));
        else if (!state.isDesktop() && screens.settingsPage)
            screens.settingsPage(context, state);
    } else if (head == QStringLiteral("stats") && screens.statistics) {
        screens.statistics(context, state);
    } else if (head == QStringLiteral("picking") && screens.pickingList) {
        screens.pickingList(context, state);
    }
}

void showOrderHelp(QWidget *context, app::AppState &state, std::optional<QString> note)
{
    const bool desktop = state.isDesktop();
    // The screen beneath is taken now; the actions open their pages over it.
    const QPointer<QWidget> beneath(context);
    const QPointer<app::AppState> held(&state);
    auto *page = new HelpPage(
        help::brevantoHelp(), app::i18n::language() == QStringLiteral("en"), QStringLiteral("Brevanto"), note,
        [desktop](const QString &action) { return helpActionLabel(action, desktop); },
        [beneath, held](const QString &action) {
            // The press comes later, when the screen or the state may be gone; then nothing is
            // opened.
            if (beneath && held)
                runHelpAction(beneath, *held, action);
        });
    HelpPage::show(context, page);
}

}  // namespace ui
