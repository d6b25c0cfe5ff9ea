// The printable picking page as real documents: HTML that two independent
// parsers accept without a complaint, and the PDF that weasyprint prints of it,
// read back by poppler: A4, every line there, and no table row across pages.
#include "app/stats/pick_list.h"

#include "platform/json.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/python_oracle.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using Json = platform::Json;

// Also the number of distinct codes, K000 to K089, and so the number of table rows the checker
// must report on.
constexpr int lineCount = 90;

// Rows whose customers text wraps to two or three lines, so that some must move
// whole to the next page.
app::PickDay manyLines()
{
    const QTimeZone athens("Europe/Athens");
    const QDate day(2026, 10, 25);
    const testsupport::FixedClock clock(QDateTime(day, QTime(18, 0), athens), athens);
    QList<app::OrderStat> records;
    for (int k = 0; k < lineCount; ++k) {
        app::OrderStat record;
        record.id = QString::number(k);
        // One minute apart from 08:00, the last record is at 09:29, so all of them stay on the
        // chosen day.
        record.time = QDateTime(day, QTime(8, 0), athens).addSecs(k * 60);
        // Padding to three digits makes the text order of the codes equal their numeric order.
        const QString code = QStringLiteral("K%1").arg(k, 3, 10, QChar(u'0'));
        // One to nine customers in turn: k = 0 gives one, k = 8 gives nine, k = 9 starts again at
        // one. Row heights therefore vary all along the table.
        for (int c = 1; c <= 1 + k % 9; ++c) {
            app::OrderStat part = record;
            part.id += u'.' + QString::number(c);
            // The code is repeated in each customer's name, so a row split across pages shows its
            // code on both. The & and <> also test the escaping in a real parser.
            part.customer = QStringLiteral("Κάβα %1 & Σία <%2>").arg(code).arg(c);
            // Quantities run from 9 down to 1, so they are never zero and each customer of a code
            // has a different share.
            part.items = {{code, QStringLiteral("Είδος %1 «Ούζο» 700ml").arg(code), {}, {}, qint64(10 - c)}};
            records.append(part);
        }
    }
    app::PickDay pick = app::PickDay::of(records, day, false, clock);
    EXPECT_EQ(pick.lines.size(), lineCount);
    return pick;
}

// Reads three paths from standard input, one per line, and prints a single line of JSON. Strict
// html5lib raises on a parse error, and tidy only checks. Each PDF page becomes a set of words; a
// row is whole when its code is on exactly one page and all its words are in that page's set, so
// wrapping between words does no harm.
constexpr char checker[] = R"(
import json, re, subprocess, sys
import html5lib
html_path, pdf_path, rows_path = sys.stdin.read().split('\n')[:3]
out = {}
with open(html_path, 'rb') as f:
    source = f.read()
try:
    html5lib.HTMLParser(strict=True).parse(source)
    out['html5lib'] = 'ok'
except Exception as error:
    out['html5lib'] = repr(error)
tidy = subprocess.run(['tidy', '-e', '-q', '-utf8', html_path], capture_output=True, text=True)
out['tidy'] = [tidy.returncode, tidy.stderr.strip()]
printed = subprocess.run(['weasyprint', html_path, pdf_path], capture_output=True, text=True)
out['weasyprint'] = [printed.returncode, printed.stderr.strip()]
info = subprocess.run(['pdfinfo', pdf_path], capture_output=True, text=True).stdout
out['size'] = re.search(r'Page size:\s*(.*)', info).group(1).strip()
pages = int(re.search(r'Pages:\s*(\d+)', info).group(1))
out['pages'] = pages
words = []
for page in range(1, pages + 1):
    text = subprocess.run(['pdftotext', '-f', str(page), '-l', str(page), pdf_path, '-'],
                          capture_output=True, text=True).stdout
    words.append(set(text.split()))
rows = json.load(open(rows_path, encoding='utf-8'))
# A row's code is in its every cell and nowhere else: the pages that show it.
out['found'] = [[k + 1 for k, page in enumerate(words) if row[0] in page] for row in rows]
out['whole'] = [len(pages_of) == 1 and set(' '.join(row).split()) <= words[pages_of[0] - 1]
                for row, pages_of in zip(rows, out['found'])]
out['foot'] = {'Συλλογή:', 'Έλεγχος:'} <= words[-1]
print(json.dumps(out, ensure_ascii=False))
)";

}  // namespace

TEST(PickPageDocument, ParsesCleanlyAndPrintsOnA4WithEveryRowWholeOnOnePage)
{
    const app::PickDay pick = manyLines();
    // Nine codes, K000 to K080 in tens, have a box size. K010 shows its two customers' 9 and 8
    // pieces as 1,5 and 1,3 boxes, while the other codes show plain pieces.
    const app::PerBoxOf perBox = [](const QString &code) {
        return code.endsWith(u'0') ? std::optional<double>(6) : std::nullopt;
    };
    QTemporaryDir folder;
    const QString htmlPath = folder.filePath(QStringLiteral("Λίστα συλλογής 25-10-2026.html"));
    const QString pdfPath = folder.filePath(QStringLiteral("page.pdf"));
    const QString rowsPath = folder.filePath(QStringLiteral("rows.json"));
    {
        // The inner block closes the file, and so flushes it, before the checker opens it by its
        // path.
        QFile html(htmlPath);
        ASSERT_TRUE(html.open(QIODevice::WriteOnly));
        html.write(app::pickHtml(pick, perBox, QStringLiteral("Ποτά & Σία")).toUtf8());
    }
    // Each row as the PDF must show it: code, name, customers text.
    Json rows = Json::array();
    // Uses the same box sizes as the page; otherwise the expected customers text would differ from
    // the printed one.
    for (const app::PickLine &line : pick.lines)
        rows.push_back(Json::array({line.code.toStdString(), line.name.toStdString(),
                                    app::pickCustomers(line, perBox(line.code)).toStdString()}));
    {
        QFile file(rowsPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(rows.dump()));
    }
    const QStringList printed = testsupport::runPython(QString::fromUtf8(checker), {htmlPath, pdfPath, rowsPath});
    ASSERT_EQ(printed.size(), 1);
    const Json out = Json::parse(printed[0].toStdString());
    EXPECT_EQ(out["html5lib"], "ok");
    // Exit code 0 with no messages: tidy already exits with 1 for a mere warning.
    EXPECT_EQ(out["tidy"], Json::array({0, ""})) << out["tidy"].dump();
    EXPECT_EQ(out["weasyprint"][0], 0) << out["weasyprint"].dump();
    EXPECT_EQ(out["size"], "595.276 x 841.89 pts (A4)");
    // Fewer pages would mean too few breaks to show that rows are moved whole.
    EXPECT_GE(out["pages"].get<int>(), 3);
    // Fatal, because the loop below indexes the results by row.
    ASSERT_EQ(out["found"].size(), size_t(lineCount));
    for (int k = 0; k < lineCount; ++k) {
        SCOPED_TRACE(pick.lines[k].code.toStdString());
        // No page means that the row was lost, two or more that it was split.
        EXPECT_EQ(out["found"][k].size(), 1u) << "the row is on one page: " << out["found"][k].dump();
        EXPECT_TRUE(out["whole"][k].get<bool>()) << "every word of code, name and customers on that page";
    }
    // The two signature labels must be on the last page, after the table.
    EXPECT_TRUE(out["foot"].get<bool>());
}
