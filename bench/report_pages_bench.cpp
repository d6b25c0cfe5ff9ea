// The report pages over the statistics file with 2,000 records and at its cap
// of 20,000: from opening the page (which asks the state for the records) to
// its first frame painted with the figures, as a clerk waits for it, once the
// state has read the file once; and the picking list's files when all 20,000
// records fall on the one day. The statistics page holds the late customers.
#include "app/app_state.h"
#include "app/stats/pick_list.h"
#include "app/stats/stats_file.h"
#include "bench/bench_figures.h"
#include "bench/bench_waits.h"
#include "platform/atomic_file.h"
#include "platform/folders.h"
#include "tests/support/coro.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/order_generator.h"
#include "tests/support/secret_stores.h"
#include "ui/common/page_stack.h"
#include "ui/common/theme.h"
#include "ui/reports/customer_history_page.h"
#include "ui/reports/picking_page.h"
#include "ui/reports/statistics_page.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using benchfigures::growth;

const QDate today(2026, 3, 30);

// Orders of 300 customers, 1 to 12 items each from 2,000 products, one every
// 25 minutes up to today; or all of them today.
QList<app::OrderStat> generateRecords(int recordCount, bool oneDay)
{
    const QList<testsupport::GeneratedItem> catalog = testsupport::generateCatalog(2000);
    QRandomGenerator random(7);
    QList<app::OrderStat> records;
    const QDateTime newest(today, QTime(18, 0));
    for (int k = 0; k < recordCount; ++k) {
        app::OrderStat record;
        record.id = QString::number(100000 + k);
        record.time =
            oneDay ? QDateTime(today, QTime(8, 0)).addSecs(k) : newest.addSecs(-qint64(recordCount - 1 - k) * 1500);
        const int customer = random.bounded(300);
        record.customer = QStringLiteral("Κάβα Πελάτης %1 Ο.Ε.").arg(customer);
        record.customerCode = QStringLiteral("30.%1").arg(customer, 4, 10, QLatin1Char('0'));
        record.rep = QStringLiteral("Μαρία");
        record.source = QStringLiteral("Email");
        record.via = QStringLiteral("sent");
        const int lines = 1 + random.bounded(12);
        for (int l = 0; l < lines; ++l) {
            const testsupport::GeneratedItem &item = catalog[random.bounded(catalog.size())];
            record.items.append({item.code, item.name, QString::number(1 + random.bounded(24)), QStringLiteral("ΤΕΜ"),
                                 qint64(1 + random.bounded(24))});
        }
        record.lines = lines;
        record.autoLines = lines - random.bounded(2);
        record.fixed = lines - record.autoLines;
        records.append(std::move(record));
    }
    return records;
}

struct Fixture {
    explicit Fixture(int count) : size(count)
    {
        platform::overrideFolders(platform::Folders{folder.path(), folder.path(), folder.path()});
        {
            app::Storage storage(std::make_unique<testsupport::MemorySecretStore>());
            testsupport::runTask(storage.init());
            testsupport::runTask(storage.writeJson(QStringLiteral("settings"), platform::Json{{"demo", false}}));
        }
        state = std::make_unique<app::AppState>(
            app::StateServices{.secretStore = std::make_unique<testsupport::MemorySecretStore>(), .clock = &clock});
        testsupport::runTask(state->init());
        platform::Json file = platform::Json::array();
        for (const app::OrderStat &record : generateRecords(count, false))
            file.push_back(record.toJson());
        platform::writeFileAtomically(app::StatsFile::path(folder.path()), platform::encodeJson(file));
        ui::applyTheme(ui::appTheme(ui::Brightness::light, true));
        // The first read of the run, which the figures below come after.
        testsupport::runTask(state->loadStats());
    }

    int size;
    QTemporaryDir folder;
    testsupport::FixedClock clock{QDateTime(today, QTime(19, 0)), QTimeZone::systemTimeZone()};
    std::unique_ptr<app::AppState> state;
};

Fixture &fixture(int size)
{
    static std::unique_ptr<Fixture> built;
    if (!built || built->size != size) {
        built.reset();
        built = std::make_unique<Fixture>(size);
    }
    return *built;
}

// Opens the page on a window of the default size and waits for its first frame with content.
template <typename Page, typename Open>
void firstPaint(benchmark::State &state, const char *name, Open open)
{
    Fixture &f = fixture(int(state.range(0)));
    QElapsedTimer clock;
    double slowest = 0;
    for (auto _ : state) {
        clock.start();
        ui::PageStack stack(new QWidget);
        stack.resize(1440, 900);
        stack.setAttribute(Qt::WA_DontShowOnScreen);
        stack.show();
        open(stack.widget(0), *f.state);
        auto *page = qobject_cast<Page *>(stack.currentWidget());
        benchwaits::awaitOrAbort("the page's records loaded", 60000, [page] { return page->loaded(); });
        QApplication::sendPostedEvents();
        benchmark::DoNotOptimize(stack.grab());
        slowest = std::max(slowest, double(clock.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        stack.pop(page);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["records"] = f.size;
    state.counters["slowest_ms"] = slowest;
    state.counters["growth"] = growth(name, f.size, slowest);
    state.SetLabel("goal: at most 200 ms after the first read");
}

void StatsPageFirstPaint(benchmark::State &state)
{
    firstPaint<ui::StatsPage>(state, "StatsPage",
                              [](QWidget *context, app::AppState &app) { ui::StatsPage::open(context, app); });
}
BENCHMARK(StatsPageFirstPaint)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(10);

void PickingPageFirstPaint(benchmark::State &state)
{
    firstPaint<ui::PickingPage>(state, "PickingPage",
                                [](QWidget *context, app::AppState &app) { ui::PickingPage::open(context, app); });
}
BENCHMARK(PickingPageFirstPaint)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(10);

// The history of a customer with an average share of the orders.
void CustomerPageFirstPaint(benchmark::State &state)
{
    firstPaint<ui::CustomerPage>(state, "CustomerPage", [](QWidget *context, app::AppState &app) {
        ui::CustomerPage::open(context, app, QStringLiteral("Κάβα Πελάτης 7 Ο.Ε."), QStringLiteral("30.0007"));
    });
}
BENCHMARK(CustomerPageFirstPaint)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(10);

// All 20,000 records on one day: the lines, the printable page and the workbook.
void PickFilesOfOneFullDay(benchmark::State &state)
{
    const QList<app::OrderStat> records = generateRecords(app::StatsFile::maxRecords, true);
    const testsupport::FixedClock clock(QDateTime(today, QTime(19, 0)), QTimeZone::systemTimeZone());
    const app::PerBoxOf perBox = [](const QString &code) { return std::optional<double>(6 + code.size() % 7); };
    qsizetype lines = 0;
    for (auto _ : state) {
        const app::PickDay pick = app::PickDay::of(records, today, false, clock);
        benchmark::DoNotOptimize(app::pickHtml(pick, perBox, QStringLiteral("Ποτά")));
        benchmark::DoNotOptimize(app::pickXlsx(pick.lines, perBox));
        lines = pick.lines.size();
    }
    state.counters["records"] = double(records.size());
    state.counters["lines"] = double(lines);
}
BENCHMARK(PickFilesOfOneFullDay)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
