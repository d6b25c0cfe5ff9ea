// The statistics file with 2,000 records and at its cap of 20,000, through the
// central state as the screens call it: the first read of a run, the reads
// after it (every report and the duplicate check before each send), the
// duplicate check itself, and recording one more order (the file rewritten
// whole, synced to disk) with the UI thread's CPU time for it; then the
// reports over the records read. The records read and the file written are
// checked against the kept previous path, which reads the whole file for
// every use and rewrites it from its own reading. Besides time, the peak of
// heap memory in use during one call above what was in use before it, and
// what the records kept in memory hold, counted by wrapping the C library's
// allocator (Qt and the standard library both end there). Each goal is in its
// label; "ms" is the median of the calls, "growth" the figure over that of
// 2,000 records.
#include "app/app_state.h"
#include "app/stats/customer_history.h"
#include "app/stats/late_customers.h"
#include "app/stats/stats_queries.h"
#include "app/stats/stats_totals.h"
#include "app/storage/json_elements_p.h"
#include "bench/bench_figures.h"
#include "platform/atomic_file.h"
#include "platform/folders.h"
#include "tests/support/coro.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/order_generator.h"
#include "tests/support/secret_stores.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <malloc.h>
#include <map>
#include <vector>

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void __libc_free(void *pointer);
}

