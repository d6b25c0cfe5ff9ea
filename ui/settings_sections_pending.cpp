#include "ui/settings_sections_p.h"

// The e-mail, relay, AI and Pylon sections are not built yet.
namespace ui {

SettingsSection *emailSection(SettingsContext &)
{
    return nullptr;
}

SettingsSection *relaySection(SettingsContext &)
{
    return nullptr;
}

SettingsSection *aiSection(SettingsContext &)
{
    return nullptr;
}

SettingsSection *pylonSection(SettingsContext &)
{
    return nullptr;
}

}  // namespace ui
