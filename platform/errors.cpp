/*
 * Builds an error that holds its message as text and as UTF-8.
 */
#include "platform/errors.h"

#include <utility>

namespace platform {

AppError::AppError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8())
{}

}  // namespace platform
