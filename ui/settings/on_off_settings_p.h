#pragma once

// The plain on/off settings of the settings screens, each described once: the
// member it sets, its texts, and the screens that show it. A screen places a
// switch where it belongs and takes the rest from here; its name is the key
// it is stored under.
#include "app/storage/settings.h"

#include <QList>
#include <QString>

#include <optional>

namespace ui {

// What a switch says on one screen (Greek): its label, and the line that
// explains it (empty: none).
struct SwitchTexts {
    QString label;
    QString explanation;
};

struct OnOffSetting {
    bool app::Settings::*member;
    std::optional<SwitchTexts> desktop;  // none: not in the desktop dialog
    std::optional<SwitchTexts> touch;    // none: not on the phone and tablet page

    QString name() const { return app::Settings::keyOf(member); }
};

const QList<OnOffSetting> &onOffSettings();
// The entry of the member; a screen asks only for members of the table.
const OnOffSetting &onOffSetting(bool app::Settings::*member);

}  // namespace ui
