// The learned memory at the sizes years of corrections leave it: 2,500 to
// 50,000 learned lines, each learned for everyone and for one of 300
// customers as the state learns them, with a sender for every tenth line.
//
// - SaveLearned, LoadLearned: the document "learned" built and encoded, and
//   read back from its text, beside the reference path (building each object
//   through operator[]; nlohmann's own parser and the lines taken from its
//   value), which must give the same bytes and the same memory.
// - LearnThroughState: one confirmed correction as the order page makes it,
//   with the UI thread's CPU time for it (the goal) and the wall time until
//   the correction is on disk; LearnDuringWrite the same for corrections that
//   come while the one before is being written.
// - StartUp: the memory loaded as start-up loads it (the documents opened
//   and the store built from them), and the whole start-up of the state with
//   the longest stretch its UI thread was kept from painting a frame; each in
//   a fresh process, as the program starts; medians of seven starts.
//
// Each figure's goal is in its label; "growth" is the figure over that of the
// size before it in the same run.
#include "app/app_state.h"
#include "app/storage/learned_memory.h"
#include "bench/bench_figures.h"
#include "engine/learned_store_json.h"
#include "engine/text_keys.h"
#include "platform/folders.h"
#include "tests/support/coro.h"
#include "tests/support/order_generator.h"
#include "tests/support/secret_stores.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using benchfigures::growth;
using benchfigures::millisecondsOf;
using benchfigures::threadCpuMs;
using platform::Json;
using testsupport::runTask;

constexpr int customerCount = 300;

QString customerName(int k)
{
    return QStringLiteral("Κάβα Πελάτης %1 Ο.Ε.").arg(k % customerCount);
}

// Distinct normalised lines of orders for a 20,000-item catalog; a line the
// generator repeats gets the number of its turn, as clerks' lines differ.
QStringList learnedLines(int count, unsigned seed = 11)
{
    const QList<testsupport::GeneratedItem> catalog = testsupport::generateCatalog(20000);
    const QStringList written = testsupport::generateOrderLines(catalog, count, seed);
    QSet<QString> seen;
    QStringList lines;
    for (int k = 0; k < count; ++k) {
        QString line = engine::norm(written[k]);
        if (seen.contains(line))
            line += QStringLiteral(" %1").arg(k);
        seen.insert(line);
        lines.append(line);
    }
    return lines;
}

engine::Store memoryOf(int lines)
{
    engine::Store store;
    const QStringList learned = learnedLines(lines);
    for (int k = 0; k < lines; ++k) {
        store.learn(customerName(k), learned[k],
                    QStringLiteral("%1").arg(10000 + (k * 7919) % 20000 * 7, 6, 10, QLatin1Char('0')));
        if (k % 10 == 0)
            store.rememberCustomer(QStringLiteral("order%1@kava%2.gr").arg(k).arg(k % customerCount),
                                   engine::Customer{QStringLiteral("30.%1").arg(k % customerCount), customerName(k)});
    }
    return store;
}

// The sizes of the memory, from a year of a small office's corrections to many
// years of a busy one's.
void learnedSizes(benchmark::internal::Benchmark *benchmark)
{
    for (const int lines : {2500, 10000, 20000, 50000})
        benchmark->Arg(lines);
}

// The previous way of building the document: every key through operator[],
// which searches the object's members first.
Json referenceLearnedJson(const engine::Store::Learned &learned)
{
    Json document = Json::object();
    for (const auto &[scope, lines] : learned) {
        Json &scopeLines = document[scope.toStdString()] = Json::object();
        for (const auto &[line, code] : lines)
            scopeLines[line.toStdString()] = code.toStdString();
    }
    return document;
}

