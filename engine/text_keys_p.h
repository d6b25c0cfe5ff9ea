#pragma once

#include <QString>

namespace engine {

// One word of a norm key written in one script: oneScript works word by word.
QString _oneScriptWord(QStringView word);

// Number of Unicode code points.
qsizetype _rlen(QStringView text);

}  // namespace engine
