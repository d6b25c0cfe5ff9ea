/*
 * Builds an installation code by mapping eight random bytes onto a fixed alphabet, and throws when
 * the random source fails rather than use the zeroed buffer.
 */
#include "app/account/device_code_p.h"

#include "platform/errors.h"

#include <openssl/rand.h>

#include <array>

namespace app {

QString newDeviceCode()
{
    static constexpr char16_t alphabet[] = u"ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    // The mask below can index 0 to 31, so the alphabet must have 32 characters, the closing null
    // not counted.
    static_assert(sizeof(alphabet) / sizeof(char16_t) - 1 == 32);
    std::array<unsigned char, 8> random{};
    if (RAND_bytes(random.data(), int(random.size())) != 1)
        throw platform::AppError(QStringLiteral("Δεν ήταν δυνατή η δημιουργία κωδικού εγκατάστασης."));
    QString code;
    for (size_t i = 0; i < random.size(); ++i) {
        if (i == 4)
            code += u'-';
        // 256 is a multiple of 32, so the low five bits are uniform.
        code += QChar(alphabet[random[i] & 31]);
    }
    return code;
}

}  // namespace app
