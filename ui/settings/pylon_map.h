#pragma once

// The stored "pylon" map as the settings screens edit it.
#include "app/storage/settings.h"

#include <QString>

namespace ui {

// A switch of the stored "pylon" map: its key and the words it stores.
struct PylonSwitch {
    QString key;
    QString on;
    QString off;

    bool isOn(const app::TextMap &pylon) const { return pylon.value(key) == on; }
    void set(app::TextMap &pylon, bool value) const { pylon.insert(key, value ? on : off); }
};
// The first unit of measure in Pylon is the box, else the piece.
inline const PylonSwitch pylonBoxes{QStringLiteral("pylon_qty"), QStringLiteral("boxes"), QStringLiteral("pieces")};
// The orders go through the maker's relay, else through Pylon's API.
inline const PylonSwitch pylonBridge{QStringLiteral("pylon_mode"), QStringLiteral("bridge"), QStringLiteral("api")};

// The "pylon" map a settings screen edits: every key of the defaults with the
// value in effect, the switches with one of their two words.
app::TextMap pylonShown(const app::TextMap &stored);
// The stored "pylon" map that the edited one gives: its texts trimmed.
app::TextMap pylonStored(const app::TextMap &shown);

}  // namespace ui
