#pragma once

#include <QString>
#include <QStringList>

namespace mail {

// Cut at every line break (CR LF as one, or any of LF, CR, VT, FF, U+001C-U+001E,
// U+0085, U+2028, U+2029). A final empty piece is dropped; inner ones stay.
QStringList splitLines(const QString &text);

// The stripped, non-empty lines of a message body, up to the line where a quoted
// reply or forwarded message begins (once at least 4 lines were kept).
QStringList bodyLines(const QString &text);

// A message yields at most this many lines.
inline constexpr qsizetype maxMessageLines = 400;

struct FinishedLines {
    QStringList lines;
    QStringList notes;
};

// The first maxMessageLines lines; when more came, a note with both numbers
// follows every other note.
FinishedLines finish(QStringList lines, QStringList notes);

}  // namespace mail
