/*
 * Reads a workbook into grids of text, with the shared strings loaded first because cells refer to
 * them by index. For each sheet a reader walks the XML tokens, keeping one frame per open element,
 * and stacks of open cells and of text collectors that say where characters go. A cell becomes
 * text when it ends, and rows move into the grid when the outermost row ends. Cells, rows and
 * sheets are charged to the one book, so its allowance runs across the whole workbook.
 */
#include "tests/support/reference_grid.h"

#include "engine/xlsx_book_p.h"
#include "engine/xlsx_errors_p.h"
#include "engine/xlsx_grid_p.h"
#include "engine/xlsx_values_p.h"
#include "engine/xlsx_xml_p.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace testsupport {

using namespace engine;

namespace {

enum class CellType { Number, Date, SharedString, InlineString, Text, Boolean };

CellType cellTypeOf(std::optional<QStringView> type)
{
    if (type == u"s")
        return CellType::SharedString;
    if (type == u"inlineStr")
        return CellType::InlineString;
    if (type == u"str" || type == u"e")
        return CellType::Text;
    if (type == u"b")
        return CellType::Boolean;
    if (type == u"d")
        return CellType::Date;
    // A missing or unknown type counts as a number.
    return CellType::Number;
}

// The column of a reference such as "B12" (A = 0), from its leading capitals;
// absent when it has none, so that the cell is placed as one without a reference.
std::optional<qint64> referenceColumn(QStringView reference)
{
    qint64 column = 0;
    for (const QChar c : reference) {
        if (c < u'A' || c > u'Z')
            break;
        // Letters count from 1, as base-26 digits without a zero: "AB" gives 1, then 1 * 26 + 2 =
        // 28, returned as 27. Checking the limit at each letter stops a long run of capitals
        // before it can overflow.
        column = column * 26 + (c.unicode() - u'A' + 1);
        if (column > kXlsxMaxColumns)
            failXlsx(XlsxFault::OutsideSheet);
    }
    if (column == 0)
        return std::nullopt;
    return column - 1;
}

struct PendingRow {
    std::optional<qint64> number;
    QStringList cells;
    // Starts at -1 so that a first cell without a reference lands in column 0.
    qint64 lastColumn = -1;
};

struct OpenCell {
    qsizetype row;
    qint64 column;
    CellType type;
    qint64 style;
    std::optional<QString> value;       // the first "v"
    std::optional<QString> inlineText;  // the runs of the first "is"
};

enum class Role { Other, Row, Cell, Value, InlineString, TextRun };

// Holds indexes, not pointers, because the vectors of rows and cells may reallocate while the
// element is open.
struct Frame {
    Role role;
    bool phonetic;
    qsizetype index;       // Row: its pending row; the others: their open cell
    qsizetype inlineCell;  // the open cell whose inline string holds the element, else -1
};

// One pass over a worksheet. Rows are placed in the order they start; a row
// nested in another (only a broken file has one) waits until the outer one ends.
// Text counts once, for the innermost value or run that holds it.
class GridReader {
public:
    explicit GridReader(XlsxBook &book) : m_book(book) {}

    Grid read(const QByteArray &text)
    {
        XlsxXml xml(text);
        while (xml.next()) {
            if (xml.isStartElement())
                startElement(xml);
            else if (xml.isEndElement())
                endElement();
            else if (xml.isCharacters() && !m_collectors.empty())
                collected() += xml.text();
        }
        // Drops rows at the end that have no cells or only empty ones; empty rows between filled
        // ones stay, since they keep the later rows in place.
        while (!m_grid.isEmpty() && std::all_of(m_grid.last().cbegin(), m_grid.last().cend(), [](const QString &cell) {
            return cell.isEmpty();
        }))
            m_grid.removeLast();
        // Moves the grid out, so a reader serves one worksheet.
        return std::move(m_grid);
    }

private:
    struct Collector {
        qsizetype cell;
        bool value;
    };

