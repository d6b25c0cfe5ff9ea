#pragma once

#include "mail/mail_types.h"

#include <QByteArray>
#include <QCoroTask>

namespace mail {

// A whole message (RFC 5322 bytes, as fetched) read as text: sender, subject, the
// body (plain text preferred, HTML turned into text) and the lines and notes of
// the body and of every attachment. Never fails: what cannot be read is empty or
// a note.
QCoro::Task<MailRead> parseMessage(QByteArray message);

}  // namespace mail
