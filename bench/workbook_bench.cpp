// A 400-line order workbook from rows to bytes: the general layout and the
// widest ERP layout (all custom columns), beside openpyxl writing the same cells
// with the same fonts, fills, widths and merge in the same run (timed inside
// Python, to bytes in memory, without starting the interpreter).
#include "app/orders/erp_columns.h"
#include "app/orders/order_workbook.h"
#include "tests/support/order_generator.h"

#include <QProcess>
#include <benchmark/benchmark.h>

namespace {

// Each run writes this many rows, and the byte counters and timings scale with it, so figures
// taken at different counts do not compare.
constexpr int lineCount = 400;

// Pairs the i-th generated item with the i-th generated line and fills the other fields from i
// alone. Row 3 is in boxes with qty "4", so boxes is 4 and pieces is 4 * perBox; row 1 is in
// pieces with qty "2", so pieces is 2 and boxes is the fraction 2 / perBox. qty, boxes and pieces
// must keep describing the same amount.
QList<engine::Row> orderRows()
{
    const auto items = testsupport::generateCatalog(lineCount);
    const QStringList lines = testsupport::generateOrderLines(items, lineCount);
    QList<engine::Row> rows;
    for (int i = 0; i < lineCount; ++i) {
        engine::Row row;
        row.src = lines[i];
        row.code = items[i].code;
        row.name = items[i].name;
        row.unit = i % 3 == 0 ? engine::unitBoxes : engine::unitPieces;
        row.qty = QString::number(1 + i % 7);
        // Every fifth row scores 70, 80 rows of the 400, so both low and high scores reach the
        // workbook builders.
        row.score = i % 5 == 0 ? 70 : 96;
        row.piecesPerBox = items[i].perBox;
        row.boxes = row.unit == engine::unitBoxes ? 1 + i % 7 : (1 + i % 7) / double(items[i].perBox);
        row.pieces = row.unit == engine::unitBoxes ? (1 + i % 7) * items[i].perBox : 1 + i % 7;
        rows.append(row);
    }
    return rows;
}

const QList<engine::Row> &rows()
{
    // Built on the first call and shared by reference afterwards, so later workbooks cost only
    // their own building.
    static const QList<engine::Row> built = orderRows();
    return built;
}

QByteArray orderWorkbook()
{
    return app::buildOrderXlsx(app::orderInfo(QStringLiteral("Κάβα Αθήνα"), QStringLiteral("Π001"),
                                              QDateTime(QDate(2025, 3, 5), QTime(9, 7)), QStringLiteral("07/03/2025"),
                                              QStringLiteral("kava@example.gr"), QStringLiteral("55"),
                                              QStringLiteral("Νίκος"), QStringLiteral("Παραγγελία Δευτέρας")),
                               rows());
}

// Passes the id of every custom column, so the layout grows by itself when a column is added to
// customColumns.
QByteArray erpWorkbook()
{
    QStringList ids;
    for (const app::ErpColumn &column : app::customColumns())
        ids.append(column.id);
    const app::OrderDetails details{{QStringLiteral("date"), QStringLiteral("2025-03-05T09:07:00")},
                                    {QStringLiteral("customer"), QStringLiteral("Κάβα Αθήνα")},
                                    {QStringLiteral("note"), QStringLiteral("Παραγγελία Δευτέρας")}};
    return app::buildErpXlsx(app::erpColumns(QStringLiteral("custom"), ids), details, rows());
}

void BM_OrderWorkbook(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(orderWorkbook());
    // One more workbook is built for its size after the loop has ended, when the timer no longer
    // runs.
    state.counters["bytes"] = double(orderWorkbook().size());
}
BENCHMARK(BM_OrderWorkbook)->Unit(benchmark::kMillisecond);

void BM_ErpWorkbook(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(erpWorkbook());
    state.counters["bytes"] = double(erpWorkbook().size());
}
BENCHMARK(BM_ErpWorkbook)->Unit(benchmark::kMillisecond);

// Reads our workbook once (not timed), then writes its cells anew, `repeats`
// times, and prints the mean seconds of one write.
constexpr char openpyxlProgram[] = R"(
import io, sys, time, openpyxl
from copy import copy
source = openpyxl.load_workbook(io.BytesIO(sys.stdin.buffer.read()))
sheet = source.worksheets[0]
cells = [(c.row, c.column, c.value, c.font, c.fill) for row in sheet.iter_rows() for c in row
         if c.value is not None or c.has_style]
widths = {k: d.width for k, d in sheet.column_dimensions.items() if d.customWidth}
heights = {k: d.height for k, d in sheet.row_dimensions.items() if d.customHeight}
merged = [str(r) for r in sheet.merged_cells.ranges]
repeats = int(sys.argv[1])
start = time.perf_counter()
for _ in range(repeats):
    book = openpyxl.Workbook()
    out = book.active
    out.title = sheet.title
    for row, column, value, font, fill in cells:
        cell = out.cell(row=row, column=column, value=value)
        cell.font = copy(font)
        cell.fill = copy(fill)
    for k, w in widths.items():
        out.column_dimensions[k].width = w
    for k, h in heights.items():
        out.row_dimensions[k].height = h
    for r in merged:
        out.merge_cells(r)
    book.save(io.BytesIO())
print((time.perf_counter() - start) / repeats)
)";

// Our workbook is the input that tells openpyxl which cells to write, so both sides produce the
// same content. The time reported is the one Python prints, which leaves out starting the process
// and loading the workbook.
void openpyxlWriting(benchmark::State &state, QByteArray (*workbook)())
{
    // One benchmark iteration therefore stands for 20 writes, of which the program prints the
    // mean.
    constexpr int repeats = 20;
    const QByteArray bytes = workbook();
    for (auto _ : state) {
        QProcess python;
        // With -c, Python puts "-c" in sys.argv[0], so the repeat count is sys.argv[1] as the
        // program expects.
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromUtf8(openpyxlProgram), QString::number(repeats)});
        python.write(bytes);
        // The program reads stdin to its end, so without this it would wait for more input until
        // the timeout below.
        python.closeWriteChannel();
        // A failed start or a run over five minutes makes waitForFinished return false; a Python
        // error, such as openpyxl not being installed, gives a non-zero exit code. The loop must
        // be left after SkipWithError.
        if (!python.waitForFinished(300'000) || python.exitCode() != 0) {
            state.SkipWithError(python.readAllStandardError().constData());
            return;
        }
        // The printed text, such as "0.25" and a newline, is in seconds, which is what
        // SetIterationTime takes; the registration only changes the unit shown.
        state.SetIterationTime(python.readAllStandardOutput().trimmed().toDouble());
    }
}

void BM_OpenpyxlOrderWorkbook(benchmark::State &state)
{
    openpyxlWriting(state, orderWorkbook);
}
// Manual time makes the library use the value set above instead of its own clock. The single
// iteration is fixed because the mean is already taken inside Python, and each further one would
// start another process.
BENCHMARK(BM_OpenpyxlOrderWorkbook)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OpenpyxlErpWorkbook(benchmark::State &state)
{
    openpyxlWriting(state, erpWorkbook);
}
BENCHMARK(BM_OpenpyxlErpWorkbook)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