    void startElement(const XlsxXml &xml)
    {
        // Points into m_frames, so it may be used only until the push at the end of this method.
        const Frame *parent = m_frames.empty() ? nullptr : &m_frames.back();
        const QStringView name = xml.elementName();
        // The open inline string is inherited from the parent, so a "t" deeper down, inside a run
        // for instance, still finds its cell.
        Frame frame{Role::Other, xml.isPhoneticRun(), -1, parent ? parent->inlineCell : -1};
        if (name == u"row") {
            frame.role = Role::Row;
            frame.index = qsizetype(m_pending.size());
            m_pending.push_back({_integer(attributeOf(xml.attributes(), u"r").value_or(QStringView())), {}});
            ++m_openRows;
        } else if (parent && parent->role == Role::Row && name == u"c") {
            frame.role = Role::Cell;
            frame.index = qsizetype(m_cells.size());
            // The index above is taken before this call appends the cell, and so names the new
            // slot.
            openCell(parent->index, xml.attributes());
        } else if (parent && parent->role == Role::Cell && name == u"v" && !m_cells[parent->index].value) {
            frame.role = Role::Value;
            frame.index = parent->index;
            // Makes the value present even if no text follows, so a second "v" in the cell does
            // not match the test above and its text cannot replace the first.
            m_cells[frame.index].value.emplace();
            m_collectors.push_back({frame.index, true});
        } else if (parent && parent->role == Role::Cell && name == u"is" && !m_cells[parent->index].inlineText) {
            frame.role = Role::InlineString;
            frame.index = frame.inlineCell = parent->index;
            m_cells[frame.index].inlineText.emplace();
        } else if (frame.inlineCell >= 0 && !parent->phonetic && name == u"t") {
            frame.role = Role::TextRun;
            frame.index = frame.inlineCell;
            m_collectors.push_back({frame.index, false});
        }
        m_frames.push_back(frame);
    }

    void endElement()
    {
        const Frame frame = m_frames.back();
        m_frames.pop_back();
        switch (frame.role) {
        case Role::Value:
        case Role::TextRun:
            m_collectors.pop_back();
            break;
        case Role::Cell:
            // Cells close innermost first, so the last open cell is the one this frame stands for.
            finishCell(m_cells.back());
            m_cells.pop_back();
            break;
        case Role::Row:
            // Pending rows are cleared only when no row is open, which keeps the row indexes held
            // by frames and cells valid.
            if (--m_openRows == 0)
                placePendingRows();
            break;
        case Role::Other:
        case Role::InlineString:
            break;
        }
    }

    QString &collected()
    {
        // The optional was filled before its collector was pushed, so it can be dereferenced here.
        const Collector &collector = m_collectors.back();
        OpenCell &cell = m_cells[collector.cell];
        return collector.value ? *cell.value : *cell.inlineText;
    }

    void openCell(qsizetype rowIndex, const QXmlStreamAttributes &attributes)
    {
        PendingRow &row = m_pending[size_t(rowIndex)];
        const auto reference = attributeOf(attributes, u"r");
        // A cell without a usable reference goes right of the one opened before it in the row:
        // after "B1" (column 1) it takes column 2.
        const qint64 column = (reference ? referenceColumn(*reference) : std::nullopt).value_or(row.lastColumn + 1);
        // Needed besides the check in referenceColumn, for a cell without a reference that follows
        // one in the last allowed column.
        if (column >= kXlsxMaxColumns)
            failXlsx(XlsxFault::OutsideSheet);
        row.lastColumn = column;
        m_cells.push_back({rowIndex, column, cellTypeOf(attributeOf(attributes, u"t")),
                           _integer(attributeOf(attributes, u"s").value_or(QStringView())).value_or(-1), std::nullopt,
                           std::nullopt});
    }

    void finishCell(const OpenCell &cell)
    {
        QStringList &cells = m_pending[size_t(cell.row)].cells;
        QString text = cellText(cell);
        // Only growth is charged, and before the memory is taken: a row of 2 cells that gets one
        // in column 4 spends 3. A later cell in a column already filled replaces the text there.
        if (cell.column >= cells.size()) {
            m_book.spendCells(cell.column + 1 - cells.size());
            cells.resize(cell.column + 1);
        }
        cells[cell.column] = std::move(text);
    }

