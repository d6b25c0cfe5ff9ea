#include "mail/mime_parts_p.h"

#include "mail/charsets_p.h"
#include "mail/html_text.h"
#include "mail/mime_header.h"
#include "mail/mime_header_p.h"
#include "mail/mime_tree_p.h"
#include "mail/smime_p.h"

#include "engine/white_space.h"

namespace mail {

namespace {

// A file saved from a mailbox or cut from a server's log may begin before its
// headers: an envelope line ("From sender date"), the folded rest of a
// Received header. They are left out, as Python's email package leaves them;
// GMime gives up on the second.
QByteArray fromTheHeaders(const QByteArray &raw)
{
    const auto nextLine = [&raw](qsizetype from) {
        const qsizetype end = raw.indexOf('\n', from);
        return end < 0 ? raw.size() : end + 1;
    };
    qsizetype start = raw.startsWith("From ") ? nextLine(0) : 0;
    while (start < raw.size() && (raw[start] == ' ' || raw[start] == '\t'))
        start = nextLine(start);
    return raw.sliced(start);
}

// The message that the bytes hold; bytes that do not begin with a header are
// all of it body text, as Python's email package reads them, and the clerk is
// told.
Owned<GMimeMessage> messageOf(const QByteArray &raw, Notes &notes)
{
    if (Owned<GMimeMessage> message{parse(fromTheHeaders(raw))})
        return message;
    if (engine::trimmed(utf8Lossy(raw)).isEmpty())
        return nullptr;
    notes.append(
        base::UserText(QStringLiteral("Το μήνυμα δεν αρχίζει με επικεφαλίδες: διαβάστηκε ολόκληρο ως κείμενο.")));
    return Owned<GMimeMessage>(parse("\r\n" + raw));
}

// Messages inside messages, forwarded or signed, are read this deep.
constexpr int maxMessageDepth = 8;

void readEntity(GMimeObject *root, int depth, MessageParts &parts);

MessageParts readMessage(GMimeMessage *message, int depth)
{
    MessageParts parts;
    GMimeObject *headers = GMIME_OBJECT(message);
    if (const std::optional<QString> from = rawHeader(headers, "From")) {
        const Mailbox sender = firstMailbox(*from);
        parts.fromEmail = sender.address;
        parts.fromName = sender.name;
    }
    if (const std::optional<QString> subject = rawHeader(headers, "Subject"))
        parts.subject = decodeHeader(*subject);
    parts.kind =
        bodyKindOf(parts.subject, rawHeader(headers, "In-Reply-To").has_value() || rawHeader(headers, "References"));
    if (GMimeObject *root = g_mime_message_get_mime_part(message))
        readEntity(root, depth, parts);
    return parts;
}

base::UserText forwardedNote(const MessageParts &forwarded)
{
    const QString subject = forwarded.subject.left(80);
    const QString &from = forwarded.fromEmail;
    if (subject.isEmpty() && from.isEmpty())
        return base::UserText(QStringLiteral("Προωθημένο μήνυμα: διαβάστηκε μετά το κείμενο του μηνύματος."));
    if (from.isEmpty())
        return base::UserText(QStringLiteral("Προωθημένο μήνυμα «{0}»: διαβάστηκε μετά το κείμενο του μηνύματος."),
                              {subject});
    if (subject.isEmpty())
        return base::UserText(QStringLiteral("Προωθημένο μήνυμα από {0}: διαβάστηκε μετά το κείμενο του μηνύματος."),
                              {from});
    return base::UserText(QStringLiteral("Προωθημένο μήνυμα «{0}» από {1}: διαβάστηκε μετά το κείμενο του μηνύματος."),
                          {subject, from});
}

void readForwarded(GMimeObject *object, int depth, MessageParts &parts)
{
    GMimeMessage *message = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
    if (!message)
        return;
    if (depth >= maxMessageDepth) {
        parts.notes.append(
            base::UserText(QStringLiteral("Τα μηνύματα που προωθούνται μέσα σε {0} προωθημένα δεν διαβάστηκαν."),
                           {QString::number(maxMessageDepth)}));
        return;
    }
    MessageParts forwarded = readMessage(message, depth + 1);
    forwarded.notes.prepend(forwardedNote(forwarded));
    parts.forwarded.push_back(std::move(forwarded));
}

// Opaque-signed S/MIME carries the message inside its signature; enveloped
// S/MIME needs a key that only its recipients hold.
void readSmime(GMimeObject *object, int depth, MessageParts &parts)
{
    const SmimeBody smime = openSmime(bodyBytes(object).value_or(QByteArray()));
    if (smime.kind == SmimeBody::Encrypted) {
        parts.notes.append(base::UserText(QStringLiteral("Το μήνυμα είναι κρυπτογραφημένο (S/MIME) και δεν μπορεί να "
                                                         "διαβαστεί: ζητήστε από τον αποστολέα να το στείλει χωρίς "
                                                         "κρυπτογράφηση.")));
        return;
    }
    const Owned<GMimeMessage> inner(smime.kind == SmimeBody::Signed && depth < maxMessageDepth ? parse(smime.content)
                                                                                               : nullptr);
    GMimeObject *content = inner ? g_mime_message_get_mime_part(inner.get()) : nullptr;
    if (!content) {
        parts.notes.append(base::UserText(QStringLiteral("Το περιεχόμενο S/MIME του μηνύματος δεν διαβάζεται.")));
        return;
    }
    parts.notes.append(
        base::UserText(QStringLiteral("Το μήνυμα είναι υπογεγραμμένο (S/MIME): διαβάστηκε το περιεχόμενό "
                                      "του, χωρίς έλεγχο της υπογραφής.")));
    readEntity(content, depth + 1, parts);
}

bool isSmime(const QString &type)
{
    return type == u"application/pkcs7-mime" || type == u"application/x-pkcs7-mime";
}

// The body, the files and the forwarded messages of a message's root part.
void readEntity(GMimeObject *root, int depth, MessageParts &parts)
{
    const QString type = mediaType(root);
    if (isSmime(type)) {
        readSmime(root, depth, parts);
        return;
    }
    const BodyPart body = findBody(root);
    FoundParts found;
    if (body.part) {
        PartText text = partText(body.part);
        parts.body = body.html ? htmlToText(text.text) : text.text;
        parts.notes += text.notes;
    } else if (isForwarded(root)) {
        found.forwarded.append(root);
    } else if (GMIME_IS_PART(root)) {
        // A message that is one file, as scanners and ERPs send them.
        found.files.append(
            {partName(root).value_or(QString()), bodyBytes(root).value_or(QByteArray()), typeExtension(type)});
    }
    findAttachments(root, found);
    parts.attachments += found.files;
    for (GMimeObject *forwarded : found.forwarded)
        readForwarded(forwarded, depth, parts);
}

}  // namespace

MessageParts readMessageParts(const QByteArray &raw)
{
    Notes notes;
    const Owned<GMimeMessage> message = messageOf(raw, notes);
    if (!message)
        return {};
    MessageParts parts = readMessage(message.get(), 0);
    parts.notes = notes + parts.notes;
    return parts;
}

}  // namespace mail
