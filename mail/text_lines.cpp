#include "mail/text_lines.h"

#include "mail/quoted_history_p.h"

#include "engine/expressions.h"
#include "engine/white_space.h"

namespace mail {

QStringList splitLines(const QString &text)
{
    QStringList pieces = engine::splitAtLineBreaks(text);
    if (pieces.last().isEmpty())
        pieces.removeLast();
    return pieces;
}

BodyKind bodyKindOf(const QString &subject, bool answersAMessage)
{
    static const QRegularExpression prefix = engine::re(QStringLiteral("^\\s*(re|απ|σχετ|fwd?|πρθ)\\s*:"), true);
    const QRegularExpressionMatch match = prefix.match(subject);
    if (!match.hasMatch())
        return answersAMessage ? BodyKind::Reply : BodyKind::Message;
    const QString word = match.captured(1).toLower();
    return word.startsWith(u"fw") || word == u"πρθ" ? BodyKind::Forward : BodyKind::Reply;
}

QStringList bodyLines(const QString &text, BodyKind kind)
{
    const QStringList pieces = splitLines(text);
    QStringList kept;
    qsizetype ownLines = 0;  // kept lines of the message's own text: not quoted, no mark's
    bool forwardedHeaderNext = kind == BodyKind::Forward;
    const auto keep = [&kept](const QString &piece) {
        QString line = engine::trimmed(piece);
        if (!line.isEmpty())
            kept.append(std::move(line));
    };
    for (qsizetype at = 0; at < pieces.size();) {
        const HistoryMarkAt found = historyMarkAt(pieces, at);
        switch (found.mark) {
        case HistoryMark::None: {
            const QString line = engine::trimmed(pieces[at]);
            const bool quoted = isQuoted(line);
            if (!line.isEmpty() && !(quoted && kind == BodyKind::Reply && ownLines > 0)) {
                kept.append(line);
                ownLines += quoted ? 0 : 1;
            }
            ++at;
            continue;
        }
        case HistoryMark::Forward:
            forwardedHeaderNext = true;
            break;
        case HistoryMark::Attribution:
        case HistoryMark::Header:
            if (!forwardedHeaderNext && ownLines > 0)
                return kept;
            forwardedHeaderNext = false;
            break;
        case HistoryMark::Weak:
            if (!forwardedHeaderNext && kept.size() >= 4)
                return kept;
            forwardedHeaderNext = false;
            break;
        }
        // A mark read through: its lines stay, they name the sender.
        for (qsizetype i = at; i < at + found.pieces; ++i)
            keep(pieces[i]);
        at += found.pieces;
    }
    return kept;
}

FinishedLines finish(QStringList lines, QStringList notes)
{
    const qsizetype count = lines.size();
    if (count > maxMessageLines) {
        lines.resize(maxMessageLines);
        notes.append(QStringLiteral("Διαβάστηκαν μόνο οι πρώτες %1 γραμμές από %2").arg(maxMessageLines).arg(count));
    }
    return {std::move(lines), std::move(notes)};
}

}  // namespace mail