    QString cellText(const OpenCell &cell) const
    {
        switch (cell.type) {
        case CellType::SharedString: {
            // A shared-string cell without a value is an empty cell, whereas an index that is no
            // number or lies outside the table is a fault.
            if (!cell.value || cell.value->isEmpty())
                return {};
            const auto index = _integer(*cell.value);
            if (!index || *index < 0 || *index >= m_book.sharedStrings.size())
                failXlsx(XlsxFault::MissingString);
            return m_book.sharedStrings[*index];
        }
        case CellType::InlineString:
            return unescapedText(cell.inlineText.value_or(QString()));
        case CellType::Text:
            return unescapedText(cell.value.value_or(QString()));
        case CellType::Boolean:
            // Anything but exactly "1", a missing value included, reads as False.
            return cell.value == u"1" ? QStringLiteral("True") : QStringLiteral("False");
        case CellType::Date:
        case CellType::Number:
            break;
        }
        if (!cell.value || cell.value->isEmpty())
            return {};
        if (cell.type == CellType::Date) {
            QString text = *cell.value;
            // Only the first T is replaced: "2024-01-31T10:00:00" becomes "2024-01-31 10:00:00".
            if (const qsizetype t = text.indexOf(u'T'); t >= 0)
                text[t] = u' ';
            return text;
        }
        // Dates may also be stored as plain numbers, and then only the cell's style tells them
        // apart; a cell without a style has -1 here.
        return m_book.isDateStyle(cell.style) ? _date(*cell.value, m_book.date1904) : _number(*cell.value);
    }

    // A row without a number, or with one that does not go forward, follows the
    // previous row; a number further on leaves empty rows before it.
    void placePendingRows()
    {
        for (PendingRow &row : m_pending) {
            const qint64 number = row.number.value_or(m_grid.size() + 1);
            if (number > kXlsxMaxRows)
                failXlsx(XlsxFault::OutsideSheet);
            // With 2 rows placed, number 5 adds 4 - 2 = 2 empty rows and lands at index 4, while
            // number 1 adds none and becomes the third row.
            if (number - 1 > m_grid.size()) {
                m_book.spendCells(number - 1 - m_grid.size());
                m_grid.resize(number - 1);
            }
            m_book.spendCells(1);
            m_grid.append(std::move(row.cells));
            // The check on the number does not cover this: a row whose number does not go forward
            // passes it, yet can still be one row too many when appended.
            if (m_grid.size() > kXlsxMaxRows)
                failXlsx(XlsxFault::OutsideSheet);
        }
        m_pending.clear();
    }

    // Supplies the shared strings, styles and date system and takes the charges; it must outlive
    // the reader.
    XlsxBook &m_book;
    Grid m_grid;
    std::vector<PendingRow> m_pending;
    qsizetype m_openRows = 0;
    std::vector<OpenCell> m_cells;
    std::vector<Frame> m_frames;
    std::vector<Collector> m_collectors;
};

// Every "si" element gives one entry: the text of its runs, phonetic runs left
// out. Text counts once, for the innermost entry, however the file nests.
QStringList readSharedStrings(const QByteArray &text)
{
    XlsxXml xml(text);
    QStringList table;
    struct Frame {
        bool phonetic;
        bool item;
        bool run;
    };
    std::vector<Frame> frames;
    // Entries are held by their position in the table, because appending a nested entry may move
    // the strings.
    std::vector<qsizetype> openItems;
    std::vector<qsizetype> runTargets;
    while (xml.next()) {
        if (xml.isStartElement()) {
            const bool parentPhonetic = !frames.empty() && frames.back().phonetic;
            const bool item = xml.elementName() == u"si";
            if (item) {
                openItems.push_back(table.size());
                table.append(QString());
            }
            const bool run = !openItems.empty() && !parentPhonetic && xml.elementName() == u"t";
            if (run)
                runTargets.push_back(openItems.back());
            frames.push_back({xml.isPhoneticRun(), item, run});
        } else if (xml.isEndElement()) {
            const Frame frame = frames.back();
            frames.pop_back();
            if (frame.run)
                runTargets.pop_back();
            if (frame.item)
                openItems.pop_back();
        } else if (xml.isCharacters() && !runTargets.empty()) {
            table[runTargets.back()] += xml.text();
        }
    }
    // Unescaping waits until an entry is whole, since its text may arrive in several pieces and an
    // escape could be split between them.
    for (QString &entry : table)
        entry = unescapedText(entry);
    return table;
}

}  // namespace

QList<Grid> referenceReadXlsxGrids(const QByteArray &bytes)
{
    XlsxBook book(bytes, {});
    if (const auto text = book.archive.part(QStringLiteral("xl/sharedStrings.xml")))
        book.sharedStrings = readSharedStrings(*text);
    QList<Grid> grids;
    for (const QString &path : std::as_const(book.sheetPaths)) {
        book.spendCells(1);
        const auto text = book.archive.part(path);
        // A sheet whose part is absent still gives an empty grid, so grids and sheet paths keep
        // the same positions.
        grids.append(text ? GridReader(book).read(*text) : Grid());
    }
    return grids;
}

}  // namespace testsupport
