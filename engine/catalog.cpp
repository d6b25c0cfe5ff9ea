#include "engine/catalog.h"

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

Vocabulary vocabularyOf(const ItemsView &items)
{
    Vocabulary vocab;
    for (const Item &item : items) {
        for (const QString &word : words(item.cname())) {
            if (isVocabularyWord(word))
                vocab.words.insert(word);
        }
    }
    QStringList sorted(vocab.words.begin(), vocab.words.end());
    std::sort(sorted.begin(), sorted.end());
    for (const QString &word : sorted)
        vocab.byFirst[word.front()].append(word);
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
    QStringList activeNames;
    for (qsizetype at = 0; at < all.size(); ++at) {
        const Item &item = all[at];
        catalog->m_everyPosition.append(at);
        catalog->m_byCode.insert(item.code(), at);
        names.append(item.cname());
        if (item.active()) {
            catalog->m_active.append(at);
            activeNames.append(item.cname());
        }
    }
    catalog->indexCodes();
    catalog->m_names = std::make_shared<const Choices>(names);
    catalog->m_activeNames =
        activeNames.size() == names.size() ? catalog->m_names : std::make_shared<const Choices>(activeNames);
    catalog->m_vocab = vocabularyOf(catalog->active());
    return catalog;
}

void Catalog::indexCodes()
{
    struct Entry {
        QString key;
        qsizetype at;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(m_items.size()) * 2);
    for (qsizetype at = 0; at < m_items.size(); ++at) {
        const Item &item = m_items[at];
        const auto ofThisItem = entries.end() - entries.begin();
        for (const QString *code : {&item.code(), &item.aux(), &item.factory(), &item.barcode()}) {
            QString key = codeKey(*code);
            const bool hasDigit = std::any_of(key.begin(), key.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
            const bool listed = std::any_of(entries.begin() + ofThisItem, entries.end(),
                                            [&](const Entry &entry) { return entry.key == key; });
            if (key.size() >= 3 && hasDigit && !listed)
                entries.push_back({std::move(key), at});
        }
    }
    // Grouped by key; within a key the active items first, each group in file order.
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry &x, const Entry &y) {
        if (x.key != y.key)
            return x.key < y.key;
        return m_items[x.at].active() && !m_items[y.at].active();
    });
    m_codeIndex.reserve(qsizetype(entries.size()));
    m_codePositions.reserve(qsizetype(entries.size()));
    for (const Entry &entry : entries) {
        Span &span = m_codeIndex[entry.key];
        if (span.count++ == 0)
            span.first = m_codePositions.size();
        m_codePositions.append(entry.at);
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

QString Catalog::codeKey(QStringView code)
{
    return norm(code).remove(u' ');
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
