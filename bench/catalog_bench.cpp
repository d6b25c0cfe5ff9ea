// The catalog's two hot paths over 20,000 items: loading the ERP items workbook
// (against openpyxl reading the same file in read-only mode, timed as a whole
// process and by its own clock), and the item pickers' search at every keystroke.
#include "tests/support/order_generator.h"
#include "engine/catalog.h"
#include "engine/xlsx_reader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace {

constexpr int itemCount = 20000;

// Written by openpyxl, as a real export holds it: shared strings, one sheet.
const char *const writer = R"(
import sys, openpyxl
book = openpyxl.Workbook(write_only=True)
sheet = book.create_sheet()
sheet.append(["Κωδικός", "Περιγραφή", "Barcode", "Ενεργό", "Τεμ/Κιβώτιο"])
for line in sys.stdin.read().splitlines():
    sheet.append(line.split("\t"))
book.save(sys.argv[1])
)";

const char *const reader = R"(
import sys, time, openpyxl
start = time.perf_counter()
book = openpyxl.load_workbook(sys.argv[1], read_only=True)
rows = [row for row in book.worksheets[0].iter_rows(values_only=True)]
print(len(rows), time.perf_counter() - start)
)";

QByteArray runPython(const char *program, const QString &path, const QByteArray &input = {})
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(program), path});
    python.write(input);
    python.closeWriteChannel();
    if (!python.waitForFinished(300000) || python.exitCode() != 0) {
        std::cerr << "python failed: " << python.readAllStandardError().toStdString() << '\n';
        std::exit(1);
    }
    return python.readAllStandardOutput();
}

struct Fixture {
    QTemporaryDir folder;
    QString path;
    std::shared_ptr<const engine::Catalog> catalog;
};

std::unique_ptr<Fixture> makeFixture()
{
    auto f = std::make_unique<Fixture>();
    f->path = f->folder.filePath(QStringLiteral("items.xlsx"));
    QByteArray rows;
    int n = 0;
    for (const auto &item : testsupport::generateCatalog(itemCount)) {
        const QString active = n++ % 10 == 0 ? QStringLiteral("Όχι") : QString();
        rows +=
            QStringList{item.code, item.name, item.barcode, active, QString::number(item.perBox)}.join(u'\t').toUtf8();
        rows += '\n';
    }
    runPython(writer, f->path, rows);
    QFile file(f->path);
    if (!file.open(QIODevice::ReadOnly))
        std::exit(1);
    f->catalog = engine::Catalog::fromSheet(engine::readXlsx(file.readAll()));
    return f;
}

const Fixture &fixture()
{
    static const std::unique_ptr<Fixture> built = makeFixture();
    return *built;
}

void LoadItemsWorkbook(benchmark::State &state)
{
    const Fixture &f = fixture();
    QElapsedTimer ours;
    ours.start();
    for (auto _ : state) {
        QFile file(f.path);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(engine::Catalog::fromSheet(engine::readXlsx(file.readAll())));
    }
    const double oursMs = double(ours.nsecsElapsed()) / 1e6 / double(state.iterations());

    // The median of five runs of the Python reader, whole process and its own clock.
    QList<double> wholeMs;
    QList<double> loadMs;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer clock;
        clock.start();
        const QList<QByteArray> printed = runPython(reader, f.path).trimmed().split(' ');
        wholeMs.append(double(clock.nsecsElapsed()) / 1e6);
        loadMs.append(printed.value(1).toDouble() * 1000);
    }
    std::sort(wholeMs.begin(), wholeMs.end());
    std::sort(loadMs.begin(), loadMs.end());
    state.counters["items"] = double(f.catalog->items().size());
    state.counters["ours_ms"] = oursMs;
    state.counters["python_ms"] = wholeMs[2];
    state.counters["python_load_ms"] = loadMs[2];
    state.counters["python/ours"] = wholeMs[2] / oursMs;
    state.counters["python_load/ours"] = loadMs[2] / oursMs;
}
BENCHMARK(LoadItemsWorkbook)->Unit(benchmark::kMillisecond)->Iterations(10);

// The query a clerk types into the item picker, one more character each time.
const QString typed = QStringLiteral("σιρόπι monin φράουλα 700");

void SearchPerKeystroke(benchmark::State &state)
{
    const Fixture &f = fixture();
    const QString query = typed.left(state.range(0));
    qsizetype found = 0;
    for (auto _ : state) {
        const QList<engine::Item> items = f.catalog->search(query, state.range(1));
        found = items.size();
        benchmark::DoNotOptimize(items);
    }
    state.SetLabel(query.toStdString());
    state.counters["found"] = double(found);
}
BENCHMARK(SearchPerKeystroke)
    ->ArgsProduct({benchmark::CreateDenseRange(1, int(typed.size()), 1), {300, 60}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
