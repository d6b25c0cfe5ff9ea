#pragma once

#include "mail/text_lines.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace mail {

struct NamedFile {
    QString name;  // may be empty
    QByteArray bytes;
    QString typeExtension;  // the kind its media type names, where its name may not
};

// What a message holds for the order reader, taken from its MIME tree.
struct MessageParts {
    QString fromEmail;
    QString fromName;
    QString subject;
    BodyKind kind = BodyKind::Message;
    QString body;  // plain text; an HTML body already turned into text
    Notes notes;   // about the message (how it was read, a character set that did not read)
    QList<NamedFile> attachments;
    std::vector<MessageParts> forwarded;  // the messages it carries (message/rfc822), each with its note
};

// Parses a whole message (RFC 5322 bytes). Never throws: what cannot be read is
// left empty or noted. Nesting deeper than maxMimeDepth is not looked into, nor
// are messages inside messages (forwarded, signed) deeper than 8.
MessageParts readMessageParts(const QByteArray &raw);

inline constexpr int maxMimeDepth = 16;

}  // namespace mail
