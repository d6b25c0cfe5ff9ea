/*
 * Gives the built-in values for reaching the maker's service; timeLimit is not named in the
 * initializer and so keeps its default of 20 seconds.
 */
#include "app/system/maker_service.h"

#include "platform/crypto.h"

namespace app {

MakerService builtInMakerService()
{
    // A signing key that does not decode becomes an empty array instead of raising.
    return {
        .base = QUrl(QStringLiteral("https://service.brevanto.gr")),
        .clientKey = QByteArrayLiteral(
            "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9."
            "eyJpc3MiOiJicmV2YW50byIsInJvbGUiOiJhbm9uIiwiaWF0IjoxNzY3MjI1NjAwLCJleHAiOjIwODI3NTg0MDB9."
            "Z4Eq21wcLcfOXvVJnlOIByN2NxBsZX8CKBWNuSqZOks"),
        .configSigningKey =
            platform::fromBase64Url("8hItqeMRH5fioosyKwIwE4KuL1fsx3BXSvZhoP4VR1k").value_or(QByteArray()),
    };
}

}  // namespace app
