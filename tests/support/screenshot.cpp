/*
 * Checks the name, lets the widget settle at the wanted size, grabs it and writes the PNG,
 * creating the folder if needed. A widget that was hidden on entry is hidden again afterwards.
 */
#include "tests/support/screenshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QRegularExpression>
#include <QWidget>

namespace testsupport {

namespace {

QString artefactsFolder()
{
    const QString configured = qEnvironmentVariable("BREVANTO_ARTIFACTS");
    return configured.isEmpty() ? QDir::current().absoluteFilePath(QStringLiteral("artifacts")) : configured;
}

}  // namespace

QString saveScreenshot(QWidget &widget, const QString &name, QSize logicalSize)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    // Refuses names such as "a/b" or ".x" before the widget is touched, so the name cannot lead
    // into another folder.
    if (!plainName.match(name).hasMatch() || name.startsWith(QLatin1Char('.')))
        return {};
    if (logicalSize.isValid())
        widget.resize(logicalSize);
    // Shown (never on a real screen) so that layouts and polish run as in the program.
    const bool wasHidden = !widget.isVisible();
    if (wasHidden) {
        widget.setAttribute(Qt::WA_DontShowOnScreen);
        widget.show();
    }
    // Layout requests are posted as events, so they must be delivered before the grab to show in
    // the picture.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QPixmap shot = widget.grab();
    if (wasHidden)
        widget.hide();

    const QString folder = artefactsFolder();
    if (!QDir().mkpath(folder))
        return {};
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    return shot.save(path, "PNG") ? path : QString();
}

}  // namespace testsupport
