#pragma once

#include <QString>
#include <QStringList>

namespace mail {

// Cut at every line break (CR LF as one, or any of LF, CR, VT, FF, U+001C-U+001E,
// U+0085, U+2028, U+2029). A final empty piece is dropped; inner ones stay.
QStringList splitLines(const QString &text);

// What a message's headers say of its text: an answer quotes below it the
// message it answers, a forward carries the message it passes on.
enum class BodyKind { Message, Reply, Forward };

// By the subject's first prefix (Re:, ΑΠ:, Σχετ:; Fw:, Fwd:, ΠΡΘ:), else by
// an In-Reply-To or References header, which an answer carries.
BodyKind bodyKindOf(const QString &subject, bool answersAMessage = false);

// The stripped, non-empty lines of a message body that are its own text: the
// quoted history of a reply is left out, however short the new text above it.
// An attribution or an earlier message's header ends the new text; in a reply,
// lines quoted with ">" below new text are left out. What stands above any new
// text is read, so that a mail that only quotes still gives its lines, and so
// is the first header of a forward, with the message it carries. A bare From:
// line (or a rule of underscores) ends the new text once 4 lines were kept.
QStringList bodyLines(const QString &text, BodyKind kind = BodyKind::Message);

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
