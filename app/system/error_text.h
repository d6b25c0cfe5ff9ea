#pragma once

#include <QString>

#include <exception>

namespace app {

// What a screen shows for a failure, in the display language: for our errors
// the template translated, then filled; for anything else a general message.
QString shownMessage(const std::exception &error);
QString shownMessage(std::exception_ptr error);

}  // namespace app
