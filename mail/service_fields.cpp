/*
 * Joins a message's split body with its attachments' lines and notes into one MailRead; the
 * caller's notes come before the attachments'.
 */
#include "mail/service_fields_p.h"

#include "mail/text_lines.h"

#include <QTime>

namespace mail {

MailRead readMessage(QString fromEmail, QString fromName, QString subject, QString content,
                     const Attachments &attachments, Notes notes)
{
    BodyText body = splitBody(content, bodyKindOf(subject));
    FinishedLines finished = finish(body.lines + attachments.lines(), notes + attachments.notes());
    // The strings are moved only here, after splitBody has used subject and content. History is
    // cut separately, to its first maxMessageLines entries.
    return MailRead{std::move(fromEmail),
                    std::move(fromName),
                    std::move(subject),
                    std::move(content),
                    std::move(finished.lines),
                    std::move(finished.notes),
                    body.history.mid(0, maxMessageLines)};
}

}  // namespace mail
