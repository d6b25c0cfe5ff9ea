#pragma once

// Reading the JSON answers of the mail services and turning a read message
// into lines: shared by the Microsoft, Outlook and relay sources.
#include "mail/attachments.h"
#include "mail/mail_types.h"
#include "platform/json.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace mail {

// The time in the zone, seconds and fractions dropped.

// The message's lines: the body's, then the attachments', through the 400-line cut.
MailRead readMessage(QString fromEmail, QString fromName, QString subject, QString content,
                     const Attachments &attachments, Notes notes = {});

}  // namespace mail