namespace {

std::atomic<long long> heapInUse{0};
std::atomic<long long> heapPeak{0};

void *counted(void *pointer)
{
    if (pointer) {
        const long long now = heapInUse += (long long)malloc_usable_size(pointer);
        long long peak = heapPeak.load(std::memory_order_relaxed);
        while (now > peak && !heapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {}
    }
    return pointer;
}

void uncount(void *pointer)
{
    if (pointer)
        heapInUse -= (long long)malloc_usable_size(pointer);
}

}  // namespace

extern "C" {
void *malloc(size_t size)
{
    return counted(__libc_malloc(size));
}
void *calloc(size_t count, size_t size)
{
    return counted(__libc_calloc(count, size));
}
void *realloc(void *pointer, size_t size)
{
    uncount(pointer);
    return counted(__libc_realloc(pointer, size));
}
void *memalign(size_t alignment, size_t size)
{
    return counted(__libc_memalign(alignment, size));
}
void *aligned_alloc(size_t alignment, size_t size)
{
    return counted(__libc_memalign(alignment, size));
}
int posix_memalign(void **pointer, size_t alignment, size_t size)
{
    *pointer = counted(__libc_memalign(alignment, size));
    return *pointer ? 0 : ENOMEM;
}
void free(void *pointer)
{
    uncount(pointer);
    __libc_free(pointer);
}
}

namespace {

using benchfigures::growth;
using benchfigures::millisecondsOf;
using benchfigures::threadCpuMs;
using testsupport::runTask;

// A year of orders of 300 customers, 1 to 12 lines each from a catalog of 2,000
// items, as the file holds them after months of use.
QList<app::Order> generateOrders(int count)
{
    const QList<testsupport::GeneratedItem> catalog = testsupport::generateCatalog(2000);
    QRandomGenerator random(7);
    QList<app::Order> orders;
    for (int k = 0; k < count; ++k) {
        app::Order order;
        order.header.id = k % 5 == 0 ? QStringLiteral("scan:2025%1.jpg").arg(k) : QString::number(100000 + k);
        const int customer = random.bounded(300);
        order.customer = engine::Customer{QStringLiteral("30.%1").arg(customer, 4, 10, QLatin1Char('0')),
                                          QStringLiteral("Κάβα Πελάτης %1 Ο.Ε.").arg(customer)};
        order.read.content = QStringLiteral("Παραγγελία από Μαρία\nΚαλημέρα σας");
        order.delivery = QDate(2025, 1, 1).addDays(k / 60);
        const int lines = 1 + random.bounded(12);
        for (int l = 0; l < lines; ++l) {
            const testsupport::GeneratedItem &item = catalog[random.bounded(catalog.size())];
            engine::Row row;
            row.code = item.code;
            row.name = item.name;
            row.qty = QString::number(1 + random.bounded(24));
            row.unit = random.bounded(2) ? QStringLiteral("ΚΙΒ") : QStringLiteral("ΤΕΜ");
            row.how = QStringLiteral("κωδικός");
            row.score = 80 + random.bounded(21);
            row.pieces = row.qty.toDouble() * (row.unit == QStringLiteral("ΚΙΒ") ? item.perBox : 1);
            order.rows.append(row);
        }
        orders.append(std::move(order));
    }
    return orders;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The previous path: every use read the whole file...
QList<app::OrderStat> referenceRead(const QByteArray &bytes)
{
    QList<app::OrderStat> records;
    const bool whole = app::forEachArrayElement(bytes, [&records](QByteArrayView, platform::Json &&element) {
        if (std::optional<app::OrderStat> stat = app::OrderStat::fromJson(element))
            records.append(std::move(*stat));
    });
    return whole ? records : QList<app::OrderStat>();
}

// ...and every recording rewrote it from that reading: every other element as
// it stood, the record appended, the oldest beyond the cap dropped.
QByteArray referenceRecorded(const QByteArray &bytes, const app::OrderStat &stat)
{
    QList<QByteArrayView> kept;
    app::forEachArrayElement(bytes, [&kept, &stat](QByteArrayView text, platform::Json &&element) {
        if (app::statIdOf(element) != stat.id || !app::OrderStat::fromJson(element))
            kept.append(text);
    });
    QByteArray list = "[";
    for (qsizetype k = std::max<qsizetype>(0, kept.size() + 1 - app::StatsFile::maxRecords); k < kept.size(); ++k)
        list += kept[k].toByteArray() + ',';
    return list + platform::encodeJson(stat.toJson()) + ']';
}

// A support folder with a file of the given number of records, in the
// program's own record form, as its recordings leave the file.
struct Fixture {
    explicit Fixture(int count) : size(count)
    {
        platform::overrideFolders(platform::Folders{folder.path(), folder.path(), folder.path()});
        {
            app::Storage storage(std::make_unique<testsupport::MemorySecretStore>());
            runTask(storage.init());
            runTask(storage.writeJson(QStringLiteral("settings"), platform::Json{{"demo", false}}));
        }
        orders = generateOrders(count + 1000);
        platform::Json records = platform::Json::array();
        const QDateTime start(QDate(2025, 1, 1), QTime(8, 0));
        for (int k = 0; k < count; ++k) {
            const app::Order &order = orders[k];
            stats.append(app::OrderStat::of(order.header.id, start.addSecs(k * 1500), order.customer->name,
                                            order.customer->code, app::repFromBody(order.read.content),
                                            app::orderSource(order.header.id), QStringLiteral("sent"), order.rows,
                                            order.delivery));
            records.push_back(stats.last().toJson());
        }
        platform::writeFileAtomically(path(), platform::encodeJson(records));
        state = freshState();
    }

    QString path() const { return app::StatsFile::path(folder.path()); }

    // A state started on this fixture's folder.
    std::unique_ptr<app::AppState> freshState() const
    {
        platform::overrideFolders(platform::Folders{folder.path(), folder.path(), folder.path()});
        auto started = std::make_unique<app::AppState>(
            app::StateServices{.secretStore = std::make_unique<testsupport::MemorySecretStore>()});
        runTask(started->init());
        return started;
    }

    int size;
    QTemporaryDir folder;
    QList<app::Order> orders;
    // The records of the file as first written (recordings change the file).
    QList<app::OrderStat> stats;
    std::unique_ptr<app::AppState> state;
};

Fixture &fixture(int size)
{
    static std::map<int, std::unique_ptr<Fixture>> built;
    std::unique_ptr<Fixture> &sized = built[size];
    if (!sized)
        sized = std::make_unique<Fixture>(size);
    return *sized;
}

// Heap in use at the start of a call and the most in use during it.
struct HeapWatch {
    HeapWatch() : before(heapInUse.load()) { heapPeak = before; }
    double peakMegabytes() const { return double(heapPeak.load() - before) / 1e6; }
    double heldMegabytes() const { return double(heapInUse.load() - before) / 1e6; }
    long long before;
};

// The first read of a run: a state just started reads the file.
void LoadStatsFirst(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    double peak = 0;
    double held = 0;
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<app::AppState> started = f.freshState();
        state.ResumeTiming();
        const HeapWatch watch;
        QList<app::OrderStat> records;
        ms.push_back(millisecondsOf([&] { records = runTask(started->loadStats()); }));
        peak = std::max(peak, watch.peakMegabytes());
        held = watch.heldMegabytes();
        if (records != referenceRead(fileBytes(f.path())))
            state.SkipWithError("the records differ from the previous path's");
        benchmark::DoNotOptimize(records);
    }
    state.counters["ms"] = benchfigures::median(ms);
    state.counters["records"] = double(f.size);
    state.counters["file_MB"] = double(QFileInfo(f.path()).size()) / 1e6;
    state.counters["peak_heap_MB"] = peak;
    state.counters["held_MB"] = held;
    state.counters["growth"] = growth("LoadStatsFirst", f.size, benchfigures::median(ms));
    state.SetLabel(f.size == app::StatsFile::maxRecords ? "goal: peak for the records at most 150 MB"
                                                        : "records equal to the previous path's");
}
BENCHMARK(LoadStatsFirst)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every later read, as the reports and the duplicate check make them.
void LoadStats(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    runTask(f.state->loadStats());
    std::vector<double> ms;
    qsizetype loaded = 0;
    for (auto _ : state) {
        QList<app::OrderStat> records;
        ms.push_back(millisecondsOf([&] { records = runTask(f.state->loadStats()); }));
        loaded = records.size();
        benchmark::DoNotOptimize(records);
    }
    if (runTask(f.state->loadStats()) != referenceRead(fileBytes(f.path())))
        state.SkipWithError("the records differ from the previous path's");
    state.counters["ms"] = benchfigures::median(ms);
    state.counters["records"] = double(loaded);
    state.counters["growth"] = growth("LoadStats", f.size, benchfigures::median(ms));
    state.SetLabel("after the first read; records equal to the previous path's");
}
BENCHMARK(LoadStats)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(20);

// The check before every send, export and Pylon hand-over: the newest order
// again under a new id, a minute after it.
void DuplicateCheck(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    const app::Order &newest = f.orders[f.size - 1];
    const testsupport::FixedClock clock(f.stats.last().time.addSecs(60), QTimeZone::systemTimeZone());
    f.state->services().clock = &clock;
    runTask(f.state->loadStats());
    auto order = std::make_shared<app::Order>(newest);
    order->header.id = QStringLiteral("again");
    std::vector<double> ms;
    int shared = 0;
    for (auto _ : state) {
        std::optional<app::Duplicate> duplicate;
        ms.push_back(millisecondsOf([&] { duplicate = runTask(f.state->duplicateFor(order)); }));
        shared = duplicate ? duplicate->shared : 0;
    }
    f.state->services().clock = &platform::systemClock();
    if (shared == 0)
        state.SkipWithError("the newest order was not found again");
    state.counters["ms"] = benchfigures::median(ms);
    state.counters["shared"] = shared;
    state.counters["growth"] = growth("DuplicateCheck", f.size, benchfigures::median(ms));
    state.SetLabel(f.size == app::StatsFile::maxRecords ? "goal: at most 20 ms after the first read"
                                                        : "after the first read");
}
BENCHMARK(DuplicateCheck)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(20);

// Each call records a new order: the file at the cap stays there and drops
// its oldest. Each file written is the one the previous path makes of the file
// before it.
void RecordStat(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    runTask(f.state->loadStats());
    double peak = 0;
    std::vector<double> ms;
    double uiMs = 0;
    double worstUiMs = 0;
    int next = f.size;
    int calls = 0;
    bool identical = true;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray before = fileBytes(f.path());
        state.ResumeTiming();
        const HeapWatch watch;
        const double cpuBefore = threadCpuMs();
        ms.push_back(millisecondsOf([&] {
            runTask(f.state->recordStat(f.orders[next++ % f.orders.size()], QStringLiteral("export"),
                                        f.state->clock().now()));
        }));
        const double spent = threadCpuMs() - cpuBefore;
        uiMs += spent;
        worstUiMs = std::max(worstUiMs, spent);
        ++calls;
        peak = std::max(peak, watch.peakMegabytes());
        state.PauseTiming();
        const QByteArray after = fileBytes(f.path());
        const QList<app::OrderStat> written = referenceRead(after);
        identical = identical && !written.isEmpty() && after == referenceRecorded(before, written.last());
        state.ResumeTiming();
    }
    const QList<app::OrderStat> records = runTask(f.state->loadStats());
    if (!identical || records != referenceRead(fileBytes(f.path())))
        state.SkipWithError("the file or the records differ from the previous path's");
    state.counters["ms"] = benchfigures::median(ms);
    state.counters["ui_ms"] = uiMs / calls;
    state.counters["worst_ui_ms"] = worstUiMs;
    state.counters["records"] = double(records.size());
    state.counters["peak_heap_MB"] = peak;
    state.counters["growth"] = growth("RecordStat", f.size, benchfigures::median(ms));
    state.SetLabel(f.size == app::StatsFile::maxRecords ? "goal: at most 600 ms, UI thread at most 16 ms"
                                                        : "file identical to the previous path's");
}
BENCHMARK(RecordStat)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(20);

// The reports run on the file's records in system local time, as read, a day
// after the newest of them, when the six-month window holds half of the file.
struct Reports {
    Reports()
        : records(fixture(app::StatsFile::maxRecords).stats)
        , clock(records.last().time.addDays(1), QTimeZone::systemTimeZone())
    {}

