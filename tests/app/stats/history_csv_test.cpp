/*
 * Checks the order history as CSV, first the bytes from historyCsv and then the file that
 * exportHistory saves or shares. The bytes go through written() to disk, readBack() has Python
 * parse that file and report on it as JSON, and rowAt() turns a parsed row into strings to
 * compare. The export tests use a started demo state, once as a desktop and once as a mobile
 * device.
 */
#include "app/app_state.h"
#include "app/stats/history_csv.h"

#include "app/system/export_files.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "tests/app/app_state_fixture.h"
#include "tests/support/fake_programs.h"
#include "tests/support/python_oracle.h"
#include "tests/support/qt_printers.h"
#include "tests/support/scripted_share_sheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using app::OrderStat;
using app::StatItem;
using testsupport::runTask;

namespace {

// Python's csv module reads the file as a spreadsheet's import would and writes
// the rows back with every cell quoted: the same bytes when ours are right.
const QString csvOracle = QStringLiteral(R"(
import csv, io, json, sys
path = sys.stdin.readline().strip()
raw = open(path, 'rb').read()
with open(path, encoding='utf-8-sig', newline='') as f:
    rows = list(csv.reader(f, delimiter=';', strict=True))
again = io.StringIO()
csv.writer(again, delimiter=';', quoting=csv.QUOTE_ALL, lineterminator='\r\n').writerows(rows)
print(json.dumps({
    'bom': raw.startswith(b'\xef\xbb\xbf'),
    'rowBreaks': raw.count(b'\r\n'),
    'endsWithBreak': raw.endswith(b'\n'),
    'quotedAsWritten': raw[3:] == again.getvalue()[:-2].encode('utf-8'),
    'rows': rows,
}))
)");

// The oracle prints its report as one line, because JSON escapes the line breaks inside cells. Its
// byte comparison skips the three bytes of the byte order mark and drops the final CRLF that
// Python adds after the last row.
platform::Json readBack(const QString &path)
{
    const QStringList printed = testsupport::runPython(csvOracle, {path});
    // Any other number of printed lines gives a null value, so callers assert is_object() before
    // they look up keys.
    return printed.size() == 1 ? platform::Json::parse(printed[0].toStdString()) : platform::Json();
}

QString written(const QByteArray &bytes)
{
    // Static, so the folder outlives the call and Python can still open the path. Each call
    // overwrites the same file, so a path is good only until the next one.
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("history.csv"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is flushed and closed when it goes out of scope at the return, before a caller can
    // read it.
    file.write(bytes);
    return path;
}

QStringList rowAt(const platform::Json &rows, size_t k)
{
    QStringList cells;
    // at() throws on a missing row, where an index past the end of a constant array would be
    // undefined.
    for (const platform::Json &cell : rows.at(k))
        cells.append(platform::textForm(cell));
    return cells;
}

OrderStat stat(QString id, QString customer, QString code, QList<StatItem> items)
{
    OrderStat made;
    made.id = std::move(id);
    // 42 milliseconds, so that the written time has to pad them to three digits.
    made.time = QDateTime(QDate(2026, 3, 9), QTime(14, 5, 7, 42));
    made.customer = std::move(customer);
    made.customerCode = std::move(code);
    made.items = std::move(items);
    return made;
}

}  // namespace

TEST(HistoryCsv, EveryItemARowQuotedWithFormulasDefusedAsPythonsCsvReadsIt)
{
    // The cells cover quotes, a semicolon, line breaks and the openings =, +, -, @, tab and
    // carriage return, which spreadsheets may take for a formula. The records have three items,
    // none and one, which makes four rows and the header.
    const QList<OrderStat> records{
        stat(QStringLiteral("1"), QStringLiteral("Κάβα \"Ο Νίκος\"; Α.Ε."), QStringLiteral("=30.01"),
             {{QStringLiteral("D1001"), QStringLiteral("=SUM(A1)"), QStringLiteral("2,5"), QStringLiteral("ΚΙΒ"), 2.5},
              {QStringLiteral("-5"), QStringLiteral("+x\nline"), QStringLiteral("@home"), QStringLiteral("\tTab"),
               qint64(-3)},
              {QStringLiteral("C"), QStringLiteral("\rCR"), {}, {}, 12.0}}),
        stat(QStringLiteral("2"), QStringLiteral("Χωρίς είδη"), {}, {}),
        stat(QStringLiteral("3"), {}, {},
             {{QStringLiteral("A"), QStringLiteral("Απλό"), QStringLiteral("1"), QStringLiteral("ΤΕΜ"), qint64(1)}}),
    };
    const platform::Json read = readBack(written(app::historyCsv(records)));
    ASSERT_TRUE(read.is_object());
    EXPECT_EQ(read["bom"], true);
    // Five rows have four breaks between them. The bare line feed in "+x\nline" and the lone
    // carriage return in "\rCR" are not counted, as neither is a CRLF.
    EXPECT_EQ(read["rowBreaks"], 4) << "CRLF between rows only";
    EXPECT_EQ(read["endsWithBreak"], false);
    // Parsed rows look the same with or without quotes around a plain cell, so only the bytes show
    // that every cell is quoted.
    EXPECT_EQ(read["quotedAsWritten"], true);
    const platform::Json &rows = read["rows"];
    ASSERT_EQ(rows.size(), 5u);
    const QString time = QStringLiteral("2026-03-09T14:05:07.042");
    EXPECT_EQ(rowAt(rows, 0),
              (QStringList{QStringLiteral("Ημερομηνία"), QStringLiteral("Πελάτης"), QStringLiteral("Κωδικός πελάτη"),
                           QStringLiteral("Είδος"), QStringLiteral("Περιγραφή"), QStringLiteral("Ποσότητα"),
                           QStringLiteral("Μονάδα"), QStringLiteral("Τεμάχια")}));
    // The quantity keeps the decimal comma it was given as text, while the pieces are written from
    // a number, with a point. An apostrophe goes before the two cells that begin with "=".
    EXPECT_EQ(rowAt(rows, 1), (QStringList{time, QStringLiteral("Κάβα \"Ο Νίκος\"; Α.Ε."), QStringLiteral("'=30.01"),
                                           QStringLiteral("D1001"), QStringLiteral("'=SUM(A1)"), QStringLiteral("2,5"),
                                           QStringLiteral("ΚΙΒ"), QStringLiteral("2.5")}));
    // mid(3) leaves out the time, customer and customer code, which come from the record and not
    // the item. The number -3 gets an apostrophe too, because its text begins with a minus.
    EXPECT_EQ(rowAt(rows, 2).mid(3),
              (QStringList{QStringLiteral("'-5"), QStringLiteral("'+x\nline"), QStringLiteral("'@home"),
                           QStringLiteral("'\tTab"), QStringLiteral("'-3")}));
    // A whole number held as a double is written without decimals, 12.0 as 12, and a missing
    // quantity or unit gives an empty cell.
    EXPECT_EQ(rowAt(rows, 3).mid(3),
              (QStringList{QStringLiteral("C"), QStringLiteral("'\rCR"), {}, {}, QStringLiteral("12")}));
    // The second record has no items and so no row; row 4 already belongs to the third record.
    EXPECT_EQ(rowAt(rows, 4), (QStringList{time,
                                           {},
                                           {},
                                           QStringLiteral("A"),
                                           QStringLiteral("Απλό"),
                                           QStringLiteral("1"),
                                           QStringLiteral("ΤΕΜ"),
                                           QStringLiteral("1")}));
}

TEST(HistoryCsv, OfNoRecordsIsTheHeaderAlone)
{
    const QByteArray csv = app::historyCsv({});
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF\"Ημερομηνία\";"));
    // The header ends without a line break, just as the last row does in a longer file.
    EXPECT_FALSE(csv.contains('\n'));
}

