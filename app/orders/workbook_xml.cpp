/*
 * Writes a SheetLayout as the XML parts of an xlsx package and zips them. workbookOf assembles the
 * parts; worksheet walks the rows and leaves each cell to appendCell, which sends texts through
 * xmlText and numbers through numberText. The parts refer to one another by part name,
 * relationship id and style position, so a change in one has to be matched in the others.
 */
#include "app/orders/workbook_xml_p.h"

#include "app/orders/zip_archive_p.h"
#include "engine/quantity_format.h"
#include "platform/errors.h"

#include <cmath>

namespace app {

namespace {

// Namespace names are compared character by character and must stay exactly as they are.
constexpr char16_t mainNs[] = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr char16_t relationshipsNs[] = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr char16_t packageRelationshipsNs[] = u"http://schemas.openxmlformats.org/package/2006/relationships";

QByteArray document(const QString &content)
{
    // The declaration names UTF-8, so the content has to be encoded that way.
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") + content.toUtf8();
}

QByteArray contentTypes()
{
    // Parts are typed by extension unless an override names them. The override names start with a
    // slash but otherwise have to equal the entry names in workbookOf.
    return document(QStringLiteral(
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "</Types>"));
}

QString relationship(int id, QStringView type, QStringView target)
{
    // The type is the office namespace plus a last word, such as "/styles"; the element around the
    // relationships uses the package namespace instead.
    return QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2/%3\" Target=\"%4\"/>")
        .arg(id)
        .arg(relationshipsNs, type, target);
}

QByteArray relationships(const QString &content)
{
    // The content is added after arg has run, so a percent sign in it could not be taken for a
    // place marker.
    return document(QStringLiteral("<Relationships xmlns=\"%1\">").arg(packageRelationshipsNs) + content
                    + QStringLiteral("</Relationships>"));
}

QByteArray workbook(const QString &sheetName)
{
    // rId1 must be the id that workbookOf gives the worksheet. The sheet name stands inside an
    // attribute, so its quotes have to be escaped too.
    return document(QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\"><sheets>"
                                   "<sheet name=\"%3\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>")
                        .arg(mainNs, relationshipsNs, xmlText(sheetName)));
}

// The same in every workbook; the formats follow CellFormat.
QByteArray styles()
{
    // A format's zero-based position in cellXfs is the number appendCell writes for it: position 4
    // is font 1, bold, on fill 3, yellow. Spreadsheet programs reserve the first two fills, so the
    // coloured ones start at 2. The count attributes have to be kept in step with the entries.
    return document(QStringLiteral("<styleSheet xmlns=\"%1\">\n"
                                   "<fonts count=\"3\">"
                                   "<font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
                                   "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font>"
                                   "<font><b/><sz val=\"14\"/><name val=\"Calibri\"/></font>"
                                   "</fonts>\n"
                                   "<fills count=\"4\">"
                                   "<fill><patternFill patternType=\"none\"/></fill>"
                                   "<fill><patternFill patternType=\"gray125\"/></fill>"
                                   "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFD9E1F2\"/>"
                                   "<bgColor indexed=\"64\"/></patternFill></fill>"
                                   "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFFF2A8\"/>"
                                   "<bgColor indexed=\"64\"/></patternFill></fill>"
                                   "</fills>\n"
                                   "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border>"
                                   "</borders>\n"
                                   "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
                                   "borderId=\"0\"/></cellStyleXfs>\n"
                                   "<cellXfs count=\"6\">"
                                   "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
                                   "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                                   "applyFont=\"1\"/>"
                                   "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"2\" borderId=\"0\" xfId=\"0\" "
                                   "applyFont=\"1\" applyFill=\"1\"/>"
                                   "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"3\" borderId=\"0\" xfId=\"0\" "
                                   "applyFill=\"1\"/>"
                                   "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"3\" borderId=\"0\" xfId=\"0\" "
                                   "applyFont=\"1\" applyFill=\"1\"/>"
                                   "<xf numFmtId=\"0\" fontId=\"2\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                                   "applyFont=\"1\"/>"
                                   "</cellXfs>\n"
                                   "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
                                   "</cellStyles>\n"
                                   "</styleSheet>")
                        .arg(mainNs));
}

void appendCell(QString &xml, const QString &reference, const SheetCell &cell)
{
    // A cell without a style attribute uses position 0 of cellXfs, so plain cells can leave it
    // out.
    const QString style =
        cell.format == CellFormat::plain ? QString() : QStringLiteral(" s=\"%1\"").arg(int(cell.format));
    const auto *number = std::get_if<engine::Number>(&cell.value);
    // A NaN or an infinity has no numeric form in a sheet. It falls through, finds no text either,
    // and ends as an empty cell.
    if (number && std::isfinite(number->value)) {
        xml += QStringLiteral("<c r=\"%1\"%2><v>%3</v></c>").arg(reference, style, numberText(*number));
        return;
    }
    const QString *text = std::get_if<QString>(&cell.value);
    const QString content = text ? xmlText(*text) : QString();
    // Tested after xmlText, so a text made only of dropped characters counts as empty. Inline
    // strings need no shared string part, and the space attribute keeps blanks at either end. An
    // empty cell with a style is still written so that shading runs across the row; an empty plain
    // one is left out.
    if (!content.isEmpty())
        xml += QStringLiteral("<c r=\"%1\"%2 t=\"inlineStr\"><is><t xml:space=\"preserve\">%3</t></is></c>")
                   .arg(reference, style, content);
    else if (!style.isEmpty())
        xml += QStringLiteral("<c r=\"%1\"%2/>").arg(reference, style);
}

