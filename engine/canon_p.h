#pragma once

#include <QHash>
#include <QString>

namespace engine {

// The canonical form of every word comparison of the matcher: one script, sizes
// in millilitres, synonyms and plural stems.
QString canon(QStringView value);
// canon of a text that is already in its oneScript form; the text itself,
// shared, when canon leaves it as it is.
QString canonOfOneScript(const QString &value);

// The synonym table (oneScript word to canonical word).
const QHash<QString, QString> &synonyms();

QString _stem(const QString &word);

// Every size in the text («0 7L», «700 ML», «1LT») as " <millilitres>ML ".
QString _replaceSizes(const QString &text);

}  // namespace engine
