/*
 * Parses a reply body and turns the parser's OversizeError into an AccountError, so an oversized
 * reply reaches the caller with a finished message.
 */
#include "app/account/account_reply_p.h"

#include "platform/transport_errors.h"

namespace app {

std::optional<platform::Json> accountReplyNow(const QByteArray &body)
{
    try {
        return platform::parseReplyNow(body);
    } catch (const platform::OversizeError &) {
        throw platform::AccountError(
            QStringLiteral("Η απάντηση της Kolvex ήταν υπερβολικά μεγάλη και δεν διαβάστηκε."));
    }
}

}  // namespace app
