#include "mail/microsoft_answers_p.h"

namespace mail {

QUrl endpointUrl(const QUrl &base, const QString &encodedPath)
{
    QByteArray address = base.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment);
    while (address.endsWith('/'))
        address.chop(1);
    return QUrl::fromEncoded(address + encodedPath.toLatin1(), QUrl::StrictMode);
}

platform::Json jsonAnswerNow(const QByteArray &body, int status)
{
    std::optional<platform::Json> answer;
    try {
        answer = platform::parseReplyNow(body);
    } catch (const platform::OversizeError &) {
        // Still an OversizeError: a renewal tells a reply it could not use
        // from a refused sign-in, which asks the user to sign in again.
        throw platform::OversizeError(
            QStringLiteral("Η απάντηση της Microsoft ήταν υπερβολικά μεγάλη και δεν διαβάστηκε."));
    }
    if (!answer || !answer->is_object())
        throw platform::AppError(QStringLiteral("Microsoft: {0}"), {QString::number(status)});
    return std::move(*answer);
}

QCoro::Task<platform::Json> jsonAnswer(platform::HttpResponse response)
{
    QCoro::Task<platform::Json> reading = readAnswer(std::move(response), [](platform::Json answer) { return answer; });
    co_return co_await std::move(reading);
}

}  // namespace mail
