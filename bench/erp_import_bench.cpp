// The ERP import of 20,000 items, from the clerk's choice of the workbook to a
// catalog the order page can use: the whole time and the CPU time of the UI
// thread in it (the rest runs in background workers); with the argument 1, the
// longest time the UI thread's event loop did not turn instead, measured by a
// 1 ms timer whose own wake-ups would swamp the CPU figure.
#include "app/app_state.h"
#include "engine/catalog.h"
#include "tests/support/order_generator.h"
#include "platform/folders.h"
#include "tests/support/coro.h"
#include "tests/support/secret_stores.h"
#include "tests/support/xlsx_builder.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <optional>

namespace {

constexpr int itemCount = 20000;

QByteArray itemsWorkbook()
{
    QList<QStringList> rows{{QStringLiteral("Κωδικός"), QStringLiteral("Περιγραφή"), QStringLiteral("Barcode"),
                             QStringLiteral("Τεμ/Κιβώτιο")}};
    for (const auto &item : testsupport::generateCatalog(itemCount))
        rows.append({item.code, item.name, item.barcode, QString::number(item.perBox)});
    return testsupport::xlsxFromRows(rows);
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The longest gap between two turns of the event loop while it runs.
class StallWatch {
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longestMs = std::max(m_longestMs, double(m_clock.nsecsElapsed()) / 1e6);
            m_clock.restart();
        });
        m_clock.start();
        m_timer.start();
    }
    double longestMs() const { return m_longestMs; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_longestMs = 0;
};

void ImportItemsToCatalog(benchmark::State &state)
{
    QTemporaryDir folder;
    platform::overrideFolders(platform::Folders{folder.path(), folder.path(), folder.path()});
    const QByteArray workbook = itemsWorkbook();
    app::AppState app(app::StateServices{.secretStore = std::make_unique<testsupport::MemorySecretStore>()});
    testsupport::runTask(app.init());

    const bool watched = state.range(0) == 1;
    double uiMs = 0;
    double stallMs = 0;
    for (auto _ : state) {
        std::optional<StallWatch> watch;
        if (watched)
            watch.emplace();
        const double before = threadCpuMs();
        testsupport::runTask(app.importFile(app::ErpFile::items, QStringLiteral("είδη.xlsx"), workbook));
        uiMs += threadCpuMs() - before;
        if (watch)
            stallMs = std::max(stallMs, watch->longestMs());
        if (!app.catalog() || app.catalog()->items().size() != itemCount)
            state.SkipWithError("the catalog did not load");
    }
    platform::overrideFolders(std::nullopt);
    state.counters["items"] = itemCount;
    if (watched)
        state.counters["longest_ui_stall_ms"] = stallMs;
    else
        state.counters["ui_thread_cpu_ms"] = uiMs / double(state.iterations());
}
BENCHMARK(ImportItemsToCatalog)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
