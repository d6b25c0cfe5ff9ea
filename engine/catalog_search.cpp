/*
 * Answers text queries over the catalog and proposes an active item in place of an inactive one. A
 * search first collects items that hold all the query's words, in pool order, and appends fuzzy
 * name matches only when those are few. Both methods work with positions, so the name choices they
 * pass to extract must run index for index with the items they pick from.
 */
#include "engine/catalog.h"

#include "engine/canon_p.h"
#include "engine/white_space.h"

#include <QSet>
#include <algorithm>

namespace engine {

namespace {

// Below this many items holding every word, fuzzy matches of the names follow.
constexpr qsizetype fewHits = 15;
constexpr qsizetype fuzzyCandidates = 30;
constexpr double fuzzyCutoff = 50;
constexpr double alternativeCutoff = 60;

bool holdsEvery(const Item &item, const QStringList &words)
{
    return std::all_of(words.begin(), words.end(), [&](const QString &word) { return item.searchTextHolds(word); });
}

}  // namespace

QList<Item> Catalog::search(QStringView query, qsizetype limit, bool activeOnly) const
{
    const ItemsView pool = activeOnly ? active() : view(m_everyPosition);
    const QString canonical = canon(query);
    const QStringList queryWords = words(canonical);
    // A negative limit counts as 0 and gives an empty result.
    const qsizetype wanted = std::max<qsizetype>(limit, 0);
    QList<qsizetype> hits;
    if (queryWords.isEmpty()) {
        for (qsizetype i = 0; i < std::min(wanted, pool.size()); ++i)
            hits.append(i);
    } else {
        // Scanning stops once the result is full and no fuzzy pass can follow.
        const qsizetype enough = std::max(wanted, fewHits);
        // With a limit of 5 the scan still goes on to 15 hits, because the count also decides
        // whether the fuzzy pass runs. With a limit of 40 and 20 word hits, the result is those 20
        // and nothing fuzzy.
        for (qsizetype i = 0; i < pool.size() && hits.size() < enough; ++i) {
            if (holdsEvery(pool[i], queryWords))
                hits.append(i);
        }
        if (hits.size() < fewHits && !pool.isEmpty()) {
            // Taken before the fuzzy pass, so an item that already matched by words is not listed
            // twice.
            const QSet<qsizetype> found(hits.begin(), hits.end());
            const Choices &names = activeOnly ? *m_activeNames : *m_names;
            for (const Match &candidate : extract(canonical, names, fuzzyCandidates, fuzzyCutoff)) {
                if (!found.contains(candidate.index))
                    hits.append(candidate.index);
            }
        }
    }
    QList<Item> result;
    result.reserve(std::min(wanted, hits.size()));
    for (qsizetype i = 0; i < std::min(wanted, hits.size()); ++i)
        result.append(pool[hits[i]]);
    return result;
}

const Item *Catalog::activeAlternative(const QString &code) const
{
    const Item *item = byCode(code);
    // Null covers an unknown code, an item that is itself active and a catalog without active
    // items; below, it also means that no name reached the cutoff.
    if (!item || item->active() || m_active.isEmpty())
        return nullptr;
    const QList<Match> best = extract(item->cname(), *m_activeNames, 1, alternativeCutoff);
    return best.isEmpty() ? nullptr : &active()[best.first().index];
}

}  // namespace engine
