#include "mail/quoted_history_p.h"

#include "engine/expressions.h"
#include "engine/white_space.h"

namespace mail {

namespace {

bool matches(const QRegularExpression &pattern, const QString &piece)
{
    return pattern.match(piece).hasMatch();
}

bool isForwardLine(const QString &piece)
{
    static const QRegularExpression pattern = engine::re(
        QStringLiteral(
            "^\\s*(?:-{2,}\\s*(?:Forwarded message|Προωθημένο μήνυμα)|Begin forwarded message:|(?:Αρχή|Έναρξη) "
            "προωθημένου μηνύματος:)"),
        true);
    return matches(pattern, piece);
}

bool isAttribution(const QString &piece)
{
    static const QRegularExpression pattern = engine::re(QStringLiteral("^\\s*(?:On .+ wrote:|Στις .+ έγραψε:)"), true);
    return matches(pattern, piece);
}

// The first line of an attribution that a program wrapped, and its second.
bool beginsAttribution(const QString &piece)
{
    static const QRegularExpression pattern = engine::re(QStringLiteral("^\\s*(?:On|Στις) \\S"), true);
    return matches(pattern, piece);
}

bool endsAttribution(const QString &piece)
{
    static const QRegularExpression pattern = engine::re(QStringLiteral("(?:wrote|έγραψε):\\s*$"), true);
    return matches(pattern, piece);
}

bool isOriginalMessageLine(const QString &piece)
{
    static const QRegularExpression pattern =
        engine::re(QStringLiteral("^\\s*-{3,}\\s*(?:Original Message|Αρχικό μήνυμα)"), true);
    return matches(pattern, piece);
}

bool isSenderField(const QString &piece)
{
    static const QRegularExpression pattern =
        engine::re(QStringLiteral("^\\s*(?:>\\s*)?(?:From|Από|De|Da|Von) ?:"), true);
    return matches(pattern, piece);
}

bool isHeaderField(const QString &piece)
{
    static const QRegularExpression pattern = engine::re(
        QStringLiteral("^\\s*(?:>\\s*)?(?:Sent|Date|To|Subject|Cc|Στάλθηκε|Αποστολή|Ημερομηνία|Προς|Θέμα|Κοιν\\.?) ?:"),
        true);
    return matches(pattern, piece);
}

// A reply's start only where lines of new text stand above it.
bool isWeakMark(const QString &piece)
{
    static const QRegularExpression pattern =
        engine::re(QStringLiteral("^\\s*(?:From:|Από:|De :|Da:|Von:|_{10,})"), true);
    return matches(pattern, piece);
}

bool isUnderscoreRule(const QString &piece)
{
    static const QRegularExpression pattern = engine::re(QStringLiteral("^\\s*_{10,}"));
    return matches(pattern, piece);
}

// The next piece at or after `from` with text, or -1.
qsizetype nextWithText(const QStringList &pieces, qsizetype from)
{
    for (qsizetype i = from; i < pieces.size(); ++i) {
        if (!engine::trimmed(pieces[i]).isEmpty())
            return i;
    }
    return -1;
}

// How many pieces a header block starting at `at` spans: its sender line and
// a header field within the next two lines with text (a long sender wraps);
// 0 when none starts there.
qsizetype headerBlockAt(const QStringList &pieces, qsizetype at)
{
    if (!isSenderField(pieces[at]))
        return 0;
    qsizetype next = at;
    for (int line = 0; line < 2; ++line) {
        next = nextWithText(pieces, next + 1);
        if (next < 0)
            return 0;
        if (isHeaderField(pieces[next]))
            return next - at + 1;
    }
    return 0;
}

// Whether a piece begins the way some mark begins: one test that passes over
// nearly every line of a long body, before the tests of each mark.
bool mayBeginMark(const QString &piece)
{
    static const QRegularExpression pattern = engine::re(
        QStringLiteral("^\\s*(?:>\\s*)?(?:-{2}|_{10}|On |Στις |From|Από|De|Da|Von|Begin |Αρχή |Έναρξη )"), true);
    return matches(pattern, piece);
}

}  // namespace

HistoryMarkAt historyMarkAt(const QStringList &pieces, qsizetype at)
{
    const QString &piece = pieces[at];
    if (!mayBeginMark(piece))
        return {};
    if (isForwardLine(piece))
        return {HistoryMark::Forward, 1};
    if (isAttribution(piece))
        return {HistoryMark::Attribution, 1};
    if (beginsAttribution(piece) && at + 1 < pieces.size() && endsAttribution(pieces[at + 1]))
        return {HistoryMark::Attribution, 2};
    if (isOriginalMessageLine(piece))
        return {HistoryMark::Header, 1};
    if (isUnderscoreRule(piece)) {
        const qsizetype next = nextWithText(pieces, at + 1);
        if (const qsizetype block = next < 0 ? 0 : headerBlockAt(pieces, next))
            return {HistoryMark::Header, next - at + block};
    }
    if (const qsizetype block = headerBlockAt(pieces, at))
        return {HistoryMark::Header, block};
    if (isWeakMark(piece))
        return {HistoryMark::Weak, 1};
    return {};
}

bool isQuoted(const QString &line)
{
    return line.startsWith(u'>');
}

}  // namespace mail
