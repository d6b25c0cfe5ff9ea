#pragma once

#include <QString>
#include <exception>

namespace app {

// What a screen shows for a failure, in the display language: the message
// without its type prefix, a template translated before its values are filled.
QString shownMessage(const std::exception &error);

}  // namespace app
