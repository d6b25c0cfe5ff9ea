#pragma once

#include <QString>

namespace app {

// A newer version offered by the update channel.
struct AppUpdate {
    QString version;
    QString sha256;
    QString url;
    QString notes;
};

}  // namespace app
