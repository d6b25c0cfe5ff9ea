#include "mail/microsoft_answers_p.h"

namespace mail {

QUrl endpointUrl(const QUrl &base, const QString &encodedPath)
{
    QByteArray address = base.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment);
    while (address.endsWith('/'))
        address.chop(1);
    return QUrl::fromEncoded(address + encodedPath.toLatin1(), QUrl::StrictMode);
}

platform::Json jsonAnswer(const platform::HttpResponse &response)
{
    auto answer = platform::parseJson(response.body);
    if (!answer || !answer->is_object())
        throw platform::AppError(QStringLiteral("Microsoft: {0}"), {QString::number(response.status)});
    return std::move(*answer);
}

}  // namespace mail
