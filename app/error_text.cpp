#include "app/error_text.h"

#include "app/translation.h"
#include "base/user_error.h"

#include <QException>

namespace app {

namespace {

QString unknownFailure()
{
    return i18n::tr(QStringLiteral("Άγνωστο σφάλμα."));
}

}  // namespace

QString shownMessage(const std::exception &error)
{
    if (const auto *ours = dynamic_cast<const base::UserError *>(&error))
        return i18n::fillPlaceholders(i18n::tr(ours->templateText()), ours->values());
    // A raw QtConcurrent job wraps what it throws.
    if (const auto *wrapped = dynamic_cast<const QUnhandledException *>(&error); wrapped && wrapped->exception())
        return shownMessage(wrapped->exception());
    // Anything else is a fault of ours, and its text is not written for a user.
    return unknownFailure();
}

QString shownMessage(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &caught) {
        return shownMessage(caught);
    } catch (...) {}
    return unknownFailure();
}

}  // namespace app