// nlohmann's own parser, which looks for every key among those read before it.
std::optional<Json> referenceParse(const QByteArray &text)
{
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

// The memory of one size with its document, made once for all the runs of
// the benchmarks of that size.
struct Memory {
    int size = 0;
    engine::Store store;
    QByteArray learnedText;
    QByteArray sendersText;
};

const Memory &memoryAt(int size)
{
    static std::unique_ptr<Memory> last;
    if (!last || last->size != size) {
        last.reset();
        last = std::make_unique<Memory>();
        last->size = size;
        last->store = memoryOf(size);
        last->learnedText = platform::encodeJson(engine::learnedToJson(last->store.learned()));
        last->sendersText = platform::encodeJson(engine::sendersToJson(last->store.senders()));
    }
    return *last;
}

void SaveLearned(benchmark::State &state)
{
    const Memory &memory = memoryAt(int(state.range(0)));
    QByteArray text;
    double ms = 0;
    for (auto _ : state)
        ms = millisecondsOf([&] { text = platform::encodeJson(engine::learnedToJson(memory.store.learned())); });
    if (text != platform::encodeJson(referenceLearnedJson(memory.store.learned())))
        state.SkipWithError("the document differs from the reference path's");
    state.counters["ms"] = ms;
    state.counters["MB"] = double(text.size()) / 1e6;
    state.counters["growth"] = growth("SaveLearned", memory.size, ms);
    state.SetLabel("goal: linear in the lines (growth near the size's); bytes identical to the reference path's");
}
BENCHMARK(SaveLearned)->Apply(learnedSizes)->Unit(benchmark::kMillisecond)->Iterations(5);

// The previous path at the size, timed once: at 50,000 lines it takes seconds.
template <typename Work>
void previousPath(benchmark::State &state, const char *name, Work work)
{
    const Memory &memory = memoryAt(int(state.range(0)));
    double ms = 0;
    for (auto _ : state)
        ms = millisecondsOf([&] { work(memory); });
    state.counters["ms"] = ms;
    state.counters["growth"] = growth(name, memory.size, ms);
    state.SetLabel("the previous path");
}

void SaveLearnedReference(benchmark::State &state)
{
    previousPath(state, "SaveLearnedReference", [](const Memory &memory) {
        benchmark::DoNotOptimize(platform::encodeJson(referenceLearnedJson(memory.store.learned())));
    });
}
BENCHMARK(SaveLearnedReference)->Apply(learnedSizes)->Unit(benchmark::kMillisecond)->Iterations(1);

// The lines read from the text into the store's maps, as start-up reads them;
// beside it the document parsed as every other document is, which must be the
// same as nlohmann's own parser's.
void LoadLearned(benchmark::State &state)
{
    const Memory &memory = memoryAt(int(state.range(0)));
    engine::Store::Learned learned;
    double ms = 0;
    double parseMs = 0;
    for (auto _ : state) {
        ms = millisecondsOf([&] { learned = app::learnedFromText(memory.learnedText); });
        parseMs = millisecondsOf([&] { benchmark::DoNotOptimize(platform::parseJson(memory.learnedText)); });
    }
    const std::optional<Json> reference = referenceParse(memory.learnedText);
    if (!reference || *platform::parseJson(memory.learnedText) != *reference
        || !(learned == engine::learnedFromJson(*reference)) || !(learned == memory.store.learned()))
        state.SkipWithError("the memory read differs from the reference path's");
    state.counters["ms"] = ms;
    state.counters["parse_ms"] = parseMs;
    state.counters["growth"] = growth("LoadLearned", memory.size, ms);
    state.SetLabel("goal: linear in the lines; the same document and memory as the reference path's");
}
BENCHMARK(LoadLearned)->Apply(learnedSizes)->Unit(benchmark::kMillisecond)->Iterations(5);

void LoadLearnedReference(benchmark::State &state)
{
    previousPath(state, "LoadLearnedReference", [](const Memory &memory) {
        benchmark::DoNotOptimize(engine::learnedFromJson(*referenceParse(memory.learnedText)));
    });
}
BENCHMARK(LoadLearnedReference)->Apply(learnedSizes)->Unit(benchmark::kMillisecond)->Iterations(1);

// A support folder whose documents hold the memory of the size (none for 0).
struct Installation {
    explicit Installation(int size)
    {
        platform::overrideFolders(platform::Folders{folder.path(), folder.path(), folder.path()});
        app::Storage storage(std::make_unique<testsupport::MemorySecretStore>());
        runTask(storage.init());
        runTask(storage.writeJson(QStringLiteral("settings"), Json{{"demo", false}}));
        if (size == 0)
            return;
        const Memory &memory = memoryAt(size);
        runTask(storage.writeJson(QStringLiteral("learned"), *platform::parseJson(memory.learnedText)));
        runTask(storage.writeJson(QStringLiteral("senders"), *platform::parseJson(memory.sendersText)));
    }

    QTemporaryDir folder;
};

app::Order orderOf(int customer)
{
    app::Order order;
    order.header.id = QStringLiteral("m:%1").arg(customer);
    order.customer = engine::Customer{QStringLiteral("30.%1").arg(customer), customerName(customer)};
    return order;
}

// Corrections as the order page makes them, `together` at a time: with two,
// the second comes while the first one's write is under way, and the memory
// the writer holds is copied once the UI thread changes its own. The figures:
// the UI thread's CPU per correction (the goal) and the wall time until the
// last of a turn is on disk.
void learnInTurns(benchmark::State &state, const char *name, int together)
{
    const int size = int(state.range(0));
    const Installation installation(size);
    app::AppState appState(app::StateServices{.secretStore = std::make_unique<testsupport::MemorySecretStore>()});
    runTask(appState.init());
    if (appState.store().learned().find(engine::everyoneScope)->size() != size)
        state.SkipWithError("the memory was not loaded");
    const QStringList corrections = learnedLines(together * int(state.max_iterations), 97);
    double worstUiMs = 0;
    double uiMs = 0;
    double writtenMs = 0;
    int k = 0;
    for (auto _ : state) {
        const double cpuBefore = threadCpuMs();
        writtenMs = millisecondsOf([&] {
            std::vector<QCoro::Task<>> learning;
            for (int n = 0; n < together; ++n, ++k) {
                engine::Row row;
                row.src = corrections[k] + QStringLiteral(" διορθ");
                row.code = QStringLiteral("D1001");
                learning.push_back(appState.learn(orderOf(k), row));
            }
            for (QCoro::Task<> &task : learning)
                runTask(std::move(task));
        });
        const double spent = (threadCpuMs() - cpuBefore) / together;
        worstUiMs = std::max(worstUiMs, spent);
        uiMs += spent;
    }
    if (appState.storage().readJson(QStringLiteral("learned"))["*"].size() != std::size_t(size + k))
        state.SkipWithError("the corrections were not stored");
    const int turns = k / together;
    state.counters["ui_ms"] = uiMs / turns;
    state.counters["worst_ui_ms"] = worstUiMs;
    state.counters["written_ms"] = writtenMs;
    state.counters["growth"] = growth(name, size, uiMs / turns);
    state.SetLabel(size == 50000 ? "goal: UI thread at most 16 ms at 50,000 lines" : "UI thread's CPU per correction");
}

void LearnThroughState(benchmark::State &state)
{
    learnInTurns(state, "LearnThroughState", 1);
}
BENCHMARK(LearnThroughState)->Apply(learnedSizes)->Unit(benchmark::kMillisecond)->Iterations(8);

void LearnDuringWrite(benchmark::State &state)
{
    learnInTurns(state, "LearnDuringWrite", 2);
}
BENCHMARK(LearnDuringWrite)->Apply(learnedSizes)->Unit(benchmark::kMillisecond)->Iterations(8);

// The longest stretch between two turns of the UI thread's event loop while
// it runs: no frame can be painted within one.
class StallProbe {
public:
    StallProbe()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, double(m_sinceLast.nsecsElapsed()) / 1e6);
            m_sinceLast.start();
        });
        m_sinceLast.start();
        m_timer.start();
    }
    double longestMs() const { return std::max(m_longest, double(m_sinceLast.nsecsElapsed()) / 1e6); }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    double m_longest = 0;
};

