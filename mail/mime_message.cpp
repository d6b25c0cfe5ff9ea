#include "mail/mime_message.h"

#include "mail/attachments.h"
#include "mail/mime_parts_p.h"
#include "mail/text_lines.h"
#include "platform/http_reply.h"

#include <variant>

namespace mail {

namespace {

// What the attachment reader takes, in turn: a file, or the text of a
// forwarded message with its notes.
struct ForwardedText {
    QStringList lines;
    Notes notes;
};
using ReadingStep = std::variant<NamedFile, ForwardedText>;

// The files of a message, then the messages it forwards, each with its own
// text before its files; their quoted history goes to `history`.
void gatherSteps(const MessageParts &parts, QList<ReadingStep> &steps, QStringList &history)
{
    for (const NamedFile &file : parts.attachments)
        steps.append(file);
    for (const MessageParts &forwarded : parts.forwarded) {
        BodyText body = splitBody(forwarded.body, forwarded.kind);
        steps.append(ForwardedText{std::move(body.lines), forwarded.notes});
        history += body.history;
        gatherSteps(forwarded, steps, history);
    }
}

// A message taken apart: its parts, its own text and what is read after it.
struct TakenApart {
    MessageParts parts;
    BodyText body;
    QList<ReadingStep> steps;
};

TakenApart takeApart(const QByteArray &message)
{
    TakenApart taken{readMessageParts(message), {}, {}};
    taken.body = splitBody(taken.parts.body, taken.parts.kind);
    gatherSteps(taken.parts, taken.steps, taken.body.history);
    return taken;
}

}  // namespace

QCoro::Task<MailRead> parseMessage(QByteArray message)
{
    // A message is a server's reply: a large one is taken apart off the UI thread.
    QCoro::Task<TakenApart> takingApart = platform::readReply(message.size(), [message] { return takeApart(message); });
    TakenApart taken = co_await std::move(takingApart);
    const MessageParts &parts = taken.parts;
    BodyText &body = taken.body;
    const QList<ReadingStep> &steps = taken.steps;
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
    FinishedLines finished = finish(body.lines + reader.lines(), parts.notes + reader.notes());
    co_return MailRead{parts.fromEmail,
                       parts.fromName,
                       parts.subject,
                       parts.body,
                       std::move(finished.lines),
                       std::move(finished.notes),
                       body.history.mid(0, maxMessageLines)};
}

}  // namespace mail
