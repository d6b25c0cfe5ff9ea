// The catalog's two hot paths over 20,000 items: loading the ERP items workbook
// (in a fresh process beside the floor of the same file: unzipping its sheet
// part and a plain expat parse of it, with the read and the build apart and the
// pages each touches for the first time, and each process's peak memory; and
// against openpyxl reading it in read-only mode, timed as a whole process and
// by its own clock), and the item pickers' search at every keystroke. The
// workbook's cells are checked against the reference reader first.
#include "tests/support/order_generator.h"
#include "tests/support/reference_grid.h"
#include "engine/catalog.h"
#include "engine/xlsx_reader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <expat.h>
#include <zip.h>
#include <sys/mman.h>
#include <sys/resource.h>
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

// The items workbook of the bench, written at path.
void writeItemsWorkbook(const QString &path)
{
    QByteArray rows;
    int n = 0;
    for (const auto &item : testsupport::generateCatalog(itemCount)) {
        const QString active = n++ % 10 == 0 ? QStringLiteral("Όχι") : QString();
        rows +=
            QStringList{item.code, item.name, item.barcode, active, QString::number(item.perBox)}.join(u'\t').toUtf8();
        rows += '\n';
    }
    runPython(writer, path, rows);
}

std::unique_ptr<Fixture> makeFixture()
{
    auto f = std::make_unique<Fixture>();
    f->path = f->folder.filePath(QStringLiteral("items.xlsx"));
    writeItemsWorkbook(f->path);
    QFile file(f->path);
    if (!file.open(QIODevice::ReadOnly))
        std::exit(1);
    const QByteArray bytes = file.readAll();
    // The streaming reader must read the very cells that the token reader did.
    if (engine::readXlsxGrids(bytes) != testsupport::referenceReadXlsxGrids(bytes)) {
        std::cerr << "the workbook reads otherwise than through the reference reader\n";
        std::exit(1);
    }
    f->catalog = engine::Catalog::fromSheet(engine::readXlsx(bytes));
    return f;
}

const Fixture &fixture()
{
    static const std::unique_ptr<Fixture> built = makeFixture();
    return *built;
}

// Pages that the process touched for the first time so far. On a virtual
// machine each costs some microseconds, which is much of a load's wall time.
double newPages()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_minflt);
}

