#pragma once

#include "engine/white_space.h"

#include <QHash>
#include <QString>

namespace engine {

// The canonical form of every word comparison of the matcher: one script, sizes
// in millilitres, synonyms and plural stems.
QString canon(QStringView value);
// canon of a text that is already in its oneScript form; the text itself,
// shared, when canon leaves it as it is.
QString canonOfOneScript(const QString &value);
// Appends the canonical form of one word of a text whose sizes are replaced
// to a text of canonical words: each of its pieces («24ΚΟΥΤΙΑ» is two) as its
// synonym's canonical word or else as its own stem, with a blank before each
// unless the text is empty.
void appendCanonicalWord(QString &out, QStringView word);

// The synonym table (oneScript word to canonical word).
const QHash<QString, QString> &synonyms();

QString _stem(const QString &word);

// Every size in the text («0 7L», «700 ML», «1LT») as " <millilitres>ML ".
QString _replaceSizes(const QString &text);
// The same for a text that is well-formed UTF-16, as every key is.
QString sizesReplacedInKey(const QString &text);

// The sizes of a key one by one, each with what replaces it.
class SizesInKey {
public:
    explicit SizesInKey(QStringView key);
    // To the next size; false when there is none.
    bool next();
    // Where the size is in the key.
    qsizetype start() const { return m_start; }
    qsizetype end() const { return m_end; }
    // "<millilitres>ML"; replacing the size, a blank on each side separates it.
    QStringView millilitres() const { return {m_millilitres, m_length}; }

private:
    QStringView m_key;
    qsizetype m_from;  // where the next size is looked for
    qsizetype m_start = 0;
    qsizetype m_end = 0;
    char16_t m_millilitres[24] = {};
    qsizetype m_length = 0;
};

// The words of sizesReplacedInKey(key), without making that text.
template <typename Visit>
void forEachWordWithSizesReplaced(QStringView key, Visit visit)
{
    SizesInKey sizes(key);
    qsizetype done = 0;
    while (sizes.next()) {
        forEachWord(key.sliced(done, sizes.start() - done), visit);
        visit(sizes.millilitres());
        done = sizes.end();
    }
    forEachWord(key.sliced(done), visit);
}

}  // namespace engine
