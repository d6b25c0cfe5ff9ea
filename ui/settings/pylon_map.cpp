/*
 * Turns the stored map into the complete one a screen edits, and the edited one back into what is
 * stored.
 */
#include "ui/settings/pylon_map.h"

#include "app/pylon/pylon.h"

namespace ui {

app::TextMap pylonShown(const app::TextMap &stored)
{
    app::TextMap shown;
    const app::TextMap effective = app::effectivePylon(stored);
    for (auto it = app::pylonDefaults().cbegin(); it != app::pylonDefaults().cend(); ++it)
        shown.insert(it.key(), effective.value(it.key()));
    // Any effective word but the on word becomes the off word: a pylon_mode of "x" is shown as
    // "api".
    for (const PylonSwitch *flag : {&pylonBoxes, &pylonBridge})
        flag->set(shown, flag->isOn(effective));
    return shown;
}

app::TextMap pylonStored(const app::TextMap &shown)
{
    app::TextMap stored;
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        stored.insert(it.key(), it.value().trimmed());
    return stored;
}

}  // namespace ui
