#pragma once

#include "mail/imap_client.h"
#include "mail/mail_types.h"

#include <QByteArray>
#include <QHash>
#include <QList>

namespace mail {

// A message too large to fetch whole, read in parts: its header and every
// single part, in order, that still fits within the budget with the headers;
// the parts that do not fit are left out, each with a note.
struct LargeMessagePlan {
    // To fetch: "HEADER", then "n.MIME" and "n" of each part kept.
    QList<QByteArray> sections;
    Notes notes;
};

LargeMessagePlan planLargeMessage(const ImapPart &message, qint64 budget);

// The message put together again from the fetched sections: the header, and
// in each multipart the parts that were fetched, between its own delimiters.
// Of a message that is one single part too large, the header alone.
QByteArray assembleLargeMessage(const ImapPart &message, const QHash<QByteArray, QByteArray> &sections);

}  // namespace mail
