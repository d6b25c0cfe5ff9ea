#include "app/system/error_text.h"

#include "app/storage/translation.h"
#include "base/user_error.h"

namespace app {

namespace {

QString translated(const base::UserError &error)
{
    return i18n::fillPlaceholders(i18n::tr(error.templateText()), error.values());
}

}  // namespace

QString shownMessage(const std::exception &error)
{
    return translated(base::userErrorOf(error));
}

QString shownMessage(std::exception_ptr error)
{
    return translated(base::userErrorOf(std::move(error)));
}

}  // namespace app
