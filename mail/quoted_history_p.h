#pragma once

#include <QString>
#include <QStringList>

namespace mail {

// How mail programs set off what a message answers or passes on, in Greek and
// English as they write it.
enum class HistoryMark {
    None,
    // An attribution: «Στις …, ο/η Κάβα <kava@…> έγραψε:», "On … wrote:", on
    // one line or wrapped over two.
    Attribution,
    // The header of an earlier message: «-----Original Message-----», or a
    // From:/Από: line with Sent:, Date:, To:, Subject: (or their Greek) under
    // it, quoted with ">" as Hotmail writes it or not.
    Header,
    // A line that begins a forwarded message: "---------- Forwarded message
    // ---------", "Begin forwarded message:", «Προωθημένο μήνυμα».
    Forward,
    // A bare From: line (Από:, De :, Da:, Von:) or a rule of underscores: a
    // reply's start only after some lines of new text.
    Weak,
};

struct HistoryMarkAt {
    HistoryMark mark = HistoryMark::None;
    qsizetype pieces = 1;  // the pieces of the body it spans
};

// The mark that begins at pieces[at], or None.
HistoryMarkAt historyMarkAt(const QStringList &pieces, qsizetype at);

// Whether a stripped line is quoted: it begins with ">".
bool isQuoted(const QString &line);

}  // namespace mail
