#include "base/user_error.h"

#include "base/placeholders.h"

#include <utility>

namespace base {

UserError::UserError(QString greekTemplate, QStringList values)
    : m_template(std::move(greekTemplate))
    , m_values(std::move(values))
    , m_message(fillPlaceholders(m_template, m_values))
    , m_utf8(m_message.toUtf8())
{}

}  // namespace base
