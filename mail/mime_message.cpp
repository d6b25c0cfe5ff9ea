#include "mail/mime_message.h"

#include "mail/attachments.h"
#include "mail/mime_parts_p.h"
#include "mail/text_lines.h"

namespace mail {

QCoro::Task<MailRead> parseMessage(QByteArray message)
{
    const MessageParts parts = readMessageParts(message);
    Attachments reader;
    for (const NamedFile &file : parts.attachments) {
        QCoro::Task<> adding = reader.add(file.name, file.bytes);
        co_await std::move(adding);
    }
    FinishedLines finished = finish(bodyLines(parts.body, parts.kind) + reader.lines(), parts.notes + reader.notes());
    co_return MailRead{parts.fromEmail,           parts.fromName,           parts.subject, parts.body,
                       std::move(finished.lines), std::move(finished.notes)};
}

}  // namespace mail
