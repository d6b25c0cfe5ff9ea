#pragma once

// The answers of the identity platform and Graph.
#include "mail/service_fields_p.h"
#include "platform/http_client.h"
#include "platform/http_reply.h"
#include "platform/json.h"

#include <QUrl>

#include <type_traits>
#include <utility>

namespace mail {

// The base address with the already encoded path appended.
QUrl endpointUrl(const QUrl &base, const QString &encodedPath);

// The body as a JSON object; an answer that is none (a proxy's page, a gateway
// error) fails with "Microsoft: " and the status. One of more values than a
// reply may hold is refused with an OversizeError of Microsoft's own words.
// Runs where the reply is read.
platform::Json jsonAnswerNow(const QByteArray &body, int status);

// The answer as jsonAnswerNow gives it, handed to `read` where it is parsed:
// off the UI thread when it is large, so that what `read` makes of a large
// answer does not hold the screen either.
template <typename Read>
QCoro::Task<std::invoke_result_t<Read, platform::Json>> readAnswer(platform::HttpResponse response, Read read)
{
    const qsizetype bytes = response.body.size();
    auto reading = platform::readReply(bytes, [body = std::move(response.body), status = response.status,
                                               read = std::move(read)] { return read(jsonAnswerNow(body, status)); });
    co_return co_await std::move(reading);
}

// The answer itself, read as readAnswer reads it.
QCoro::Task<platform::Json> jsonAnswer(platform::HttpResponse response);

}  // namespace mail
