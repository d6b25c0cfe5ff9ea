#pragma once

#include <QString>

namespace engine {

// The text without leading and trailing code points that occur in characters.
QString _strip(QStringView text, QStringView characters);

}  // namespace engine
