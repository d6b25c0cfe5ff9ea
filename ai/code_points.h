#pragma once

#include <QString>

namespace ai {

// The text's length in characters: a surrogate pair counts as one.
qsizetype codePointCount(const QString &text);
// At most the first count characters, never half of a surrogate pair.
QString firstCodePoints(const QString &text, qsizetype count);

}  // namespace ai
