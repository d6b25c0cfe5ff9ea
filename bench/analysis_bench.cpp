// Analysis of one realistic mailed order against catalogs of growing size; at
// 20,000 items beside the previous extraction in the same run, the two taking
// turns; the same calls through the kept reference extraction (every row must
// be the same); and extraction alone over 5,000 and 20,000 names. The goals
// are printed beside the figures; bench/instructions.sh counts the
// instructions of one analysis. peak_MB is the process's peak so far: the
// sizes run from small to large, so it is the peak of the largest catalog yet;
// for one size alone run e.g. --benchmark_filter='AnalyzeOrder/20000'.
#include "engine/analysis_p.h"
#include "engine/canon_p.h"
#include "engine/row_json.h"

#include "tests/support/order_generator.h"
#include "tests/support/previous_extract.h"
#include "tests/support/reference_extract.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <algorithm>
#include <cstdlib>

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
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const engine::Row &x, const engine::Row &y) {
        return engine::rowToJson(x) == engine::rowToJson(y);
    });
}

// A catalog of one size with its order, made once for all the runs that the
// harness makes of a benchmark, so that the peak is that of one catalog.
struct Setup {
    int size = 0;
    QList<testsupport::GeneratedItem> generated;
    std::shared_ptr<const engine::Catalog> catalog;
    QStringList mail;
};

const Setup &setupOf(int size)
{
    static std::unique_ptr<Setup> last;
    if (!last || last->size != size) {
        last.reset();
        last = std::make_unique<Setup>();
        last->size = size;
        last->generated = testsupport::generateCatalog(size);
        last->catalog = catalogOf(last->generated);
        last->mail = testsupport::generateOrderMail(last->generated);
    }
    return *last;
}

void analyzeWith(benchmark::State &state, engine::Extractor extractor)
{
    const int size = int(state.range(0));
    const Setup &setup = setupOf(size);
    const engine::Catalog &catalog = *setup.catalog;
    const QStringList &mail = setup.mail;
    const engine::Store store;
    QList<engine::Row> rows;
    for (auto _ : state) {
        rows = engine::analyzeWith(extractor, mail, customer, catalog, store, {});
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows.size());
    state.counters["peak_MB"] = peakMegabytes();
    if (extractor == engine::Extractor(engine::extract)) {
        state.SetLabel(size == 20000 ? "goal: under 50 ms on one core, linear in the items; peak at most 36.8 MB"
                                     : "goal: linear in the items");
        return;
    }
    const QList<engine::Row> fast = engine::analyzeWith(engine::extract, mail, customer, catalog, store, {});
    if (!sameRows(rows, fast))
        state.SkipWithError("the rows differ from the reference path's");
    state.SetLabel("every row identical to the fast path's");
}

void AnalyzeOrder(benchmark::State &state)
{
    analyzeWith(state, engine::extract);
}
BENCHMARK(AnalyzeOrder)->Arg(2000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Today's analysis and the same with the previous extraction, timed in turns
// in one run so that both meet the same load; the ratio is the median of the
// pairs' ratios.
void AnalyzeOrderBesidePrevious(benchmark::State &state)
{
    const Setup &setup = setupOf(int(state.range(0)));
    const engine::Catalog &catalog = *setup.catalog;
    const QStringList &mail = setup.mail;
    const engine::Store store;
    const auto timed = [&](engine::Extractor extractor) {
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(engine::analyzeWith(extractor, mail, customer, catalog, store, {}));
        return double(clock.nsecsElapsed()) / 1e6;
    };
    std::vector<double> ours;
    std::vector<double> previous;
    std::vector<double> ratios;
    for (auto _ : state) {
        const bool oursFirst = ours.size() % 2 == 0;
        const double first = timed(oursFirst ? engine::Extractor(engine::extract) : testsupport::previousExtract);
        const double second = timed(oursFirst ? testsupport::previousExtract : engine::Extractor(engine::extract));
        ours.push_back(oursFirst ? first : second);
        previous.push_back(oursFirst ? second : first);
        ratios.push_back(ours.back() / previous.back());
    }
    const QList<engine::Row> reference =
        engine::analyzeWith(testsupport::referenceExtract, mail, customer, catalog, store, {});
    if (!sameRows(engine::analyzeWith(engine::extract, mail, customer, catalog, store, {}), reference)
        || !sameRows(engine::analyzeWith(testsupport::previousExtract, mail, customer, catalog, store, {}), reference))
        state.SkipWithError("the rows differ from the reference path's");
    state.counters["ms"] = median(ours);
    state.counters["previous_ms"] = median(previous);
    state.counters["ratio"] = median(ratios);
    state.SetLabel("goal: ratio at most 0.5; every row identical to the reference path's");
}
BENCHMARK(AnalyzeOrderBesidePrevious)->Arg(20000)->Iterations(31)->Unit(benchmark::kMillisecond);

void AnalyzeOrderReference(benchmark::State &state)
{
    analyzeWith(state, testsupport::referenceExtract);
}
BENCHMARK(AnalyzeOrderReference)->Arg(2000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The shortlist query of one order line over every active name.
void Extract(benchmark::State &state)
{
    const Setup &setup = setupOf(int(state.range(0)));
    const auto &catalog = setup.catalog;
    const QStringList queries = testsupport::generateOrderLines(setup.generated, 40);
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

// Runs the bench's analysis a given number of times and nothing else, so that
// bench/instructions.sh can count its instructions under callgrind.
const QString countMode = QStringLiteral("--analyses");

// Out of line: the script counts the instructions inside it only, after one
// analysis that has compiled the expressions.
[[gnu::noinline]] qsizetype countedAnalyses(const Setup &setup, int count)
{
    const engine::Store store;
    qsizetype rows = 0;
    for (int run = 0; run < count; ++run)
        rows += engine::analyze(setup.mail, customer, *setup.catalog, store, {}).size();
    return rows;
}

int analyzeForCounting(int size, int count)
{
    const Setup &setup = setupOf(size);
    const engine::Store store;
    const qsizetype warm = engine::analyze(setup.mail, customer, *setup.catalog, store, {}).size();
    return warm > 0 && countedAnalyses(setup, count) == warm * count ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && QString::fromLocal8Bit(argv[1]) == countMode)
        return analyzeForCounting(std::atoi(argv[2]), std::atoi(argv[3]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
