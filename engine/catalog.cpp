/*
 * Builds a catalog from a list of items and answers lookups on it by position. Building stores the
 * items first, since the code table, code index, name choices and vocabulary are all made from
 * that stored list and refer to it by position. A code lookup goes through positionOf, which
 * byCode, applyPerBox and, by way of byCode, boxesPieces rely on. Changing pieces per box works on
 * a copy, so a catalog already handed out stays as it was.
 */
#include "engine/catalog.h"

#include "engine/catalog_code_index_p.h"
#include "engine/fuzzy_choices_p.h"
#include "engine/position_slots_p.h"
#include "engine/row.h"
#include "engine/text_keys.h"
#include "engine/white_space.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool isVocabularyWord(const QString &word)
{
    // One character outside A–Z and Α–Ω, such as a digit or an accented capital, rules out the
    // whole word.
    return word.size() >= 4 && std::all_of(word.begin(), word.end(), [](QChar c) {
               return (c >= u'A' && c <= u'Z') || (c >= u'Α' && c <= u'Ω');
           });
}

// The active names' words, in text order already.
Vocabulary vocabularyOf(const Choices &activeNames)
{
    Vocabulary vocab;
    for (const QString &word : activeNames.words().vocabulary()) {
        if (isVocabularyWord(word)) {
            vocab.words.insert(word);
            // Appending in the order the words arrive is what keeps each letter's list sorted.
            vocab.byFirst[word.front()].append(word);
        }
    }
    return vocab;
}

// r(x): two decimals, halves away from zero. A quantity beyond what a double
// holds to the hundredth is no quantity.
std::optional<double> roundedQuantity(double x)
{
    // 0.125 gives 12.5, rounds to 13 and comes back as 0.13; -0.125 gives -0.13.
    const double hundredths = std::round(x * 100);
    if (!std::isfinite(hundredths) || std::fabs(hundredths) > 9007199254740992.0)
        return std::nullopt;
    return hundredths / 100;
}

}  // namespace

std::shared_ptr<const Catalog> Catalog::fromItems(QList<Item> items)
{
    return fromItems(std::move(items), std::nullopt);
}

std::shared_ptr<const Catalog> Catalog::fromItems(QList<Item> items, std::optional<NumberedWords> canonicalNames)
{
    std::shared_ptr<Catalog> catalog(new Catalog);
    catalog->m_items = std::move(items);
    // From here on the items are read through this reference, as the parameter has been moved
    // from.
    const QList<Item> &all = catalog->m_items;
    auto byCode = std::make_shared<PositionSlots>(size_t(all.size()));
    // The table stores positions only, so it needs this to read the code behind a position when it
    // compares keys.
    const auto codeAt = [&](quint32 at) { return QStringView(all[at].code()); };
    QStringList names;
    names.reserve(all.size());
    for (qsizetype at = 0; at < all.size(); ++at) {
        const Item &item = all[at];
        catalog->m_everyPosition.append(at);
        // A later row of a code takes the place of the earlier one.
        byCode->put(byCode->slotOf(item.code(), codeAt), quint32(at), codeAt);
        // Inactive items add their name too, so a name's index equals its item's position and
        // m_active can select from the names.
        names.append(item.cname());
        if (item.active())
            catalog->m_active.append(at);
    }
    catalog->m_byCode = std::move(byCode);
    catalog->m_codeIndex = std::make_shared<const CodeIndex>(all);
    catalog->m_names =
        canonicalNames
            ? std::make_shared<const Choices>(names, std::make_shared<const ChoiceWords>(std::move(*canonicalNames)))
            : std::make_shared<const Choices>(names);
    // With every item active, m_active is 0, 1, 2 and so on, so the full list already matches
    // active() index for index.
    catalog->m_activeNames = catalog->m_active.size() == all.size()
                                 ? catalog->m_names
                                 : std::make_shared<const Choices>(*catalog->m_names, catalog->m_active);
    catalog->m_vocab = vocabularyOf(*catalog->m_activeNames);
    return catalog;
}

std::optional<qsizetype> Catalog::positionOf(QStringView code) const
{
    // slotOf gives a slot for an unknown code too; only holds tells whether an item is there.
    const size_t slot = m_byCode->slotOf(code, [&](quint32 at) { return QStringView(m_items[at].code()); });
    return m_byCode->holds(slot) ? std::optional<qsizetype>(m_byCode->at(slot)) : std::nullopt;
}

const Item *Catalog::byCode(const QString &code) const
{
    const std::optional<qsizetype> at = positionOf(code);
    return at ? &m_items[*at] : nullptr;
}

ItemsView Catalog::codeIndex(const QString &key) const
{
    // The index reads most key texts out of the items, so it has to be given this catalog's own
    // list.
    const std::span<const qsizetype> positions = m_codeIndex->find(key, m_items);
    return {m_items, positions.data(), qsizetype(positions.size())};
}

QString Catalog::codeKey(const QString &code)
{
    // Most codes are their own key, which is then shared.
    QString key = norm(code);
    if (std::find(key.cbegin(), key.cend(), u' ') != key.cend())
        key.remove(u' ');
    return key;
}

std::shared_ptr<const Catalog> Catalog::applyPerBox(const PerBoxMap &perBox) const
{
    // Every index holds positions, so the copy shares them all and only the
    // list of items is copied (the items' texts are shared too).
    std::shared_ptr<Catalog> changed(new Catalog(*this));
    for (auto entry = perBox.constBegin(); entry != perBox.constEnd(); ++entry) {
        // For a code on several rows this is the last row, so the earlier rows keep their pieces
        // per box.
        const std::optional<qsizetype> at = positionOf(entry.key());
        const auto value = validPiecesPerBox(entry.value());
        if (at && value)
            changed->m_items[*at] = m_items[*at].withPiecesPerBox(value);
    }
    return changed;
}

BoxesPieces Catalog::boxesPieces(const QString &code, QStringView qty, QStringView unit) const
{
    const auto q = readDecimal(qty);
    if (!q)
        return {};
    const Item *item = byCode(code);
    // An unknown code has no pieces per box, yet the quantity is still returned in its own unit.
    const std::optional<double> p = item ? item->piecesPerBox() : std::nullopt;
    // With 12 per box, 2.5 boxes are 30 pieces. The product uses the unrounded quantity: 0.125
    // boxes show as 0.13 but give 1.5 pieces.
    if (unit == unitBoxes)
        return {roundedQuantity(*q), p ? roundedQuantity(*q * *p) : std::nullopt};
    // An item's pieces per box is above 0 whenever present, so this never divides by zero; 10
    // pieces at 12 per box give 0.83 boxes.
    if (unit == unitPieces)
        return {p ? roundedQuantity(*q / *p) : std::nullopt, roundedQuantity(*q)};
    return {};
}

}  // namespace engine
