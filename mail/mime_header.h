#pragma once

#include <QByteArray>
#include <QString>

namespace mail {

// A header value with its RFC 2047 encoded words decoded. Neighbouring words in
// one character set are decoded together, so a character split between them
// stays whole; white space between encoded words is dropped. A malformed word
// keeps its literal text. The result is one stripped line: line breaks that
// encoded words hold become spaces, NULs are dropped.
QString decodeHeader(const QString &raw);

// Quoted-printable: soft line breaks removed, "=XX" decoded; an "=" without two
// hexadecimal digits stays as it is.
QByteArray decodeQuotedPrintable(const QByteArray &text);

}  // namespace mail
