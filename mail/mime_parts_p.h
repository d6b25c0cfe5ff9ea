#pragma once

#include "mail/text_lines.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace mail {

struct NamedFile {
    QString name;  // may be empty
    QByteArray bytes;
};

// What a message holds for the order reader, taken from its MIME tree.
struct MessageParts {
    QString fromEmail;
    QString fromName;
    QString subject;
    BodyKind kind = BodyKind::Message;
    QString body;       // plain text; an HTML body already turned into text
    QStringList notes;  // about the body (a character set that did not read)
    QList<NamedFile> attachments;
};

// Parses a whole message (RFC 5322 bytes). Never throws: what cannot be read is
// left empty. Nesting deeper than maxMimeDepth is not looked into.
MessageParts readMessageParts(const QByteArray &raw);

inline constexpr int maxMimeDepth = 16;

}  // namespace mail
