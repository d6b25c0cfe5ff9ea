/*
 * Builds errors that carry a Greek message and converts other exceptions into them. The two
 * userErrorOf functions call each other to unwrap nested exceptions, and whatever they do not
 * recognise gets one general message.
 */
#include "base/user_error.h"

#include "base/placeholders.h"

#include <QException>

#include <utility>

namespace base {

// The message is built from the members, not from the moved parameters, so the class must declare
// them in this order.
UserError::UserError(QString greekTemplate, QStringList values)
    : m_template(std::move(greekTemplate))
    , m_values(std::move(values))
    , m_message(fillPlaceholders(m_template, m_values))
    , m_utf8(m_message.toUtf8())
{}

UserText UserError::text() const
{
    return UserText(m_template, std::vector<UserText::Value>(m_values.begin(), m_values.end()));
}

UserError userErrorOf(const std::exception &error)
{
    if (const auto *ours = dynamic_cast<const UserError *>(&error))
        return *ours;
    // Qt uses this wrapper for exceptions it carries between threads; the error inside has the
    // useful message.
    if (const auto *wrapped = dynamic_cast<const QUnhandledException *>(&error); wrapped && wrapped->exception())
        return userErrorOf(wrapped->exception());
    return UserError(QStringLiteral("Άγνωστο σφάλμα."));
}

UserError userErrorOf(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &caught) {
        return userErrorOf(caught);
    } catch (...) {}
    return UserError(QStringLiteral("Άγνωστο σφάλμα."));
}

}  // namespace base
