#pragma once

#include <QString>
#include <QStringView>

namespace platform {

// Whether a whole surrogate pair starts at the position.
bool surrogatePairAt(QStringView text, qsizetype i);
// The text's length in characters: a surrogate pair counts as one.
qsizetype codePointCount(const QString &text);
// At most the first count characters, never half of a surrogate pair.
QString firstCodePoints(const QString &text, qsizetype count);

}  // namespace platform