// What one start of the program on the folder measures, as "memory" or
// "start": a fresh process each, as the program starts, its memory not yet
// touched.
QList<double> measuredInFreshProcess(const QString &what, const QString &folder)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measure-") + what, folder});
    child.waitForFinished(120000);
    QList<double> figures;
    for (const QByteArray &figure : child.readAllStandardOutput().trimmed().split(' '))
        figures.append(figure.toDouble());
    return figures;
}

void StartUp(benchmark::State &state)
{
    const int size = int(state.range(0));
    const Installation installation(size);
    std::vector<double> loadMs;
    std::vector<double> documentsMs;
    std::vector<double> startMs;
    double stallMs = 0;
    for (auto _ : state) {
        const QList<double> memory = measuredInFreshProcess(QStringLiteral("memory"), installation.folder.path());
        const QList<double> start = measuredInFreshProcess(QStringLiteral("start"), installation.folder.path());
        if (memory.size() != 3 || start.size() != 2 || memory[2] != size) {
            state.SkipWithError("the memory was not loaded");
            return;
        }
        documentsMs.push_back(memory[0]);
        loadMs.push_back(memory[1]);
        startMs.push_back(start[0]);
        stallMs = std::max(stallMs, start[1]);
    }
    const double memoryMs = benchfigures::median(loadMs);
    state.counters["memory_ms"] = memoryMs;
    state.counters["documents_ms"] = benchfigures::median(documentsMs);
    state.counters["start_ms"] = benchfigures::median(startMs);
    state.counters["longest_stall_ms"] = stallMs;
    state.counters["growth"] = size == 0 ? 0 : growth("StartUp", size, memoryMs);
    static double tenThousandMs = 0;
    if (size == 10000)
        tenThousandMs = memoryMs;
    if (size == 50000 && tenThousandMs > 0)
        state.counters["x_10k"] = memoryMs / tenThousandMs;
    state.SetLabel(size == 50000 ? "goal: memory loaded in at most 150 ms, at most 4 times the 10,000 lines' (x_10k)"
                                 : "memory loaded; start-up whole");
}
BENCHMARK(StartUp)->Arg(0)->Apply(learnedSizes)->Unit(benchmark::kMillisecond)->Iterations(7);

