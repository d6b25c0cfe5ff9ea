/*
 * Looks up the host's chooser through the screen slots at each call and turns its list of files
 * into one optional path.
 */
#include "ui/common/file_choice.h"
#include "host_api/services/file_dialogs.h"
#include "ui/common/screen_slots.h"

namespace ui {

services::FileDialogs *hostFileDialogs()
{
    return screenSlots().fileDialogs ? screenSlots().fileDialogs() : nullptr;
}

QCoro::Task<std::optional<QString>> chooseOneFile(QPointer<QWidget> context, QString title, QString filter)
{
    services::FileDialogs *dialogs = hostFileDialogs();
    // A QPointer reads null once its widget is destroyed, so a dead context ends here before any
    // chooser opens.
    if (!context || !dialogs)
        co_return std::nullopt;
    QCoro::Task<QStringList> choosing = dialogs->openFiles(context, std::move(title), {std::move(filter)}, false);
    const QStringList files = co_await std::move(choosing);
    if (files.isEmpty())
        co_return std::nullopt;
    co_return files.front();
}

}  // namespace ui
