#include "platform/http_reply.h"

#include "platform/code_points.h"
#include "platform/transport_errors.h"

#include <vector>

namespace platform {

namespace {

// Whether the value holds more values than the most, counting itself.
bool holdsMoreThan(const Json &value, qsizetype most)
{
    qsizetype seen = 0;
    std::vector<const Json *> pending{&value};
    while (!pending.empty()) {
        const Json *next = pending.back();
        pending.pop_back();
        if (++seen > most)
            return true;
        if (next->is_structured())
            for (const Json &inner : *next)
                pending.push_back(&inner);
    }
    return false;
}

}  // namespace

std::optional<Json> parseReplyNow(const QByteArray &body)
{
    std::optional<Json> value = parseJson(body);
    if (value && holdsMoreThan(*value, maxReplyValues))
        throw OversizeError(QStringLiteral("Η απάντηση της υπηρεσίας είναι υπερβολικά μεγάλη."));
    return value;
}

QCoro::Task<std::optional<Json>> parseReply(QByteArray body)
{
    const qsizetype bytes = body.size();
    auto parsing = readReply(bytes, [body = std::move(body)] { return parseReplyNow(body); });
    co_return co_await std::move(parsing);
}

QString leadingText(const QByteArray &body, qsizetype characters)
{
    // A character takes at most four bytes: the cut falls after the ones kept.
    return firstCodePoints(QString::fromUtf8(body.left(characters * 4)), characters);
}

}  // namespace platform
