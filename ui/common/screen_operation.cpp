/*
 * Builds a failure handler that keeps context as a bare pointer, so the widget must still exist
 * when it runs.
 */
#include "ui/common/screen_operation.h"

#include "app/system/error_text.h"
#include "ui/common/snack_host.h"

#include <QWidget>

namespace ui {

std::function<void(const base::UserError &)> snackFailure(QWidget *context, QString mark)
{
    return [context, mark](const base::UserError &error) { showSnack(context, mark + app::shownMessage(error)); };
}

}  // namespace ui
