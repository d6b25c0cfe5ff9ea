#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

namespace engine {

// Equal words of many texts held as one shared text: a catalog's names repeat
// most of their words, and every text of its own is memory that a load touches
// for the first time.
class SharedWords {
public:
    QString of(QStringView word)
    {
        const auto found = m_words.constFind(word);
        if (found != m_words.constEnd())
            return *found;
        QString text = word.toString();
        // The key views the buffer that the value shares, which never changes.
        m_words.insert(QStringView(text), text);
        return text;
    }

private:
    QHash<QStringView, QString> m_words;
};

}  // namespace engine