// What touching a page for the first time costs in this process, in
// microseconds: the stage figures pay it once for every page they count, and a
// virtual machine may charge ten times what a bare one does.
double pageTouchMicroseconds()
{
    constexpr std::size_t pages = 2048;
    constexpr std::size_t pageSize = 4096;
    auto *memory = static_cast<char *>(
        mmap(nullptr, pages * pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (memory == MAP_FAILED)
        std::exit(1);
    QElapsedTimer clock;
    clock.start();
    for (std::size_t page = 0; page < pages; ++page)
        memory[page * pageSize] = 1;
    const double microseconds = double(clock.nsecsElapsed()) / 1e3 / double(pages);
    munmap(memory, pages * pageSize);
    return microseconds;
}

// The most memory the process has held so far, in megabytes. Its own
// mapping's high-water mark: the rusage figure keeps the parent's from before
// the exec.
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

// What a child process does with the workbook: the time of the work alone, the
// file already in memory, in milliseconds, and the new pages, by stage.
struct LoadTimes {
    double read = 0;   // the workbook to a sheet
    double build = 0;  // the sheet to a catalog
    double readPages = 0;
    double buildPages = 0;
};

// Freeing the sheet and the catalog is left out: the program keeps the catalog.
LoadTimes loadInThisProcess(const QByteArray &bytes)
{
    const double pagesBefore = newPages();
    QElapsedTimer clock;
    clock.start();
    const engine::Sheet sheet = engine::readXlsx(bytes);
    LoadTimes times;
    times.read = double(clock.nsecsElapsed()) / 1e6;
    times.readPages = newPages() - pagesBefore;
    const auto catalog = engine::Catalog::fromSheet(sheet);
    times.build = double(clock.nsecsElapsed()) / 1e6 - times.read;
    times.buildPages = newPages() - pagesBefore - times.readPages;
    benchmark::DoNotOptimize(catalog);
    return times;
}

// The time in milliseconds and the new pages.
std::pair<double, double> floorInThisProcess(const QByteArray &bytes)
{
    const double pagesBefore = newPages();
    QElapsedTimer clock;
    clock.start();
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t *archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_file_t *member = archive ? zip_fopen(archive, "xl/worksheets/sheet1.xml", 0) : nullptr;
    if (!member)
        std::exit(1);
    XML_Parser parser = XML_ParserCreate(nullptr);
    qint64 elements = 0;
    XML_SetUserData(parser, &elements);
    XML_SetStartElementHandler(
        parser, [](void *count, const XML_Char *, const XML_Char **) { ++*static_cast<qint64 *>(count); });
    char chunk[64 * 1024];
    for (zip_int64_t got; (got = zip_fread(member, chunk, sizeof chunk)) > 0;) {
        if (XML_Parse(parser, chunk, int(got), 0) == XML_STATUS_ERROR)
            std::exit(1);
    }
    XML_Parse(parser, nullptr, 0, 1);
    XML_ParserFree(parser);
    zip_fclose(member);
    zip_close(archive);
    zip_error_fini(&error);
    benchmark::DoNotOptimize(elements);
    return {double(clock.nsecsElapsed()) / 1e6, newPages() - pagesBefore};
}

const QString childLoad = QStringLiteral("--child-load");
const QString childFloor = QStringLiteral("--child-floor");
// Only writes the workbook, for bench/instructions.sh to load under callgrind.
const QString writeOnly = QStringLiteral("--write-workbook");

QList<double> inFreshProcess(const QString &mode, const QString &path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {mode, path});
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        std::exit(1);
    QList<double> figures;
    for (const QByteArray &figure : child.readAllStandardOutput().trimmed().split(' '))
        figures.append(figure.toDouble());
    return figures;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void LoadItemsWorkbookFreshProcess(benchmark::State &state)
{
    const Fixture &f = fixture();
    QList<double> read;
    QList<double> build;
    QList<double> ours;
    QList<double> floor;
    QList<double> readPages;
    QList<double> buildPages;
    QList<double> floorPages;
    QList<double> peak;
    QList<double> floorPeak;
    QList<double> pageTouch;
    for (auto _ : state) {
        const QList<double> stages = inFreshProcess(childLoad, f.path);
        read.append(stages.value(0));
        build.append(stages.value(1));
        ours.append(stages.value(0) + stages.value(1));
        readPages.append(stages.value(2));
        buildPages.append(stages.value(3));
        peak.append(stages.value(4));
        const QList<double> floorFigures = inFreshProcess(childFloor, f.path);
        floor.append(floorFigures.value(0));
        floorPages.append(floorFigures.value(1));
        floorPeak.append(floorFigures.value(2));
        pageTouch.append(floorFigures.value(3));
    }
    state.counters["items"] = double(f.catalog->items().size());
    state.counters["read_ms"] = median(read);
    state.counters["build_ms"] = median(build);
    state.counters["read_build_ms"] = median(ours);
    state.counters["unzip_parse_ms"] = median(floor);
    state.counters["read_pages"] = median(readPages);
    state.counters["build_pages"] = median(buildPages);
    state.counters["unzip_parse_pages"] = median(floorPages);
    state.counters["peak_MB"] = median(peak);
    state.counters["unzip_parse_peak_MB"] = median(floorPeak);
    state.counters["ratio"] = median(ours) / median(floor);
    // The same ratio with every counted page's first touch taken out of both
    // sides: the work alone, whatever this machine charges for a page.
    const double touch = median(pageTouch) / 1000;
    state.counters["page_touch_us"] = median(pageTouch);
    state.counters["ratio_less_page_touches"] = (median(ours) - (median(readPages) + median(buildPages)) * touch)
                                                / (median(floor) - median(floorPages) * touch);
    state.SetLabel("goal: ratio at most 2 (bench/instructions.sh: at most 1.6 in instructions); peak at most 38.7 MB");
}
BENCHMARK(LoadItemsWorkbookFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(7);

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
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments[1] == writeOnly) {
        writeItemsWorkbook(arguments[2]);
        return 0;
    }
    if (arguments.size() == 3 && (arguments[1] == childLoad || arguments[1] == childFloor)) {
        QFile file(arguments[2]);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray bytes = file.readAll();
        if (arguments[1] == childLoad) {
            const LoadTimes times = loadInThisProcess(bytes);
            std::cout << times.read << ' ' << times.build << ' ' << times.readPages << ' ' << times.buildPages << ' '
                      << peakMegabytes() << '\n';
        } else {
            const auto [milliseconds, pages] = floorInThisProcess(bytes);
            std::cout << milliseconds << ' ' << pages << ' ' << peakMegabytes() << ' ' << pageTouchMicroseconds()
                      << '\n';
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
