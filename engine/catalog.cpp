#include "engine/catalog.h"

#include "engine/fuzzy_choices_p.h"
#include "engine/row.h"
#include "engine/text_keys.h"
#include "engine/white_space.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool isVocabularyWord(const QString &word)
{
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
            vocab.byFirst[word.front()].append(word);
        }
    }
    return vocab;
}

// r(x): two decimals, halves away from zero. A quantity beyond what a double
// holds to the hundredth is no quantity.
std::optional<double> roundedQuantity(double x)
{
    const double hundredths = std::round(x * 100);
    if (!std::isfinite(hundredths) || std::fabs(hundredths) > 9007199254740992.0)
        return std::nullopt;
    return hundredths / 100;
}

}  // namespace

std::shared_ptr<const Catalog> Catalog::fromItems(QList<Item> items)
{
    std::shared_ptr<Catalog> catalog(new Catalog);
    catalog->m_items = std::move(items);
    const QList<Item> &all = catalog->m_items;
    catalog->m_byCode.reserve(all.size());
    QStringList names;
    names.reserve(all.size());
    for (qsizetype at = 0; at < all.size(); ++at) {
        const Item &item = all[at];
        catalog->m_everyPosition.append(at);
        catalog->m_byCode.insert(item.code(), at);
        names.append(item.cname());
        if (item.active())
            catalog->m_active.append(at);
    }
    catalog->indexCodes();
    catalog->m_names = std::make_shared<const Choices>(names);
    catalog->m_activeNames = catalog->m_active.size() == all.size()
                                 ? catalog->m_names
                                 : std::make_shared<const Choices>(*catalog->m_names, catalog->m_active);
    catalog->m_vocab = vocabularyOf(*catalog->m_activeNames);
    return catalog;
}

void Catalog::indexCodes()
{
    // Grouped by key in a first pass that counts, so that no key is sorted;
    // within a key the active items come first, each group in file order.
    struct Entry {
        qsizetype group;
        qsizetype at;
    };
    struct Group {
        qsizetype active = 0;
        qsizetype inactive = 0;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(m_items.size()) * 2);
    std::vector<Group> groups;
    // Until the groups are laid out, a span's first holds its group's number.
    m_codeIndex.reserve(m_items.size());
    QStringList itemKeys;
    for (qsizetype at = 0; at < m_items.size(); ++at) {
        const Item &item = m_items[at];
        itemKeys.clear();
        for (const QString *code : {&item.code(), &item.aux(), &item.factory(), &item.barcode()}) {
            QString key = codeKey(*code);
            const bool hasDigit = std::any_of(key.cbegin(), key.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
            if (key.size() < 3 || !hasDigit || itemKeys.contains(key))
                continue;
            auto found = m_codeIndex.constFind(key);
            if (found == m_codeIndex.constEnd()) {
                found = m_codeIndex.insert(key, {qsizetype(groups.size()), 0});
                groups.emplace_back();
            }
            Group &group = groups[size_t(found->first)];
            ++(item.active() ? group.active : group.inactive);
            entries.push_back({found->first, at});
            itemKeys.append(std::move(key));
        }
    }
    std::vector<qsizetype> nextActive(groups.size());
    std::vector<qsizetype> nextInactive(groups.size());
    qsizetype first = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        nextActive[g] = first;
        nextInactive[g] = first + groups[g].active;
        first += groups[g].active + groups[g].inactive;
    }
    for (Span &span : m_codeIndex) {
        const auto g = size_t(span.first);
        span = {nextActive[g], groups[g].active + groups[g].inactive};
    }
    m_codePositions.resize(first);
    for (const Entry &entry : entries) {
        qsizetype &next =
            m_items[entry.at].active() ? nextActive[size_t(entry.group)] : nextInactive[size_t(entry.group)];
        m_codePositions[next++] = entry.at;
    }
}

const Item *Catalog::byCode(const QString &code) const
{
    const auto found = m_byCode.constFind(code);
    return found == m_byCode.constEnd() ? nullptr : &m_items[*found];
}

ItemsView Catalog::codeIndex(const QString &key) const
{
    const Span span = m_codeIndex.value(key);
    return {m_items, m_codePositions.constData() + span.first, span.count};
}

QString Catalog::codeKey(const QString &code)
{
    // Most codes are their own key, which is then shared.
    QString key = norm(code);
    if (key.contains(u' '))
        key.remove(u' ');
    return key;
}

std::shared_ptr<const Catalog> Catalog::applyPerBox(const PerBoxMap &perBox) const
{
    // Every index holds positions, so the copy shares them all and only the
    // list of items is copied (the items' texts are shared too).
    std::shared_ptr<Catalog> changed(new Catalog(*this));
    for (auto entry = perBox.constBegin(); entry != perBox.constEnd(); ++entry) {
        const auto found = m_byCode.constFind(entry.key());
        const auto value = validPiecesPerBox(entry.value());
        if (found != m_byCode.constEnd() && value)
            changed->m_items[*found] = m_items[*found].withPiecesPerBox(value);
    }
    return changed;
}

BoxesPieces Catalog::boxesPieces(const QString &code, QStringView qty, QStringView unit) const
{
    const auto q = readDecimal(qty);
    if (!q)
        return {};
    const Item *item = byCode(code);
    const std::optional<double> p = item ? item->piecesPerBox() : std::nullopt;
    if (unit == unitBoxes)
        return {roundedQuantity(*q), p ? roundedQuantity(*q * *p) : std::nullopt};
    if (unit == unitPieces)
        return {p ? roundedQuantity(*q / *p) : std::nullopt, roundedQuantity(*q)};
    return {};
}

}  // namespace engine
