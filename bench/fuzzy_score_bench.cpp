// Scoring speed: token-set pairs per second, and extraction over a catalog of
// 20,000 canonical item names against the straightforward reference.
#include "tests/support/order_generator.h"
#include "engine/canon_p.h"
#include "engine/fuzzy_score.h"
#include "tests/support/naive_fuzzy.h"

#include <benchmark/benchmark.h>
#include <algorithm>

namespace {

// Four benchmarks share one set of data, built at the first call and only read afterwards:
// generated item names and order lines, all passed through engine::canon before scoring. One
// scores single pairs. The other three send the same queries, with limit 15 and cutoff 60, through
// engine::extract on prepared choices, through engine::extract on the plain names and through the
// naive scan, so their times compare directly.
struct Fixture {
    QStringList names;
    engine::Choices choices;
    QStringList queries;
};

const Fixture &fixture()
{
    static const Fixture built = [] {
        Fixture f;
        const auto items = testsupport::generateCatalog(20000);
        for (const auto &item : items)
            f.names.append(engine::canon(item.name));
        f.choices = engine::Choices(f.names);
        for (const QString &line : testsupport::generateOrderLines(items, 64))
            f.queries.append(engine::canon(line));
        return f;
    }();
    return built;
}

// Scores every choice and sorts only those at or above the cutoff. The stable sort leaves equal
// scores in catalog order. The resize takes the smaller of limit and hits, because with 3 hits and
// limit 15 a plain resize would add 12 empty matches.
QList<engine::Match> naiveExtract(const QString &query, const QStringList &choices, qsizetype limit, double cutoff)
{
    QList<engine::Match> hits;
    for (qsizetype i = 0; i < choices.size(); ++i) {
        const double score = testsupport::naiveTokenSetRatio(query, choices[i]);
        if (score >= cutoff)
            hits.append({choices[i], score, i});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const auto &x, const auto &y) { return x.score > y.score; });
    hits.resize(std::min<qsizetype>(limit, hits.size()));
    return hits;
}

void TokenSetRatioPairs(benchmark::State &state)
{
    // Fetched before the loop, so building the catalog is not timed.
    const auto &f = fixture();
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::tokenSetRatio(f.queries[i % f.queries.size()], f.names[i % f.names.size()]));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TokenSetRatioPairs);

void ExtractOver20000(benchmark::State &state)
{
    const auto &f = fixture();
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::extract(f.queries[i++ % f.queries.size()], f.choices, 15, 60));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ExtractOver20000)->Unit(benchmark::kMillisecond);

void ExtractOver20000Unprepared(benchmark::State &state)
{
    const auto &f = fixture();
    qsizetype i = 0;
    // The plain names go in here, so any preparation extract makes of them is timed at every
    // iteration.
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::extract(f.queries[i++ % f.queries.size()], f.names, 15, 60));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ExtractOver20000Unprepared)->Unit(benchmark::kMillisecond);

void NaiveExtractOver20000(benchmark::State &state)
{
    const auto &f = fixture();
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(naiveExtract(f.queries[i++ % f.queries.size()], f.names, 15, 60));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NaiveExtractOver20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