    QList<app::OrderStat> records;
    testsupport::FixedClock clock;
};

Reports &reports()
{
    static Reports built;
    return built;
}

void CustomerHistory(benchmark::State &state)
{
    Reports &r = reports();
    const app::OrderStat &newest = r.records.last();
    int orders = 0;
    for (auto _ : state) {
        const app::CustomerHistory history =
            app::customerHistory(r.records, newest.customer, newest.customerCode, r.clock);
        orders = int(history.orders.size());
        benchmark::DoNotOptimize(history);
    }
    state.counters["customer_orders"] = orders;
}
BENCHMARK(CustomerHistory)->Unit(benchmark::kMillisecond);

void LateCustomers(benchmark::State &state)
{
    Reports &r = reports();
    int late = 0;
    for (auto _ : state) {
        const QList<app::LateCustomer> found = app::lateCustomers(r.records, r.clock);
        late = int(found.size());
        benchmark::DoNotOptimize(found);
    }
    state.counters["late"] = late;
}
BENCHMARK(LateCustomers)->Unit(benchmark::kMillisecond);

// The rule behind the warning before an order is passed on: the newest order
// again under a new id.
void DuplicateOf(benchmark::State &state)
{
    Reports &r = reports();
    const app::OrderStat &newest = r.records.last();
    QStringList codes;
    for (const app::StatItem &item : newest.items)
        codes.append(item.code);
    int shared = 0;
    for (auto _ : state) {
        const auto duplicate =
            app::duplicateOf(r.records, codes, newest.customer, newest.customerCode, QStringLiteral("new"), r.clock);
        shared = duplicate ? duplicate->shared : 0;
        benchmark::DoNotOptimize(duplicate);
    }
    state.counters["shared"] = shared;
}
BENCHMARK(DuplicateOf)->Unit(benchmark::kMillisecond);

void TotalsOf(benchmark::State &state)
{
    Reports &r = reports();
    for (auto _ : state)
        benchmark::DoNotOptimize(app::Totals::of(r.records, r.clock));
}
BENCHMARK(TotalsOf)->Unit(benchmark::kMillisecond);

}  // namespace
