/*
 * Turns a caught failure into display text by translating what base::userErrorOf finds for it.
 */
#include "app/system/error_text.h"

#include "app/storage/translation.h"
#include "base/user_error.h"

namespace app {

QString shownMessage(const std::exception &error)
{
    return i18n::tr(base::userErrorOf(error).text());
}

QString shownMessage(std::exception_ptr error)
{
    return i18n::tr(base::userErrorOf(std::move(error)).text());
}

}  // namespace app
