#pragma once

#include <QString>

namespace app {

// A new installation code of the form XXXX-XXXX from a secure random source,
// over an alphabet without the look-alikes 0, O, 1 and I.
QString newDeviceCode();

}  // namespace app
