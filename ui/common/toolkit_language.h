#pragma once

// Qt draws some texts of its own: the calendar's month and day names, standard
// buttons, the context menus of text fields and scroll bars, the file dialog.
// They speak the display language, whatever the system's locale is.
#include <QStringView>

namespace ui {

// Makes the display language ("el" or "en") the toolkit's: the default locale,
// taken over by every widget that exists, and Qt's own texts in Greek for "el".
void useToolkitLanguage(QStringView language);

}  // namespace ui