namespace {

struct ExportHistoryTest : StartedStateTest {
    // The demo records give a row for each of their 131 items.
    static constexpr int demoItems = 131;
};

}  // namespace

TEST_F(ExportHistoryTest, OnTheDesktopSavesIntoTheExportFolderUnderAFreeNameAndOpensIt)
{
    testsupport::FakePrograms programs;
    // Set up before the export, so that opening the file runs this recorder instead of the
    // desktop's own program.
    programs.addRecorder(QStringLiteral("xdg-open"));
    const auto state = start();
    const QString folder = path(QStringLiteral("Εξαγωγές"));
    changeSettings(*state, [&folder](app::Settings &settings) { settings.outDir = folder; });
    ASSERT_TRUE(state->demoMode());

    const QString first = runTask(state->exportHistory({}));
    EXPECT_EQ(first, QDir(folder).filePath(QStringLiteral("Brevanto-history.csv")));
    // The opener is a separate program, so the test waits until its arguments are recorded.
    EXPECT_EQ(programs.awaitRecordedArguments(QStringLiteral("xdg-open")), QStringList{first});
    const platform::Json read = readBack(first);
    ASSERT_TRUE(read.is_object());
    // 132 rows: the header and one for each of the 131 items.
    EXPECT_EQ(read["rows"].size(), size_t(1 + demoItems));
    // Row 1 is the first row after the header and column 2 the customer code, which begins with a
    // digit and so gets no apostrophe.
    EXPECT_EQ(platform::textForm(read["rows"][1][2]), QStringLiteral("30.0123"));

    const QString second = runTask(state->exportHistory({}));
    // The first file is still in the folder, so the second export takes a numbered name and does
    // not overwrite it.
    EXPECT_EQ(second, QDir(folder).filePath(QStringLiteral("Brevanto-history (2).csv")));
}

TEST_F(ExportHistoryTest, OnPhonesAndTabletsHandsTheFileToTheShareSheetAndRaisesItsFailure)
{
    // The variable is needed only while the state starts. It is removed right after so that later
    // tests start as a desktop, and this state stays mobile, as the assertion confirms.
    qputenv("BREVANTO_MOBILE", "1");
    const auto state = start();
    qunsetenv("BREVANTO_MOBILE");
    ASSERT_FALSE(state->isDesktop());

    testsupport::ScriptedShareSheet shareSheet(true);
    // The result is the word "share" in place of a saved path, as the file went to the share
    // sheet.
    EXPECT_EQ(runTask(state->exportHistory({nullptr, &shareSheet})), QStringLiteral("share"));
    ASSERT_EQ(shareSheet.shared.size(), 1);
    const auto &shared = shareSheet.shared[0];
    EXPECT_EQ(shared.text, QStringLiteral("Εξαγωγή καταχωρισμένου ιστορικού παραγγελιών."));
    EXPECT_EQ(shared.subject, QStringLiteral("Ιστορικό Brevanto"));
    ASSERT_EQ(shared.files.size(), 1);
    EXPECT_EQ(QFileInfo(shared.files[0]).fileName(), QStringLiteral("Brevanto-history.csv"));
    // The shared file must still exist after the export has finished, since it is read back only
    // here.
    EXPECT_EQ(readBack(shared.files[0])["rows"].size(), size_t(1 + demoItems));

    // This sheet is scripted to fail, and the export must raise that as an AppError instead of
    // reporting a share.
    testsupport::ScriptedShareSheet missing(false);
    EXPECT_THROW(runTask(state->exportHistory({nullptr, &missing})), platform::AppError);
}
