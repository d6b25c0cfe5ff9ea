/*
 * Scores every choice against the query with tokenSetRatio, keeps those at or above the cut-off
 * and returns the best ones in order. The word sets come from a cache shared by all calls and
 * guarded by a mutex, so only the first call on a list pays for splitting it.
 */
#include "tests/support/reference_extract.h"

#include <QMutex>
#include <algorithm>
#include <map>
#include <vector>

namespace testsupport {

namespace {

// The word sets of each list of choices, split once as the old choices did.
// A list is known by its shared words, which the kept copy holds alive.
const std::vector<engine::WordSet> &setsOf(const engine::Choices &choices)
{
    struct Entry {
        engine::Choices choices;
        std::vector<engine::WordSet> sets;
    };
    static QMutex guard;
    static std::map<const engine::ChoiceWords *, Entry> known;
    const QMutexLocker lock(&guard);
    const auto found = known.find(&choices.words());
    if (found != known.end())
        return found->second.sets;
    // Map nodes do not move and a filled entry is not changed again, so the returned reference
    // stays good after the lock is released.
    Entry &entry = known.emplace(&choices.words(), Entry{choices, {}}).first->second;
    for (const QString &text : choices.texts())
        entry.sets.emplace_back(text);
    return entry.sets;
}

}  // namespace

QList<engine::Match> referenceExtract(QStringView query, const engine::Choices &choices, qsizetype limit,
                                      double scoreCutoff)
{
    const engine::WordSet querySet(query);
    const std::vector<engine::WordSet> &sets = setsOf(choices);
    QList<engine::Match> hits;
    for (qsizetype index = 0; index < choices.size(); ++index) {
        const double score = engine::tokenSetRatio(querySet, sets[size_t(index)]);
        if (score >= scoreCutoff)
            hits.append(engine::Match{choices.texts()[index], score, index});
    }
    const auto better = [](const engine::Match &x, const engine::Match &y) {
        return x.score != y.score ? x.score > y.score : x.index < y.index;
    };
    // Keeps the middle iterator within the list: with 3 hits, limits of -1, 2 and 10 keep 0, 2 and
    // 3.
    const qsizetype kept = std::clamp<qsizetype>(limit, 0, hits.size());
    std::partial_sort(hits.begin(), hits.begin() + kept, hits.end(), better);
    hits.resize(kept);
    return hits;
}

}  // namespace testsupport
