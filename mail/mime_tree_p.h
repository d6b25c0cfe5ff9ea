#pragma once

// The parts of one GMime tree as the message reader takes them: headers,
// types, bodies, the body's choice and the attachments.
#include "mail/mime_parts_p.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <gmime/gmime.h>

#include <memory>
#include <optional>

namespace mail {

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using Owned = std::unique_ptr<T, Unref>;

// The message the bytes hold, or null where they do not begin with a header.
GMimeMessage *parse(const QByteArray &raw);

// The raw value of the first header of that name, unfolded.
std::optional<QString> rawHeader(GMimeObject *object, const char *name);

// In lower case; "text/plain" for a part without a type, or with a type
// without a subtype.
QString mediaType(GMimeObject *object);

// The body of a leaf part decoded for its transfer encoding.
std::optional<QByteArray> bodyBytes(GMimeObject *object);

// A part's file name from its disposition, its type, or GMime's reading.
std::optional<QString> partName(GMimeObject *object);

// The extension of the kind of file a media type names, among the kinds the
// attachment reader reads; empty for any other.
QString typeExtension(const QString &type);

// A message/rfc822 part: a message carried inside another.
bool isForwarded(GMimeObject *object);

struct PartText {
    QString text;
    Notes notes;
};

// The text of a text part, with what the clerk should know of its reading.
PartText partText(GMimeObject *object);

struct BodyPart {
    GMimeObject *part = nullptr;
    bool html = false;
};

// The body under a root part: the first plain-text part depth first, else
// the first HTML one.
BodyPart findBody(GMimeObject *root);

// The parts of a message found for reading: its files, and the messages it
// forwards, read after it.
struct FoundParts {
    QList<NamedFile> files;
    QList<GMimeObject *> forwarded;
};

// The attachments under a root part, by the body-choice rules.
void findAttachments(GMimeObject *root, FoundParts &found);

}  // namespace mail
