#pragma once

#include <QRegularExpression>
#include <QString>

namespace engine {

// Every expression of the engine is built here. The patterns are written in a
// dialect that differs from PCRE2 in three places, which the builders rewrite:
// "\s" (also inside brackets) becomes the program's white-space set, a final "$"
// becomes "\z", and "." excludes CR, LF, U+2028 and U+2029. "\d" stays ASCII.

// Word boundaries and "[\w" classes made Unicode-aware.
QString pyRe(const QString &pattern);

// Unicode mode: pyRe, then the dialect rewrite. Compiled eagerly, so one
// expression can be shared by several threads.
QRegularExpression re(const QString &pattern, bool ignoreCase = false);

// re("^(?:" + pattern + ")$"): must match the whole text.
QRegularExpression reFull(const QString &pattern);

// For the expressions compiled without pyRe (in Unicode mode or not): only the
// dialect rewrite. Plain mode differs only for astral characters, which the
// engine's plain patterns never name.
QRegularExpression compileDirect(const QString &pattern);

// The dialect rewrite alone (exposed for tests).
QString toPcre(const QString &pattern);

}  // namespace engine
