#pragma once

// Opens the offline help over a screen, in the display language, and carries
// out the actions of its topics on the screen's page stack.
#include <QString>

#include <optional>

class QWidget;

namespace app {
class AppState;
}

namespace ui {

// The note, when given, is the first message.
void showOrderHelp(QWidget *context, app::AppState &state, std::optional<QString> note = std::nullopt);

// The translated button label of a topic's action; none when the action has no
// button or its screen is not there yet.
std::optional<QString> helpActionLabel(const QString &action, bool desktop);
// "settings[:section]" opens the settings (at the section on the desktop),
// "stats" the statistics, "picking" the picking list; anything else nothing.
void runHelpAction(QWidget *context, app::AppState &state, const QString &action);

}  // namespace ui
