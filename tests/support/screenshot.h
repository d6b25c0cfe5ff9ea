#pragma once

// Screenshots for tests: a widget rendered offscreen and saved as PNG among the
// test artefacts ($BREVANTO_ARTIFACTS, else "artifacts" in the working folder).
#include <QSize>
#include <QString>

class QWidget;

namespace testsupport {

// Lays the widget out at the logical size (its own when none is given), draws it
// and saves it as <artefacts>/<name>.png; gives the file's path, empty on failure.
QString saveScreenshot(QWidget &widget, const QString &name, QSize logicalSize = {});

}  // namespace testsupport
