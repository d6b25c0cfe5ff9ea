#include "app/error_text.h"

#include "app/translation.h"
#include "engine/format_error.h"
#include "platform/error_message.h"

namespace app {

QString shownMessage(const std::exception &error)
{
    if (const auto *format = dynamic_cast<const engine::FormatError *>(&error))
        return i18n::fillPlaceholders(i18n::tr(format->templateText()), format->values());
    return i18n::tr(platform::userMessage(error));
}

}  // namespace app
