#pragma once

#include <QString>

namespace engine {

// The text without NUL and format characters (zero-width space, soft hyphen,
// direction marks, byte-order mark): they are invisible on screen, so they must
// not change what a line says.
QString withoutInvisible(const QString &text);

}  // namespace engine
