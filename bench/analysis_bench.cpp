// Analysis of one realistic mailed order against catalogs of growing size, the
// same calls through the kept reference extraction (every row must be the
// same), and extraction alone over 5,000 and 20,000 names. The goals are printed
// beside the figures. peak_MB is the process's peak so far: the sizes run from
// small to large, so it is the peak of the largest catalog yet; for one size
// alone run e.g. --benchmark_filter='AnalyzeOrder/20000'.
#include "engine/analysis_p.h"
#include "engine/canon_p.h"

#include "tests/support/order_generator.h"
#include "tests/support/reference_extract.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

const QString customer = QStringLiteral("Καφέ Μπαρ Η Πλατεία");

std::shared_ptr<const engine::Catalog> catalogOf(const QList<testsupport::GeneratedItem> &generated)
{
    QList<engine::Item> items;
    for (const auto &item : generated)
        items.append(engine::Item({item.code, item.name, {}, {}, item.barcode}));
    return engine::Catalog::fromItems(items);
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

bool sameRows(const QList<engine::Row> &a, const QList<engine::Row> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const engine::Row &x, const engine::Row &y) { return x.toJson() == y.toJson(); });
}

void analyzeWith(benchmark::State &state, engine::Extractor extractor)
{
    const int size = int(state.range(0));
    const auto generated = testsupport::generateCatalog(size);
    const auto catalog = catalogOf(generated);
    const QStringList mail = testsupport::generateOrderMail(generated);
    const engine::Store store;
    QList<engine::Row> rows;
    for (auto _ : state) {
        rows = engine::analyzeWith(extractor, mail, customer, *catalog, store, {});
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows.size());
    state.counters["peak_MB"] = peakMegabytes();
    if (extractor == engine::Extractor(engine::extract)) {
        state.SetLabel(size == 20000
                           ? "goal: under 50 ms on one core, linear in the items; memory no higher than before"
                           : "goal: linear in the items");
        return;
    }
    const QList<engine::Row> fast = engine::analyzeWith(engine::extract, mail, customer, *catalog, store, {});
    if (!sameRows(rows, fast))
        state.SkipWithError("the rows differ from the reference path's");
    state.SetLabel("every row identical to the fast path's");
}

void AnalyzeOrder(benchmark::State &state)
{
    analyzeWith(state, engine::extract);
}
BENCHMARK(AnalyzeOrder)->Arg(2000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void AnalyzeOrderReference(benchmark::State &state)
{
    analyzeWith(state, testsupport::referenceExtract);
}
BENCHMARK(AnalyzeOrderReference)->Arg(2000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The shortlist query of one order line over every active name.
void Extract(benchmark::State &state)
{
    const auto generated = testsupport::generateCatalog(int(state.range(0)));
    const auto catalog = catalogOf(generated);
    const QStringList queries = testsupport::generateOrderLines(generated, 40);
    qsizetype found = 0;
    for (auto _ : state) {
        for (const QString &query : queries)
            found = engine::extract(engine::canon(query), catalog->activeNames(), 15, 60).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["per_query_us"] = benchmark::Counter(
        double(queries.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel("40 queries");
}
BENCHMARK(Extract)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
