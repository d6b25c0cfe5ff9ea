#pragma once

#include "platform/background_work.h"
#include "platform/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

namespace platform {

// Reading a reply grows with its size; beyond this it is read on a worker
// thread, so that the screen never waits on it.
inline constexpr qsizetype largeReplyBytes = 256 * 1024;

// The most values a parsed reply may hold: what is freed with it, on whichever
// thread, stays quick. Far more than any service's real replies hold.
inline constexpr qsizetype maxReplyValues = 500'000;

// Runs the reading of a reply of that many bytes: on a worker thread when it
// is large, else at once. What it throws reaches the caller.
template <typename Read>
QCoro::Task<std::invoke_result_t<Read>> readReply(qsizetype bytes, Read read)
{
    if (bytes <= largeReplyBytes)
        co_return read();
    auto reading = inBackground(std::move(read));
    co_return co_await std::move(reading);
}

// The JSON value of a reply's body as parseJson gives it, none when it is not
// JSON. A value of more than maxReplyValues values is refused (OversizeError).
// Must run where the reading of the reply runs.
std::optional<Json> parseReplyNow(const QByteArray &body);

// The same, read off the calling thread when the body is large.
QCoro::Task<std::optional<Json>> parseReply(QByteArray body);

// The first characters of a body, decoded as UTF-8 (malformed sequences
// replaced), without decoding the rest of it.
QString leadingText(const QByteArray &body, qsizetype characters);

}  // namespace platform
