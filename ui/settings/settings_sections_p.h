#pragma once

// The sections of the desktop settings dialog, top to bottom. Each makes its
// section over the dialog's context; none means the section is not built.
#include "ui/settings/settings_blocks_p.h"

namespace ui {

SettingsSection *languageSection(SettingsContext &context);
SettingsSection *filesSection(SettingsContext &context);
SettingsSection *emailSection(SettingsContext &context);
SettingsSection *relaySection(SettingsContext &context);
SettingsSection *aiSection(SettingsContext &context);
SettingsSection *exportSection(SettingsContext &context);
SettingsSection *officeSection(SettingsContext &context);
SettingsSection *backupSection(SettingsContext &context);
SettingsSection *appearanceSection(SettingsContext &context);
SettingsSection *pylonSection(SettingsContext &context);
SettingsSection *aboutSection(SettingsContext &context);

}  // namespace ui
