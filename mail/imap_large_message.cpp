/*
 * Chooses which parts of a large message to fetch within a budget and joins the fetched sections
 * into one message. planLargeMessage() walks the part tree and lists sections in the form
 * ImapClient::fetchSections() takes; assembleLargeMessage() walks the same tree and skips single
 * parts that are absent from the result.
 */
#include "mail/imap_large_message_p.h"

namespace mail {

namespace {

// Kept of the budget for the headers of the message and of its parts.
constexpr qint64 headerRoom = 1024 * 1024;

// Rounded up, so 1 byte gives 1 and 1048577 bytes give 2.
QString megabytes(qint64 bytes)
{
    constexpr qint64 mebibyte = 1024 * 1024;
    return QString::number((bytes + mebibyte - 1) / mebibyte);
}

// Whether a part can be put together again: a multipart needs its delimiter.
bool isWhole(const ImapPart &part)
{
    return !part.multipart || !part.boundary.isEmpty();
}

// All levels share what is left, and a part that does not fit does not stop later ones: with 10
// left, sizes 6, 5 and 3 keep the first and third.
void plan(const ImapPart &part, qint64 &left, qint64 budget, LargeMessagePlan &out)
{
    if (part.multipart && isWhole(part)) {
        for (const ImapPart &inner : part.parts)
            plan(inner, left, budget, out);
        return;
    }
    if (!part.multipart && part.size <= left) {
        left -= part.size;
        out.sections << part.section + ".MIME" << part.section;
        return;
    }
    out.notes.append(
        base::UserText(QStringLiteral("{0}: δεν διαβάστηκε, είναι πολύ μεγάλο ({1} MB· διαβάζονται έως {2} MB)"),
                       {part.name.isEmpty() ? QString::fromLatin1(part.section) : part.name, megabytes(part.size),
                        megabytes(budget)}));
}

void assemble(const ImapPart &part, const QHash<QByteArray, QByteArray> &sections, QByteArray &out)
{
    const QByteArray delimiter = "--" + part.boundary;
    for (const ImapPart &inner : part.parts) {
        QByteArray body;
        if (inner.multipart && isWhole(inner))
            assemble(inner, sections, body);
        else if (sections.contains(inner.section))
            body = sections.value(inner.section + ".MIME") + sections.value(inner.section);
        else
            continue;
        out += delimiter + "\r\n" + body;
        // The next delimiter must start on a line of its own.
        if (!out.endsWith("\r\n"))
            out += "\r\n";
    }
    out += delimiter + "--\r\n";
}

}  // namespace

LargeMessagePlan planLargeMessage(const ImapPart &message, qint64 budget)
{
    LargeMessagePlan out;
    out.sections.append(QByteArrayLiteral("HEADER"));
    // Negative for a budget under 1 MiB; then no part fits.
    qint64 left = budget - headerRoom;
    plan(message, left, budget, out);
    // The one part of a message that is no multipart has no MIME header of its own.
    if (!message.multipart && out.sections.size() > 1)
        out.sections = {QByteArrayLiteral("HEADER"), message.section};
    return out;
}

QByteArray assembleLargeMessage(const ImapPart &message, const QHash<QByteArray, QByteArray> &sections)
{
    QByteArray out = sections.value(QByteArrayLiteral("HEADER"));
    if (!message.multipart) {
        out += sections.value(message.section);
        return out;
    }
    // Without a delimiter the parts cannot be separated, so the header alone is returned.
    if (isWhole(message))
        assemble(message, sections, out);
    return out;
}

}  // namespace mail
