/*
 * Turns a table file into lines of text, one per row that holds something. CSV bytes are decoded,
 * split into rows and joined into lines; the grids of a workbook enter at the joining step. Both
 * paths end in the pass that rewrites order rows, which depends on the exact separator the joining
 * step puts between cells.
 */
#include "mail/csv_table.h"

#include "mail/charsets_p.h"
#include "mail/csv_table_p.h"
#include "mail/text_lines.h"

#include "engine/format_error.h"
#include "engine/white_space.h"
#include "engine/xlsx_reader.h"

#include <array>

namespace mail {

namespace {

// Joining and splitting share this text, and the header literal in brevantoRows spells it out, so
// all three must change together.
const QString cellSeparator = QStringLiteral(" | ");

// Picks the candidate whose count in the first non-blank line recurs in the most sampled lines.
// For "a;b;c", "1,5;2;3" and "4;5;6" the comma is passed over, as the first line has none, and ";"
// scores 3.
QChar guessSeparator(const QString &text)
{
    QStringList sample;
    for (const QString &piece : splitLines(text).mid(0, 20)) {
        if (!engine::trimmed(piece).isEmpty())
            sample.append(piece);
    }
    QChar best = u',';
    qsizetype bestScore = -1;
    for (const QChar candidate : std::array{QChar(u','), QChar(u';'), QChar(u'\t'), QChar(u'|')}) {
        if (sample.isEmpty())
            break;
        const qsizetype first = sample.first().count(candidate);
        if (first == 0)
            continue;
        qsizetype score = 0;
        for (const QString &line : sample)
            score += line.count(candidate) == first ? 1 : 0;
        // The strict comparison lets the earlier candidate win a tie.
        if (score > bestScore) {
            best = candidate;
            bestScore = score;
        }
    }
    return best;
}

// A CSV names no character set: Greek spreadsheet programs save windows-1253,
// others UTF-8 or UTF-16 with a byte-order mark.
QString csvText(const QByteArray &bytes)
{
    QString text = decodeUnlabelled(bytes).text;
    // A mark left in place would stick to the first cell and keep a header on the first line from
    // being recognised.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

}  // namespace

QList<QStringList> csvRows(const QString &text)
{
    const QChar separator = guessSeparator(text);
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    const auto endField = [&] {
        row.append(field);
        field.clear();
    };
    const auto endRow = [&] {
        endField();
        rows.append(row);
        row.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside quotes, separators and line breaks are part of the field; a doubled quote stands
        // for one, so "5"" pipe" reads as 5" pipe.
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field.append(c);
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field.append(c);
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == separator) {
            endField();
        } else if (c == u'\n' || c == u'\r') {
            endRow();
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            field.append(c);
        }
    }
    // Ends a last row that has no line break after it. Text that ends in a line break leaves
    // nothing here, so no extra row appears.
    if (!field.isEmpty() || !row.isEmpty())
        endRow();
    return rows;
}

QStringList gridLines(const QList<QStringList> &rows)
{
    qsizetype width = 0;
    for (const QStringList &row : rows)
        width = std::max(width, row.size());
    QStringList lines;
    for (const QStringList &row : rows) {
        QStringList cells;
        for (qsizetype i = 0; i < width; ++i)
            cells.append(i < row.size() ? engine::trimmed(row[i]) : QString());
        // Only trailing cells go; an empty cell in the middle stays, so that later cells keep
        // their column.
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        if (!cells.isEmpty())
            lines.append(cells.join(cellSeparator));
    }
    return lines;
}

QStringList brevantoRows(const QStringList &lines)
{
    static const QString header = QStringLiteral("Κωδικός | Όνομα | Τεμάχια | Κιβώτια");
    QStringList result;
    bool inOrder = false;
    for (const QString &line : lines) {
        if (line.startsWith(header)) {
            inOrder = true;
            continue;
        }
        const QStringList pieces = inOrder ? line.split(cellSeparator) : QStringList();
        // Pieces win over boxes: "A10 | X | 6 | 2" becomes "A10 6 τεμ", while "A10 | X |  | 2"
        // becomes "A10 2 κιβ".
        if (pieces.size() >= 4 && !pieces[0].isEmpty() && !pieces[2].isEmpty())
            result.append(pieces[0] + u' ' + pieces[2] + QStringLiteral(" τεμ"));
        else if (pieces.size() >= 4 && !pieces[0].isEmpty() && !pieces[3].isEmpty())
            result.append(pieces[0] + u' ' + pieces[3] + QStringLiteral(" κιβ"));
        else
            result.append(line);
    }
    return result;
}

QStringList tableLines(const QByteArray &bytes, const QString &extension)
{
    if (extension == u".csv")
        return brevantoRows(gridLines(csvRows(csvText(bytes))));
    if (extension == u".xls")
        throw engine::FormatError(QStringLiteral("παλιό αρχείο .xls: ζητήστε το ως .xlsx"));
    QStringList lines;
    for (const engine::Grid &grid : engine::readXlsxGrids(bytes))
        lines += gridLines(grid);
    // The pass runs once over all grids together, so a header found in one grid still applies to
    // the rows of the next.
    return brevantoRows(lines);
}

}  // namespace mail
