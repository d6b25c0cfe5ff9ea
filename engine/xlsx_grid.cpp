#include "engine/xlsx_grid_p.h"

#include "engine/xlsx_errors_p.h"
#include "engine/xlsx_sax_p.h"
#include "engine/xlsx_values_p.h"
#include "engine/xlsx_xml_p.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace engine {

namespace {

enum class CellType { Number, Date, SharedString, InlineString, Text, Boolean };

CellType cellTypeOf(std::optional<QByteArrayView> type)
{
    if (!type)
        return CellType::Number;
    if (isText(*type, "s"))
        return CellType::SharedString;
    if (isText(*type, "inlineStr"))
        return CellType::InlineString;
    if (isText(*type, "str") || isText(*type, "e"))
        return CellType::Text;
    if (isText(*type, "b"))
        return CellType::Boolean;
    if (isText(*type, "d"))
        return CellType::Date;
    return CellType::Number;
}

// The column of a reference such as "B12" (A = 0), from its leading capitals;
// absent when it has none, so that the cell is placed as one without a reference.
std::optional<qint64> referenceColumn(QByteArrayView reference)
{
    qint64 column = 0;
    for (const char c : reference) {
        if (c < 'A' || c > 'Z')
            break;
        column = column * 26 + (c - 'A' + 1);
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
    qint64 lastColumn = -1;
};

struct OpenCell {
    qsizetype row;
    qint64 column;
    CellType type;
    qint64 style;
    std::optional<QString> value;       // the first "v"
    std::optional<QString> inlineText;  // the runs of the first "is"
    bool underscore = false;            // in either: only then can they hold an escape
};

enum class Role { Other, Row, Cell, Value, InlineString, TextRun };

struct Frame {
    Role role;
    bool phonetic;
    qsizetype index;       // Row: its pending row; the others: their open cell
    qsizetype inlineCell;  // the open cell whose inline string holds the element, else -1
};

// One pass over a worksheet. Rows are placed in the order they start; a row
// nested in another (only a broken file has one) waits until the outer one ends.
// Text counts once, for the innermost value or run that holds it.
class GridReader final : public XlsxSaxHandler {
public:
    explicit GridReader(XlsxBook &book) : m_book(book) {}

    // The rows of the part at this path, none when the workbook lacks it.
    Grid read(const QString &path)
    {
        if (!readXlsxPart(m_book.archive, path, *this))
            return {};
        while (!m_grid.isEmpty() && std::all_of(m_grid.last().cbegin(), m_grid.last().cend(), [](const QString &cell) {
            return cell.isEmpty();
        }))
            m_grid.removeLast();
        return std::move(m_grid);
    }

private:
    struct Collector {
        qsizetype cell;
        bool value;
    };

    void startElement(QByteArrayView name, const char **attributes) override
    {
        const Frame *parent = m_frames.empty() ? nullptr : &m_frames.back();
        Frame frame{Role::Other, isText(name, "rPh"), -1, parent ? parent->inlineCell : -1};
        if (isText(name, "row")) {
            frame.role = Role::Row;
            frame.index = qsizetype(m_pending.size());
            m_pending.push_back({integerAttribute(saxAttribute(attributes, "r")), {}});
            // Rows of a sheet are mostly as wide as the one before.
            m_pending.back().cells.reserve(m_lastWidth);
            ++m_openRows;
        } else if (parent && parent->role == Role::Row && isText(name, "c")) {
            frame.role = Role::Cell;
            frame.index = qsizetype(m_cells.size());
            openCell(parent->index, attributes);
        } else if (parent && parent->role == Role::Cell && isText(name, "v") && !m_cells[parent->index].value) {
            frame.role = Role::Value;
            frame.index = parent->index;
            m_cells[frame.index].value.emplace();
            flushText();
            m_collectors.push_back({frame.index, true});
        } else if (parent && parent->role == Role::Cell && isText(name, "is") && !m_cells[parent->index].inlineText) {
            frame.role = Role::InlineString;
            frame.index = frame.inlineCell = parent->index;
            m_cells[frame.index].inlineText.emplace();
        } else if (frame.inlineCell >= 0 && !parent->phonetic && isText(name, "t")) {
            frame.role = Role::TextRun;
            frame.index = frame.inlineCell;
            flushText();
            m_collectors.push_back({frame.index, false});
        }
        m_frames.push_back(frame);
    }

    void endElement() override
    {
        const Frame frame = m_frames.back();
        m_frames.pop_back();
        switch (frame.role) {
        case Role::Value:
        case Role::TextRun:
            flushText();
            m_collectors.pop_back();
            break;
        case Role::Cell:
            finishCell(m_cells.back());
            m_cells.pop_back();
            break;
        case Role::Row:
            if (--m_openRows == 0)
                placePendingRows();
            break;
        case Role::Other:
        case Role::InlineString:
            break;
        }
    }

    void characters(QByteArrayView text) override
    {
        if (!m_collectors.empty())
            m_text.add(text);
    }

    // Called before the innermost collector changes.
    void flushText()
    {
        if (m_text.isEmpty())
            return;
        const Collector &collector = m_collectors.back();
        OpenCell &cell = m_cells[collector.cell];
        cell.underscore |= m_text.moveInto(collector.value ? *cell.value : *cell.inlineText);
    }

    // A whole-number attribute, read as the text reader reads it; plain digits,
    // as nearly every workbook writes it, are read at once.
    std::optional<qint64> integerAttribute(std::optional<QByteArrayView> value)
    {
        if (!value || value->isEmpty())
            return std::nullopt;
        if (value->size() <= 18
            && std::all_of(value->begin(), value->end(), [](char c) { return c >= '0' && c <= '9'; })) {
            qint64 number = 0;
            for (const char c : *value)
                number = number * 10 + (c - '0');
            return number;
        }
        m_attribute.resize(0);
        appendUtf8(m_attribute, *value);
        return _integer(m_attribute);
    }

    void openCell(qsizetype rowIndex, const char **attributes)
    {
        PendingRow &row = m_pending[size_t(rowIndex)];
        // The first attribute of each name counts, as saxAttribute finds it.
        std::optional<QByteArrayView> reference, type, style;
        for (const char **at = attributes; *at; at += 2) {
            // Names of one letter, told apart without measuring them.
            const char *const name = *at;
            const bool letter = name[0] != 0 && name[1] == 0;
            std::optional<QByteArrayView> *const value = !letter          ? nullptr
                                                         : name[0] == 'r' ? &reference
                                                         : name[0] == 't' ? &type
                                                         : name[0] == 's' ? &style
                                                                          : nullptr;
            if (value && !*value)
                *value = QByteArrayView(at[1]);
        }
        const qint64 column = (reference ? referenceColumn(*reference) : std::nullopt).value_or(row.lastColumn + 1);
        if (column >= kXlsxMaxColumns)
            failXlsx(XlsxFault::OutsideSheet);
        row.lastColumn = column;
        m_cells.push_back({rowIndex, column, cellTypeOf(type), integerAttribute(style).value_or(-1), std::nullopt,
                           std::nullopt, false});
    }

    void finishCell(const OpenCell &cell)
    {
        QStringList &cells = m_pending[size_t(cell.row)].cells;
        QString text = cellText(cell);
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
            if (!cell.value || cell.value->isEmpty())
                return {};
            const auto index = _integer(*cell.value);
            if (!index || *index < 0 || *index >= m_book.sharedStrings.size())
                failXlsx(XlsxFault::MissingString);
            return m_book.sharedStrings[*index];
        }
        case CellType::InlineString:
        case CellType::Text: {
            QString text = (cell.type == CellType::Text ? cell.value : cell.inlineText).value_or(QString());
            return cell.underscore ? unescapedText(text) : text;
        }
        case CellType::Boolean:
            return cell.value == u"1" ? QStringLiteral("True") : QStringLiteral("False");
        case CellType::Date:
        case CellType::Number:
            break;
        }
        if (!cell.value || cell.value->isEmpty())
            return {};
        if (cell.type == CellType::Date) {
            QString text = *cell.value;
            if (const qsizetype t = text.indexOf(u'T'); t >= 0)
                text[t] = u' ';
            return text;
        }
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
            if (number - 1 > m_grid.size()) {
                m_book.spendCells(number - 1 - m_grid.size());
                m_grid.resize(number - 1);
            }
            m_book.spendCells(1);
            m_lastWidth = row.cells.size();
            m_grid.append(std::move(row.cells));
            if (m_grid.size() > kXlsxMaxRows)
                failXlsx(XlsxFault::OutsideSheet);
        }
        m_pending.clear();
    }

    XlsxBook &m_book;
    Grid m_grid;
    std::vector<PendingRow> m_pending;
    qsizetype m_openRows = 0;
    std::vector<OpenCell> m_cells;
    std::vector<Frame> m_frames;
    std::vector<Collector> m_collectors;
    qsizetype m_lastWidth = 0;
    GatheredText m_text;  // for the innermost collector
    QString m_attribute;  // reused, so that reading an attribute allocates nothing
};

}  // namespace

Grid readGrid(XlsxBook &book, const QString &path)
{
    book.spendCells(1);
    return GridReader(book).read(path);
}

}  // namespace engine
