#include "mail/text_lines.h"

#include "engine/expressions.h"
#include "engine/white_space.h"

namespace mail {

namespace {

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x1C:
    case 0x1D:
    case 0x1E:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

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
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isLineBreak(text[i]))
            continue;
        pieces.append(text.sliced(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        pieces.append(text.sliced(start));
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