QByteArray worksheet(const SheetLayout &sheet)
{
    // The format fixes the order of the elements: cols, then sheetData, then mergeCells.
    QString xml = QStringLiteral("<worksheet xmlns=\"%1\">").arg(mainNs);
    QString columns;
    // Columns count from 1 while widths count from 0. A width that is not finite is skipped
    // without shifting the columns after it.
    for (int k = 1; k <= sheet.widths.size(); ++k) {
        const double width = sheet.widths[k - 1];
        if (std::isfinite(width))
            columns += QStringLiteral("<col min=\"%1\" max=\"%1\" width=\"%2\" customWidth=\"1\"/>")
                           .arg(k)
                           .arg(numberText(engine::Number::of(width)));
    }
    // An empty cols element is not valid, so it is left out when no width was written.
    if (!columns.isEmpty())
        xml += QStringLiteral("<cols>") + columns + QStringLiteral("</cols>");
    xml += QStringLiteral("<sheetData>");
    for (const SheetRow &row : sheet.rows) {
        const QString number = QString::number(row.number);
        xml += QStringLiteral("<row r=\"") + number + u'"';
        if (row.height)
            xml += QStringLiteral(" ht=\"%1\" customHeight=\"1\"").arg(numberText(engine::Number::of(*row.height)));
        xml += u'>';
        // The column advances even where appendCell writes nothing, so later cells keep their
        // place; index 2 in row 5 is C5.
        for (int column = 0; column < row.cells.size(); ++column)
            appendCell(xml, columnLetters(column) + number, row.cells[column]);
        xml += QStringLiteral("</row>");
    }
    xml += QStringLiteral("</sheetData>");
    if (!sheet.mergedRange.isEmpty())
        xml += QStringLiteral("<mergeCells count=\"1\"><mergeCell ref=\"%1\"/></mergeCells>").arg(sheet.mergedRange);
    xml += QStringLiteral("</worksheet>");
    return document(xml);
}

bool isKept(char16_t c)
{
    // XML 1.0 allows just these three characters below the space; another one would make the whole
    // sheet unreadable.
    if (c < 0x20)
        return c == u'\t' || c == u'\n' || c == u'\r';
    // XML forbids the last two values outright, while the range from 0x7f to 0x9f is merely
    // dropped here. Surrogates are dealt with by xmlText before it calls this.
    return !(c >= 0x7f && c <= 0x9f) && c != 0xfffe && c != 0xffff;
}

}  // namespace

QByteArray workbookOf(const SheetLayout &sheet)
{
    // Relationship targets are relative to the folder of the part they belong to: the root entry
    // names xl/workbook.xml, while the workbook's own entries leave out the xl folder.
    const ZipEntries entries{
        {QStringLiteral("[Content_Types].xml"), contentTypes()},
        {QStringLiteral("_rels/.rels"), relationships(relationship(1, u"officeDocument", u"xl/workbook.xml"))},
        {QStringLiteral("xl/workbook.xml"), workbook(sheet.name)},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         relationships(relationship(1, u"worksheet", u"worksheets/sheet1.xml")
                       + relationship(2, u"styles", u"styles.xml"))},
        {QStringLiteral("xl/styles.xml"), styles()},
        {QStringLiteral("xl/worksheets/sheet1.xml"), worksheet(sheet)},
    };
    std::optional<QByteArray> archive = zipArchive(entries);
    if (!archive)
        throw platform::AppError(QStringLiteral("Δεν ήταν δυνατή η δημιουργία του αρχείου Excel."));
    return *std::move(archive);
}

QString columnLetters(int column)
{
    QString letters;
    // The letters have no zero digit, hence the n - 1 in both places: 25 gives Z, 26 gives AA and
    // 27 gives AB.
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

// Makes text fit for XML content and quoted attributes. The limit counts the UTF-16 units kept
// from the source, not the escaped length: with limit 3, "a&b<" becomes "a&amp;b".
QString xmlText(QStringView text, qsizetype limit)
{
    QString xml;
    xml.reserve(text.size());
    qsizetype kept = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isSurrogate()) {
            if (!c.isHighSurrogate() || i + 1 == text.size() || !text[i + 1].isLowSurrogate())
                continue;  // a lone half
            // A pair counts as two units and is never split. Stopping here, rather than skipping,
            // keeps the result an unbroken beginning of the kept text.
            if (kept + 2 > limit)
                break;
            xml.append(c).append(text[++i]);
            kept += 2;
            continue;
        }
        // Dropped characters are passed over before the limit is checked, so they do not use it
        // up.
        if (!isKept(c.unicode()))
            continue;
        if (kept + 1 > limit)
            break;
        ++kept;
        // Each source character is looked at once, so the ampersand of an entity just written is
        // not escaped again.
        switch (c.unicode()) {
        case u'&':
            xml += QStringLiteral("&amp;");
            break;
        case u'<':
            xml += QStringLiteral("&lt;");
            break;
        case u'>':
            xml += QStringLiteral("&gt;");
            break;
        case u'"':
            xml += QStringLiteral("&quot;");
            break;
        default:
            xml += c;
        }
    }
    return xml;
}

QString numberText(const engine::Number &number)
{
    // A whole number not marked as a fraction is written without a point, so 12 stays "12".
    if (!number.fraction && engine::isWholeNumber(number.value))
        return QString::number(qint64(number.value));
    QString text = engine::shortestDecimal(number.value);
    // A value marked as a fraction keeps a decimal point even when it is whole: if 12 comes back
    // as "12", it is written as "12.0".
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

}  // namespace app
