/*
 * Builds a status line as its mark plus the translated, filled template, redone at each call, so a
 * language change shows at once.
 */
#include "ui/common/task_status.h"

#include "app/storage/translation.h"
#include "base/user_error.h"

namespace ui {

QString TaskStatus::text() const
{
    // An empty template gives an empty line, whatever mark is stored.
    return m_greek.isEmpty() ? QString() : m_mark + app::i18n::fillPlaceholders(app::i18n::tr(m_greek), m_values);
}

void TaskStatus::failed(const std::exception &error)
{
    // A named copy keeps the template and values alive while set() stores them.
    const base::UserError shown = base::userErrorOf(error);
    set(QStringLiteral("✖ "), shown.templateText(), shown.values());
}

}  // namespace ui
