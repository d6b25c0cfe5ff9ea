#pragma once

#include <QString>

namespace app {

// One item that the system's share intake hands to the program.
struct SharedItem {
    QString kind;      // "text", "url", "image", or another kind such as a video or a file
    QString value;     // the text itself for "text" and "url", else a file path
    QString mimeType;  // empty when unknown
};

}  // namespace app
