#pragma once

#include "engine/fuzzy_choices_p.h"
#include "engine/position_slots_p.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// The words of a catalog's names, each worked out once for the whole catalog:
// what a word of a name becomes in the canonical form, and which of those
// words identify an item. A catalog's names repeat most of their words, so an
// item's keys come from one pass over its name with a look-up per word, and
// equal words share one text: every text of its own is memory that a load
// touches for the first time.
class CatalogWords {
public:
    // The texts an item is compared by: oneScript, canon and meaningful of
    // its name, each the same as those functions give.
    struct Keys {
        QString nname;
        QString cname;
        QStringList words;
    };
    Keys keysOf(const QString &name);

    // The words of every cname, name by name, for the fuzzy choices of the
    // catalog, once the last name is made; the words' texts outlive them.
    NumberedWords takeCanonicalNames() { return std::exchange(m_names, {}); }

private:
    struct Canonical {
        QString text;    // shared by every equal word
        int number = 0;  // in m_names
        bool meaningful = false;
    };
    // A word of a name whose sizes are replaced, and its canonical words.
    struct Word {
        QString text;
        std::vector<Canonical> canonical;
    };

    const Word &wordOf(QStringView text);
    Canonical canonicalOf(QStringView word);

    std::vector<Word> m_words;
    PositionSlots m_wordSlots{64};          // m_words by text
    std::vector<QString> m_canonicalTexts;  // by number
    PositionSlots m_canonicalSlots{64};     // numbers by text
    NumberedWords m_names;
    std::u16string m_built;  // the canonical name, reused for each name
};

}  // namespace engine
