#pragma once

// The replies of the maker's account service.
#include "platform/http_reply.h"
#include "platform/json.h"

#include <QByteArray>
#include <QCoroTask>

#include <optional>
#include <type_traits>
#include <utility>

namespace app {

// The JSON value of a reply's body, none when it is not JSON. One of more
// values than a reply may hold is refused with an AccountError. Runs where the
// reply is read.
std::optional<platform::Json> accountReplyNow(const QByteArray &body);

// The reply as accountReplyNow gives it, handed to `read` where it is parsed:
// off the UI thread when it is large, so that what `read` makes of it (a
// configuration, a customer) does not hold the screen either.
template <typename Read>
QCoro::Task<std::invoke_result_t<Read, std::optional<platform::Json>>> readAccountReply(QByteArray body, Read read)
{
    const qsizetype bytes = body.size();
    auto reading = platform::readReply(
        bytes, [body = std::move(body), read = std::move(read)] { return read(accountReplyNow(body)); });
    co_return co_await std::move(reading);
}

}  // namespace app
