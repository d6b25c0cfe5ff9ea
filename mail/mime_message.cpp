#include "mail/mime_message.h"

#include "mail/attachments.h"
#include "mail/mime_parts_p.h"
#include "mail/text_lines.h"

#include <variant>

namespace mail {

namespace {

// What the attachment reader takes, in turn: a file, or the text of a
// forwarded message with its notes.
struct ForwardedText {
    QStringList lines;
    QStringList notes;
};
using ReadingStep = std::variant<NamedFile, ForwardedText>;

// The files of a message, then the messages it forwards, each with its own
// text before its files.
void gatherSteps(const MessageParts &parts, QList<ReadingStep> &steps)
{
    for (const NamedFile &file : parts.attachments)
        steps.append(file);
    for (const MessageParts &forwarded : parts.forwarded) {
        steps.append(ForwardedText{bodyLines(forwarded.body, forwarded.kind), forwarded.notes});
        gatherSteps(forwarded, steps);
    }
}

}  // namespace

QCoro::Task<MailRead> parseMessage(QByteArray message)
{
    const MessageParts parts = readMessageParts(message);
    QList<ReadingStep> steps;
    gatherSteps(parts, steps);
    Attachments reader;
    for (const ReadingStep &step : steps) {
        if (const auto *text = std::get_if<ForwardedText>(&step)) {
            reader.addText(text->lines, text->notes);
            continue;
        }
        const NamedFile &file = std::get<NamedFile>(step);
        QCoro::Task<> adding = reader.add(file.name, file.bytes, file.typeExtension);
        co_await std::move(adding);
    }
    FinishedLines finished = finish(bodyLines(parts.body, parts.kind) + reader.lines(), parts.notes + reader.notes());
    co_return MailRead{parts.fromEmail,           parts.fromName,           parts.subject, parts.body,
                       std::move(finished.lines), std::move(finished.notes)};
}

}  // namespace mail
