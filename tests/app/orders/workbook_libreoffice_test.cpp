// LibreOffice, an independent spreadsheet program, converts every layout to CSV
// and must find the values the layouts hold.
#include "tests/app/orders/workbook_layouts.h"

#include "tests/support/python_oracle.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Json = nlohmann::ordered_json;

// Comma-separated, double quotes, UTF-8 (76), from line 1, values as stored
// rather than as shown, so that numbers keep their precision.
const QString csvFilter = QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false");

// Covers starting the program with a fresh profile and converting all the workbooks, since one
// process handles the whole batch.
constexpr int conversionLimitMs = 240'000;

// Prints one JSON line per CSV file, in the order of the paths, so the results match the layouts
// by index. Opening with newline='' leaves line breaks inside quoted fields to the csv module.
constexpr char csvProgram[] = R"(
import csv, json, sys
for path in sys.stdin.read().split('\n'):
    if path:
        with open(path, newline='', encoding='utf-8') as f:
            print(json.dumps(list(csv.reader(f)), ensure_ascii=False))
)";

// A CSV has no fields beyond the used area, so a reference outside it reads as an empty string
// instead of failing. Every field is a string, numbers included.
std::string csvCell(const Json &rows, const QString &ref)
{
    const auto [row, column] = testsupport::cellPosition(ref);
    if (row >= int(rows.size()) || column >= int(rows[row].size()))
        return {};
    return rows[row][column].get<std::string>();
}

// Compares values only: a CSV has no bold, fill, widths or merges, which the openpyxl test covers.
TEST(WorkbookLibreOffice, ConvertsEveryLayoutToTheSameValues)
{
    const QString soffice = QStringLiteral("/usr/bin/soffice");
    ASSERT_TRUE(QFile::exists(soffice)) << "libreoffice-calc-nogui is not installed (scripts/setup)";
    const QList<testsupport::WorkbookLayout> layouts = testsupport::workbookLayouts();
    QTemporaryDir folder;
    // A profile inside the temporary folder keeps the run apart from the user's own settings and
    // from an instance that is already open.
    QStringList arguments{QStringLiteral("-env:UserInstallation=")
                              + QUrl::fromLocalFile(folder.filePath(QStringLiteral("profile"))).toString(),
                          QStringLiteral("--headless"),
                          QStringLiteral("--norestore"),
                          QStringLiteral("--nolockcheck"),
                          QStringLiteral("--convert-to"),
                          csvFilter,
                          QStringLiteral("--outdir"),
                          folder.filePath(QStringLiteral("csv"))};
    QStringList csvPaths;
    for (int i = 0; i < layouts.size(); ++i) {
        const QString name = QStringLiteral("layout%1").arg(i);
        // The file object ends with each turn of the loop, which flushes and closes it, so the
        // workbooks are complete on disk before LibreOffice starts.
        QFile file(folder.filePath(name + QStringLiteral(".xlsx")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(layouts[i].bytes), layouts[i].bytes.size());
        arguments.append(file.fileName());
        csvPaths.append(folder.filePath(QStringLiteral("csv/") + name + QStringLiteral(".csv")));
    }
    QProcess office;
    office.setProcessChannelMode(QProcess::MergedChannels);
    office.start(soffice, arguments);
    const bool finished = office.waitForFinished(conversionLimitMs);
    // Stops a hanging process before the assertion below leaves the test, so that it does not go
    // on using the temporary folder.
    if (!finished)
        office.kill();
    ASSERT_TRUE(finished) << "LibreOffice did not finish in time";
    const QString output = QString::fromUtf8(office.readAll());
    ASSERT_EQ(office.exitCode(), 0) << output.toStdString();
    // The exit code is not taken as enough: the output must not mention an error and each expected
    // CSV must exist. The output is printed along to explain a failure.
    EXPECT_FALSE(output.contains(QStringLiteral("Error"), Qt::CaseInsensitive)) << output.toStdString();
    for (const QString &path : csvPaths)
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString() << "\n" << output.toStdString();

    const QStringList tables = testsupport::runPython(QString::fromUtf8(csvProgram), csvPaths);
    ASSERT_EQ(tables.size(), layouts.size());
    for (int i = 0; i < layouts.size(); ++i) {
        SCOPED_TRACE(layouts[i].name.toStdString());
        const Json rows = Json::parse(tables[i].toStdString());
        // Numbers are compared as doubles, so 3 and 3.0 count as equal here. An empty field where
        // a number is expected makes std::stod throw, which fails the test.
        for (const testsupport::ExpectedCell &expected : layouts[i].cells) {
            const std::string read = csvCell(rows, expected.ref);
            if (expected.value.is_string())
                EXPECT_EQ(read, expected.value.get<std::string>()) << expected.ref.toStdString();
            else if (expected.value.is_number())
                EXPECT_EQ(std::stod(read), expected.value.get<double>()) << expected.ref.toStdString() << ": " << read;
            else
                EXPECT_EQ(read, "") << expected.ref.toStdString();
        }
        // In a CSV a missing cell and an empty one look the same, so this only shows that no value
        // appears there.
        for (const QString &ref : layouts[i].absent)
            EXPECT_EQ(csvCell(rows, ref), "") << ref.toStdString();
    }
}

}  // namespace
