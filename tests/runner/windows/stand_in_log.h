#pragma once

#include <string>

namespace stand_in {

// Appends the line to the file named by logVariable; nothing when it names none.
// The host and the plug-ins write through here, so their lines keep their order.
void log(const std::string &line);

}  // namespace stand_in
