#pragma once

// The engine's word lists are spelled in the source as UTF-16 literals and
// looked up as sets.
#include <QSet>
#include <QString>

#include <initializer_list>

namespace engine {

inline QSet<QString> wordSet(std::initializer_list<const char16_t *> words)
{
    QSet<QString> set;
    set.reserve(qsizetype(words.size()));
    for (const char16_t *word : words)
        set.insert(QString::fromUtf16(word));
    return set;
}

}  // namespace engine
