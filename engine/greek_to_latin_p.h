#pragma once

#include <QRegularExpression>
#include <QString>

namespace engine {

// The Greek words of a line written in Latin letters («ΦΡΑΟΥΛΑ» → «FRAOULA»), for
// catalogs that name Greek products in Latin. Synonyms, stop words and
// quantity words stay Greek: they are matched as they are.
QString greekToLatin(QStringView line);

// The text holds a Greek letter.
const QRegularExpression &_greek();

// One upper-case Greek word in Latin letters, digraphs first («ΜΠΑΝΑΝΑ» → «BANANA»).
QString _translit(QStringView word);

}  // namespace engine
