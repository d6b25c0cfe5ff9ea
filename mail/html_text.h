#pragma once

#include <QString>

namespace mail {

// Plain text of an HTML body: one line per block, " | " between table cells,
// script, style and head left out, character references decoded; lines joined by
// "\n". Reads any text in time linear in its length.
QString htmlToText(const QString &html);

}  // namespace mail
