/*
 * Returns null for the backup, appearance and about sections, which tells the caller that they are
 * not built.
 */
#include "ui/settings_sections_p.h"

namespace ui {

SettingsSection *backupSection(SettingsContext &)
{
    return nullptr;
}

SettingsSection *appearanceSection(SettingsContext &)
{
    return nullptr;
}

SettingsSection *aboutSection(SettingsContext &)
{
    return nullptr;
}

}  // namespace ui
