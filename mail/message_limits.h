#pragma once

#include <QtGlobal>

namespace mail {

// The largest message the program reads whole, and so the most that one of
// its attachments, or one piece of a mail server's answer, may hold.
inline constexpr qint64 largestMessageBytes = 50 * 1024 * 1024;

}  // namespace mail
