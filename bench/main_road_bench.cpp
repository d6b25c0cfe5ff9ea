// The program library as the engine host starts it, offscreen, each run in a
// fresh home (demo mode): start to the first frame drawn, start to the demo
// inbox listed in the window (the splash lasts 1.5 s of it), and opening a
// demo order to its rows shown. Run under a D-Bus session with a Secret Service
// (dbus-run-session), as the program runs.
#include "bench/bench_waits.h"
#include "host_api/host_api.h"
#include "tests/support/shown_widgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

void MainRoad(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir home;
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
        const QByteArray library(APP_LIBRARY);
        const QByteArray assets(APP_ASSETS);
        const UiHostEngineProperties properties{assets.constData(), nullptr, library.constData(), nullptr, 0, nullptr};

        QElapsedTimer clock;
        clock.start();
        bool drawn = false;
        UiHostEngineRef engine = UiHostEngineCreate(&properties);
        UiHostViewControllerRef controller = UiHostViewControllerCreate(1440, 900, engine);
        if (!controller) {
            state.SkipWithError("the view was not created");
            return;
        }
        UiHostEngineSetNextFrameCallback(
            UiHostViewControllerGetEngine(controller), [](void *flag) { *static_cast<bool *>(flag) = true; }, &drawn);
        auto *window = static_cast<QWidget *>(UiHostViewGetNativeWindow(UiHostViewControllerGetView(controller)));
        window->show();
        benchwaits::awaitOrAbort("the first frame", 10000, [&] { return drawn; });
        const double firstFrame = double(clock.nsecsElapsed()) / 1e6;
        benchwaits::awaitOrAbort("the demo inbox listed", 20000, [&] {
            return testsupport::shownWidgets(window, QStringLiteral("mailRow")).size() == 6;
        });
        const double listed = double(clock.nsecsElapsed()) / 1e6;

        QElapsedTimer opening;
        opening.start();
        QTest::mouseClick(testsupport::shownWidgets(window, QStringLiteral("mailRow")).value(0), Qt::LeftButton);
        benchwaits::awaitOrAbort("the demo order's rows shown", 20000, [&] {
            return testsupport::shownOrderTable(window)
                   && testsupport::shownOrderTable(window)->model()->rowCount() > 0;
        });
        const double opened = double(opening.nsecsElapsed()) / 1e6;
        UiHostViewControllerDestroy(controller);

        state.SetIterationTime(listed / 1000);
        state.counters["first_frame_ms"] = firstFrame;
        state.counters["inbox_listed_ms"] = listed;
        state.counters["open_order_ms"] = opened;
    }
}
BENCHMARK(MainRoad)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseManualTime()->Unit(
    benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
