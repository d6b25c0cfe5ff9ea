/*
 * Cuts a message body into trimmed lines and sorts them into the message's own text and the
 * history below it. The kind found by bodyKindOf steers splitBody, which walks the pieces and asks
 * historyMarkAt at each position whether a mark begins there. The line cap is separate, in finish.
 */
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
    // The colon is required, so a subject such as "report" is no reply. Only the first prefix
    // counts: "re: fwd: order" is a Reply.
    static const QRegularExpression prefix = engine::re(QStringLiteral("^\\s*(re|απ|σχετ|fwd?|πρθ)\\s*:"), true);
    const QRegularExpressionMatch match = prefix.match(subject);
    if (!match.hasMatch())
        return answersAMessage ? BodyKind::Reply : BodyKind::Message;
    const QString word = match.captured(1).toLower();
    return word.startsWith(u"fw") || word == u"πρθ" ? BodyKind::Forward : BodyKind::Reply;
}

namespace {

void appendStripped(QStringList &lines, const QString &piece)
{
    QString line = engine::trimmed(piece);
    if (!line.isEmpty())
        lines.append(std::move(line));
}

}  // namespace

BodyText splitBody(const QString &text, BodyKind kind)
{
    const QStringList pieces = splitLines(text);
    BodyText body;
    qsizetype ownLines = 0;  // lines of the message's own text: not quoted, no mark's
    bool forwardedHeaderNext = kind == BodyKind::Forward;
    // Moves everything from the mark onwards into the history, without looking for further marks.
    const auto historyFrom = [&](qsizetype at) {
        for (; at < pieces.size(); ++at)
            appendStripped(body.history, pieces[at]);
        return body;
    };
    for (qsizetype at = 0; at < pieces.size();) {
        const HistoryMarkAt found = historyMarkAt(pieces, at);
        switch (found.mark) {
        case HistoryMark::None: {
            const QString line = engine::trimmed(pieces[at]);
            const bool quoted = isQuoted(line);
            // With "> 2 boxes", "ok", "> 3 boxes" in a reply, the first two are kept and the third
            // is history. The first does not raise ownLines, so a mark right after it would still
            // be read through.
            if (quoted && kind == BodyKind::Reply && ownLines > 0) {
                body.history.append(line);
            } else if (!line.isEmpty()) {
                body.lines.append(line);
                ownLines += quoted ? 0 : 1;
            }
            ++at;
            continue;
        }
        // Even in a message not known as a forward, this lets the next header be read through
        // instead of ending the text.
        case HistoryMark::Forward:
            forwardedHeaderNext = true;
            break;
        case HistoryMark::Attribution:
        case HistoryMark::Header:
            if (!forwardedHeaderNext && ownLines > 0)
                return historyFrom(at);
            // Only one header is excused; the next one ends the text if own lines were kept.
            forwardedHeaderNext = false;
            break;
        case HistoryMark::Weak:
            // Counts all kept lines, quoted ones and those of earlier marks included, unlike
            // ownLines.
            if (!forwardedHeaderNext && body.lines.size() >= 4)
                return historyFrom(at);
            forwardedHeaderNext = false;
            break;
        }
        // A mark read through: its lines stay, they name the sender.
        for (qsizetype i = at; i < at + found.pieces; ++i)
            appendStripped(body.lines, pieces[i]);
        // Steps over the whole mark, so its later pieces are not examined again. The count must be
        // at least 1 or the loop would not advance.
        at += found.pieces;
    }
    return body;
}

QStringList bodyLines(const QString &text, BodyKind kind)
{
    return splitBody(text, kind).lines;
}

FinishedLines finish(QStringList lines, Notes notes)
{
    // Taken before the cut, because the note reports it: 1000 lines give 400 and 1000.
    const qsizetype count = lines.size();
    if (count > maxMessageLines) {
        lines.resize(maxMessageLines);
        notes.append(base::UserText(QStringLiteral("Διαβάστηκαν μόνο οι πρώτες {0} γραμμές από {1}"),
                                    {QString::number(maxMessageLines), QString::number(count)}));
    }
    return {std::move(lines), std::move(notes)};
}

}  // namespace mail
