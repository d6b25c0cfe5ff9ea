// Opening a mailed order of about 60 lines against 2,000 and 20,000 items: the
// UI thread's busy time (what the clerk waits for) beside the analysis that a
// worker does meanwhile.
#include "app/app_state.h"
#include "app/storage/erp_file.h"
#include "engine/analysis.h"
#include "platform/folders.h"

#include "tests/support/coro.h"
#include "tests/support/order_generator.h"
#include "tests/support/secret_stores.h"
#include "tests/support/xlsx_builder.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <ctime>

namespace {

// Counts only the CPU time of the calling thread, so time spent waiting and work done on other
// threads are left out.
double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}

QByteArray itemsWorkbook(const QList<testsupport::GeneratedItem> &items)
{
    QList<QStringList> rows{{QStringLiteral("Κωδικός"), QStringLiteral("Περιγραφή"), QStringLiteral("Barcode")}};
    for (const testsupport::GeneratedItem &item : items)
        rows.append({item.code, item.name, item.barcode});
    return testsupport::xlsxFromRows(rows);
}

void OpenOrder(benchmark::State &state)
{
    using testsupport::runTask;
    // Declared before the state, so the folder is removed only after the state is destroyed. The
    // override has to come before the state starts, so that it works in this folder.
    QTemporaryDir folder;
    platform::overrideFolders(platform::Folders{folder.path(), folder.path(), folder.path()});
    const auto generated = testsupport::generateCatalog(int(state.range(0)));
    const QStringList mail = testsupport::generateOrderMail(generated);
    app::AppState app(app::StateServices{.secretStore = std::make_unique<testsupport::MemorySecretStore>()});
    // The items go in before the mail is added, and the header opened below is the first of the
    // scans that follow from that text.
    runTask(app.init());
    runTask(app.importFile(app::ErpFile::items, QStringLiteral("items.xlsx"), itemsWorkbook(generated)));
    runTask(app.addText(mail.join(u'\n')));
    const mail::MailHeader header = app.scans().value(0);

    double uiThread = 0;
    double rows = 0;
    for (auto _ : state) {
        // Read on the thread that runs the task, so a worker's share of the opening is missing
        // from this sum but still counts in the benchmark's own wall time.
        const double before = threadCpuMilliseconds();
        const std::shared_ptr<app::Order> order = runTask(app.open(header));
        uiThread += threadCpuMilliseconds() - before;
        rows = double(order->rows.size());
    }
    // One analysis of the same mail, run directly on this thread after the loop and timed by the
    // wall clock; it is not part of the benchmark's time.
    QElapsedTimer analysis;
    analysis.start();
    const auto analysed = engine::analyze(mail, std::nullopt, *app.catalog(), app.store(), {});
    state.counters["worker_ms"] = double(analysis.nsecsElapsed()) / 1e6;
    state.counters["ui_thread_ms"] = uiThread / double(state.iterations());
    state.counters["rows"] = rows;
    benchmark::DoNotOptimize(analysed);
    // Lifts the override while the folder still exists; the run with the other size sets its own.
    platform::overrideFolders(std::nullopt);
}
BENCHMARK(OpenOrder)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
