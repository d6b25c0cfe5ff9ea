#pragma once

#include "platform/json.h"

#include "tests/app/account_state_fixture.h"
#include "tests/support/http_peer.h"

#include <QString>

// The scriptable peer standing in for Pylon and for the maker's relay.
namespace pylontest {

using Json = platform::Json;
using testsupport::PeerAnswer;

inline PeerAnswer json(const Json &body, int status = 200)
{
    return PeerAnswer::reply(status, platform::encodeJson(body),
                             {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}});
}

inline Json bodyOf(const testsupport::RecordedRequest &request)
{
    return platform::parseJson(request.body).value_or(Json());
}

inline QString text(const std::string &utf8)
{
    return platform::fromUtf8(utf8);
}

}  // namespace pylontest
