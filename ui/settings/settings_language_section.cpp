#include "ui/settings/language_picker.h"
#include "ui/settings/settings_sections_p.h"

namespace ui {

namespace {

// Switches at once; the held edits stay, since a switch only refreshes the dialog.
class LanguageSection final : public SettingsSection {
public:
    explicit LanguageSection(SettingsContext &context) : SettingsSection(context, QString(), QString())
    {
        addWide(new LanguagePicker(context.state(), this));
    }
};

}  // namespace

SettingsSection *languageSection(SettingsContext &context)
{
    return new LanguageSection(context);
}

}  // namespace ui
