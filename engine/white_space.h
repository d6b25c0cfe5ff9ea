#pragma once

#include <QString>
#include <QStringList>

namespace engine {

// The one white-space set of the program, used wherever message text is
// stripped, split into words or collapsed (QString::trimmed misses part of it).
bool isWhiteSpace(char32_t c);

// The same set as the body of a regular-expression character class.
QString whiteSpaceClassBody();

// The text without leading and trailing white space.
QString trimmed(QStringView text);
// The text itself, shared, when it has nothing to strip.
QString trimmed(const QString &text);

// The text split at every run of white space, empty pieces dropped.
QStringList words(QStringView text);

// The text cut at every line break: CR LF as one, or any of LF, CR, VT, FF,
// U+001C-U+001E, U+0085, U+2028, U+2029. Empty pieces stay, the last one too.
QStringList splitAtLineBreaks(QStringView text);

}  // namespace engine
