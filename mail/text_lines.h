#pragma once

#include "mail/mail_types.h"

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

// A message body as stripped, non-empty lines: its own text, which the order
// is read from, and the quoted history that it answers, which is only shown.
// An attribution or an earlier message's header ends the own text, however
// short it is; in a reply, lines quoted with ">" below own text are history.
// What stands above any own text is read, so that a mail that only quotes
// still gives its lines, and so is the first header of a forward, with the
// message it carries. A bare From: line (or a rule of underscores) ends the
// own text once 4 lines were kept.
struct BodyText {
    QStringList lines;
    QStringList history;
};
BodyText splitBody(const QString &text, BodyKind kind = BodyKind::Message);

// The own lines of splitBody.
QStringList bodyLines(const QString &text, BodyKind kind = BodyKind::Message);

// A message yields at most this many lines.
inline constexpr qsizetype maxMessageLines = 400;

struct FinishedLines {
    QStringList lines;
    Notes notes;
};

// The first maxMessageLines lines; when more came, a note with both numbers
// follows every other note.
FinishedLines finish(QStringList lines, Notes notes);

}  // namespace mail
