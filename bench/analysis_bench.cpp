// Analysis of one realistic mailed order against catalogs of growing size.
// Peak memory: run one size at a time under /usr/bin/time -v, e.g.
//   --benchmark_filter='AnalyzeOrder/20000'.
#include "bench/catalog_generator.h"
#include "engine/analysis.h"

#include <benchmark/benchmark.h>
#include <map>

namespace {

std::shared_ptr<const engine::Catalog> catalogOf(int size)
{
    static std::map<int, std::shared_ptr<const engine::Catalog>> built;
    auto &catalog = built[size];
    if (!catalog) {
        QList<engine::Item> items;
        for (const auto &generated : bench::generateCatalog(size))
            items.append(engine::Item({generated.code, generated.name, {}, {}, generated.barcode}));
        catalog = engine::Catalog::fromItems(items);
    }
    return catalog;
}

void AnalyzeOrder(benchmark::State &state)
{
    const int size = int(state.range(0));
    const auto catalog = catalogOf(size);
    const QStringList mail = bench::generateOrderMail(bench::generateCatalog(size));
    const engine::Store store;
    qsizetype rows = 0;
    for (auto _ : state) {
        const auto result = engine::analyze(mail, QStringLiteral("Καφέ Μπαρ Η Πλατεία"), *catalog, store, {});
        rows = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["rows"] = double(rows);
    state.counters["lines"] = double(mail.size());
}
BENCHMARK(AnalyzeOrder)->Arg(2000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
