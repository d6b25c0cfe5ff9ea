#pragma once

// The answers of the identity platform and Graph.
#include "mail/service_fields_p.h"
#include "platform/http_client.h"
#include "platform/json.h"

#include <QUrl>

namespace mail {

// The base address with the already encoded path appended.
QUrl endpointUrl(const QUrl &base, const QString &encodedPath);

// The body as a JSON object; an answer that is none (a proxy's page, a gateway
// error) fails with "Microsoft: " and the status.
platform::Json jsonAnswer(const platform::HttpResponse &response);

}  // namespace mail
