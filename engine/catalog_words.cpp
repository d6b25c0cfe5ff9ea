/*
 * Turns item names into comparison keys through two caches. wordOf maps a word of a name to its
 * canonical words, and canonicalOf gives each distinct canonical word one text and one number.
 * keysOf joins these into the item's keys and also appends the numbers to m_names. It therefore
 * has to run once per item, in item order, and before takeCanonicalNames.
 */
#include "engine/catalog_words_p.h"

#include "engine/canon_p.h"
#include "engine/line_preparation_p.h"
#include "engine/text_keys.h"
#include "engine/white_space.h"

#include <QVarLengthArray>
#include <algorithm>

namespace engine {

CatalogWords::Keys CatalogWords::keysOf(const QString &name)
{
    Keys keys;
    keys.nname = oneScript(name);
    m_built.clear();
    QVarLengthArray<QString, 16> kept;
    forEachWordWithSizesReplaced(keys.nname, [&](QStringView word) {
        for (const Canonical &canonical : wordOf(word).canonical) {
            if (!m_built.empty())
                m_built.push_back(u' ');
            m_built.append(reinterpret_cast<const char16_t *>(canonical.text.constData()),
                           size_t(canonical.text.size()));
            m_names.words.push_back(canonical.number);
            // Equal words are one text, so the first of them is kept.
            const auto same = [&](const QString &word) { return word.constData() == canonical.text.constData(); };
            if (canonical.meaningful && std::none_of(kept.cbegin(), kept.cend(), same))
                kept.append(canonical.text);
        }
    });
    // Records where this name's words end, which is where the next name's begin. Names of 2 and
    // then 3 words add 2 and then 5; a name without words still adds its entry, so names and
    // entries stay in step.
    m_names.firstWord.push_back(m_names.words.size());
    const QStringView built(m_built.data(), qsizetype(m_built.size()));
    // When the canonical form changes nothing, both keys share one text instead of allocating a
    // second.
    keys.cname = built == keys.nname ? keys.nname : built.toString();
    keys.words.reserve(kept.size());
    for (const QString &word : kept)
        keys.words.append(word);
    return keys;
}

const CatalogWords::Word &CatalogWords::wordOf(QStringView text)
{
    const auto textOf = [&](quint32 at) { return QStringView(m_words[at].text); };
    const size_t slot = m_wordSlots.slotOf(text, textOf);
    if (m_wordSlots.holds(slot))
        return m_words[m_wordSlots.at(slot)];
    QString canonicalText;
    appendCanonicalWord(canonicalText, text);
    Word word{text.toString(), {}};
    forEachWord(canonicalText, [&](QStringView part) { word.canonical.push_back(canonicalOf(part)); });
    m_words.push_back(std::move(word));
    m_wordSlots.put(slot, quint32(m_words.size() - 1), textOf);
    // The reference lasts only until the next new word is added, as m_words may then move its
    // elements. keysOf is done with one word before it looks up the next.
    return m_words.back();
}

CatalogWords::Canonical CatalogWords::canonicalOf(QStringView word)
{
    const auto textOf = [&](quint32 at) { return QStringView(m_canonicalTexts[at]); };
    const size_t slot = m_canonicalSlots.slotOf(word, textOf);
    if (m_canonicalSlots.holds(slot)) {
        const quint32 number = m_canonicalSlots.at(slot);
        return {m_canonicalTexts[number], int(number), isMeaningfulWord(word)};
    }
    // The view is of the text's own buffer, which never moves.
    m_canonicalTexts.push_back(word.toString());
    // Grows together with m_canonicalTexts, so a canonical word's number is its index in both.
    m_names.vocabulary.push_back(m_canonicalTexts.back());
    m_canonicalSlots.put(slot, quint32(m_canonicalTexts.size() - 1), textOf);
    return {m_canonicalTexts.back(), int(m_canonicalTexts.size() - 1), isMeaningfulWord(word)};
}

}  // namespace engine
