#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace mail {

// Text decoded from outside bytes, and how it was read.
struct DecodedText {
    QString text;
    QString charset;     // the set it was read in, in lower case, for notes
    bool lossy = false;  // some bytes were not valid in it and became U+FFFD
};

// UTF-8, every malformed sequence becoming U+FFFD. A leading byte-order mark
// stays as U+FEFF, so that the caller decides whether it stays.
QString utf8Lossy(const QByteArray &bytes);

// The bytes in the set they are labelled with ("us-ascii" read as UTF-8), each
// byte that is not valid in it becoming U+FFFD and the rest read as they are.
// UTF-16 behind a byte-order mark goes in the order the mark says, whatever the
// label; unmarked "utf-16" is big-endian. None when the set is not known.
std::optional<DecodedText> decodeLabelled(const QByteArray &bytes, const QString &charset);

// Bytes that name no set: by their byte-order mark when they begin with one;
// else UTF-8, unless they are not UTF-8 taken as a whole (fewer well-formed
// multi-byte characters than malformed bytes), then windows-1253, what Greek
// programs write. One stray byte in UTF-8 text is one U+FFFD, never a reason
// to read all of it in another set.
DecodedText decodeUnlabelled(const QByteArray &bytes);

}  // namespace mail
