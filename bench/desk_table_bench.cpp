// The desktop order table over a 400-row order read from a 400-line mail: what
// one edit and one arrow key cost the UI thread, repaint included, beside the
// goal of one frame.
#include "app/app_state.h"
#include "bench/bench_waits.h"
#include "platform/folders.h"
#include "ui/common/assets.h"
#include "ui/common/theme.h"
#include "ui/order/desk_order_view.h"
#include "ui/order/order_page.h"
#include "ui/screen_registry.h"

#include "tests/support/coro.h"
#include "tests/support/secret_stores.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int orderRows = 400;
// A screen at 60 Hz draws a frame every 16.7 ms.
constexpr double frameGoalMs = 16;

// An order page on show with its table selected half way down, built anew for each benchmark
// function and outside its timed steps. The page holds on to the state, so it is declared after it
// and goes first.
struct DeskFixture {
    QTemporaryDir folder;
    app::AppState state{app::StateServices{.secretStore = std::make_unique<testsupport::MemorySecretStore>()}};
    std::unique_ptr<ui::OrderPage> page;
    ui::DeskOrderView *desk = nullptr;

    DeskFixture()
    {
        // Set before init(), so that what it reads or writes through these folders stays in the
        // temporary one.
        platform::overrideFolders(platform::Folders{folder.path(), folder.path(), folder.path()});
        testsupport::runTask(state.init());
        const mail::MailHeader entry = state.allMails().value(0);
        const std::shared_ptr<app::Order> opened = testsupport::runTask(state.open(entry));
        // A copy, because the rows of the opened order are still the source while those of the
        // copy are cleared and filled again.
        auto order = std::make_shared<app::Order>(*opened);
        order->rows.clear();
        order->read.lines.clear();
        for (int i = 0; i < orderRows; ++i) {
            // The opened rows are repeated in turn until there are 400: with 12 of them, i = 13
            // takes row 1. The opened order must have at least one row, or the remainder has no
            // divisor.
            engine::Row row = opened->rows[i % opened->rows.size()];
            // The quantity runs from 1 to 9 and the number at the end makes every line different,
            // even where the same row is repeated.
            row.src = QStringLiteral("%1 κιβ %2 #%3").arg(i % 9 + 1).arg(row.name).arg(i);
            // Comes before the row is appended, so the order holds it as this call leaves it.
            state.adoptRow(row);
            order->rows << row;
            order->read.lines << row.src;
        }
        page = std::make_unique<ui::OrderPage>(state, entry, ui::OrderPage::Host{.order = order, .onClose = [] {}});
        page->resize(1180, 760);
        page->show();
        // Qt paints only an exposed window; without this wait the steps could be timed with no
        // repaint in them.
        benchwaits::awaitOrAbort("the page shown", 10000,
                                 [this] { return page->windowHandle() && page->windowHandle()->isExposed(); });
        desk = page->findChild<ui::DeskOrderView *>();
        // 200 key presses take the selection into the middle of the table, and the events they
        // leave are handled here, not in the first timed step.
        for (int i = 0; i < orderRows / 2; ++i)
            QTest::keyClick(desk->table(), Qt::Key_Down);
        QCoreApplication::processEvents();
    }
    ~DeskFixture()
    {
        // The page goes while the folders are still overridden.
        page.reset();
        platform::overrideFolders(std::nullopt);
    }
};

void report(benchmark::State &state, double totalMs)
{
    // The mean of the timed parts alone; the benchmark's own time also counts what a loop does
    // outside its timer.
    state.counters["ms_per_step"] = totalMs / double(state.iterations());
    state.counters["goal_ms"] = frameGoalMs;
}

void EditOneRow(benchmark::State &state)
{
    DeskFixture fixture;
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        fixture.desk->toggleUnit();
        // The state's coalesced notice, the page's refresh and the repaint.
        QCoreApplication::processEvents();
        total += double(timer.nsecsElapsed()) / 1e6;
    }
    report(state, total);
}
BENCHMARK(EditOneRow)->Unit(benchmark::kMillisecond)->Iterations(50);

// A row to check confirmed: its line's colour changes, so every line's status
// is worked out again; the learning is awaited outside the figure.
void ConfirmOneRow(benchmark::State &state)
{
    DeskFixture fixture;
    double total = 0;
    for (auto _ : state) {
        // Read before confirm(), so the row looked up afterwards is the confirmed one even if the
        // selection has moved on.
        const std::optional<quint64> selected = fixture.desk->selected();
        // The score is set before the timer starts, so that each turn has a row to confirm. With
        // nothing selected no id matches and no row changes.
        for (engine::Row &row : fixture.page->order()->rows) {
            if (row.id == selected)
                row.score = 80;
        }
        QElapsedTimer timer;
        timer.start();
        fixture.desk->confirm();
        QCoreApplication::processEvents();
        total += double(timer.nsecsElapsed()) / 1e6;
        // A learning of the same row awaited: the learned memory writes in
        // turn, so the confirmation's own write has landed by then.
        const app::Order confirmed = *fixture.page->order();
        // The search runs in a local copy, so the row stays valid while learn() is awaited,
        // whatever happens to the page's order meanwhile. It needs a selected row: without one the
        // search ends at cend(), which must not be read.
        const auto row = std::find_if(confirmed.rows.cbegin(), confirmed.rows.cend(),
                                      [&selected](const engine::Row &candidate) { return candidate.id == selected; });
        testsupport::runTask(fixture.state.learn(confirmed, *row));
    }
    report(state, total);
}
BENCHMARK(ConfirmOneRow)->Unit(benchmark::kMillisecond)->Iterations(50);

void MoveTheSelection(benchmark::State &state)
{
    DeskFixture fixture;
    double total = 0;
    bool down = true;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(fixture.desk->table(), down ? Qt::Key_Down : Qt::Key_Up);
        QCoreApplication::processEvents();
        total += double(timer.nsecsElapsed()) / 1e6;
        // Down and up in turn keep the selection between two neighbouring rows, so it cannot reach
        // an end of the table, where a key press would move nothing.
        down = !down;
    }
    report(state, total);
}
BENCHMARK(MoveTheSelection)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char **argv)
{
    // QApplication reads the variable when it is constructed, so it is set first; a platform
    // chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Assets, screen slots and theme are in place before the benchmarks run, as each of them
    // builds a page.
    ui::setAssetsFolder(QStringLiteral(BREVANTO_SOURCE_DIR));
    ui::fillScreenSlots();
    ui::applyTheme(ui::appTheme(ui::Brightness::light, true));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