// The child's side: the memory loaded (documents, all, lines for everyone),
// or the state's whole start-up (its time, the longest stall).
void measureInThisProcess(const QString &what, const QString &folder)
{
    platform::overrideFolders(platform::Folders{folder, folder, folder});
    if (what == QStringLiteral("--measure-memory")) {
        double documentsMs = 0;
        app::Storage storage(std::make_unique<testsupport::MemorySecretStore>());
        documentsMs = millisecondsOf([&] { runTask(storage.init()); });
        engine::Store store;
        const double allMs = documentsMs + millisecondsOf([&] {
                                 store = app::learnedMemoryOf(storage.jsonText(QStringLiteral("learned")),
                                                              storage.jsonText(QStringLiteral("senders")));
                             });
        const engine::Store::Lines *everyone = store.learned().find(engine::everyoneScope);
        std::printf("%f %f %lld\n", documentsMs, allMs, everyone ? (long long)everyone->size() : 0LL);
        return;
    }
    app::AppState appState(app::StateServices{.secretStore = std::make_unique<testsupport::MemorySecretStore>()});
    const StallProbe probe;
    const double startMs = millisecondsOf([&] { runTask(appState.init()); });
    std::printf("%f %f\n", startMs, probe.longestMs());
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc == 3 && QByteArray(argv[1]).startsWith("--measure-")) {
        measureInThisProcess(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
