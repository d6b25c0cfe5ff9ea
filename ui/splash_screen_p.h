#pragma once

#include <QString>

namespace ui {

struct SplashTexts {
    QString title;
    QString subtitle;
};

// The splash's title and loading line, in the display language.
SplashTexts splashTexts(const QString &companyName);

}  // namespace ui
