// The statistics file at its cap of 20,000 records: reading it (every report
// does) and recording one more order (rewrites it whole, synced to disk), through
// the central state as the screens call them, and the reports over the records
// read. Besides time, the peak of heap
// memory in use during one call, above what was in use before it, counted by
// wrapping the C library's allocator (Qt and the standard library both end there).
#include "app/app_state.h"
#include "app/stats/customer_history.h"
#include "app/stats/late_customers.h"
#include "app/stats/stats_queries.h"
#include "app/stats/stats_totals.h"
#include "platform/atomic_file.h"
#include "platform/folders.h"
#include "tests/support/coro.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/order_generator.h"
#include "tests/support/secret_stores.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <malloc.h>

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

using testsupport::runTask;

constexpr int recordCount = app::StatsFile::maxRecords;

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

struct Fixture {
    Fixture()
    {
        platform::overrideFolders(platform::Folders{folder.path(), folder.path(), folder.path()});
        {
            app::Storage storage(std::make_unique<testsupport::MemorySecretStore>());
            runTask(storage.init());
            runTask(storage.writeJson(QStringLiteral("settings"), platform::Json{{"demo", false}}));
        }
        state = std::make_unique<app::AppState>(std::make_unique<testsupport::MemorySecretStore>());
        runTask(state->init());
        orders = generateOrders(recordCount + 1000);
        // In the program's own record form, as its recordings leave the file.
        platform::Json records = platform::Json::array();
        const QDateTime start(QDate(2025, 1, 1), QTime(8, 0));
        for (int k = 0; k < recordCount; ++k) {
            const app::Order &order = orders[k];
            stats.append(app::OrderStat::of(order.header.id, start.addSecs(k * 1500), order.customer->name,
                                            order.customer->code, app::repFromBody(order.read.content),
                                            app::orderSource(order.header.id), QStringLiteral("sent"), order.rows,
                                            order.delivery));
            records.push_back(stats.last().toJson());
        }
        platform::writeFileAtomically(app::StatsFile::path(folder.path()), platform::encodeJson(records));
    }

    QTemporaryDir folder;
    std::unique_ptr<app::AppState> state;
    QList<app::Order> orders;
    // The records of the file as first written (recordings change the file).
    QList<app::OrderStat> stats;
};

Fixture &fixture()
{
    static Fixture built;
    return built;
}

// Heap in use at the start of a call and the most in use during it.
struct HeapWatch {
    HeapWatch() : before(heapInUse.load()) { heapPeak = before; }
    double peakMegabytes() const { return double(heapPeak.load() - before) / 1e6; }
    long long before;
};

void LoadStats(benchmark::State &state)
{
    Fixture &f = fixture();
    double peak = 0;
    qsizetype loaded = 0;
    for (auto _ : state) {
        const HeapWatch watch;
        const QList<app::OrderStat> records = runTask(f.state->loadStats());
        peak = std::max(peak, watch.peakMegabytes());
        loaded = records.size();
        benchmark::DoNotOptimize(records);
    }
    state.counters["records"] = double(loaded);
    state.counters["file_MB"] = double(QFileInfo(app::StatsFile::path(f.folder.path())).size()) / 1e6;
    state.counters["peak_heap_MB"] = peak;
}
BENCHMARK(LoadStats)->Unit(benchmark::kMillisecond)->Iterations(20);

// Each call records a new order: the file stays at the cap and drops its oldest.
void RecordStat(benchmark::State &state)
{
    Fixture &f = fixture();
    double peak = 0;
    int next = recordCount;
    for (auto _ : state) {
        const HeapWatch watch;
        runTask(f.state->_recordStat(f.orders[next++ % f.orders.size()], QStringLiteral("export")));
        peak = std::max(peak, watch.peakMegabytes());
    }
    state.counters["records"] = double(runTask(f.state->loadStats()).size());
    state.counters["peak_heap_MB"] = peak;
}
BENCHMARK(RecordStat)->Unit(benchmark::kMillisecond)->Iterations(20);

// The reports run on the file's records in system local time, as read, a day
// after the newest of them, when the six-month window holds half of the file.
struct Reports {
    Reports() : records(fixture().stats), clock(records.last().time.addDays(1), QTimeZone::systemTimeZone()) {}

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

// The warning before an order is passed on: the newest order again under a new id.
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
