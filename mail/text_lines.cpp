#include "mail/text_lines.h"

#include "engine/expressions.h"
#include "engine/white_space.h"

namespace mail {

namespace {

bool isReplyMarker(const QString &piece)
{
    static const QRegularExpression marker = engine::re(
        QStringLiteral(
            "^\\s*(?:From:|Από:|De :|Da:|Von:|-{3,}\\s*Original Message|_{10,}|On .+ wrote:|Στις .+ έγραψε:)"),
        true);
    return marker.match(piece).hasMatch();
}

}  // namespace

QStringList splitLines(const QString &text)
{
    QStringList pieces = engine::splitAtLineBreaks(text);
    if (pieces.last().isEmpty())
        pieces.removeLast();
    return pieces;
}

QStringList bodyLines(const QString &text)
{
    QStringList kept;
    for (const QString &piece : splitLines(text)) {
        if (kept.size() >= 4 && isReplyMarker(piece))
            break;
        QString line = engine::trimmed(piece);
        if (!line.isEmpty())
            kept.append(std::move(line));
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
