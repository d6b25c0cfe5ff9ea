/*
 * Assembles .xlsx packages in memory, and packs and unpacks ZIP archives through libzip. The
 * XlsxBuilder setters only record what is wanted; members() turns that into parts, applies the
 * replacements and then the removals, and build() hands the list to zipArchive(). Setters return
 * the builder so that calls chain. Their order matters among sheets, which are numbered as added,
 * and among repeated settings of one thing, where the later one wins. Failures in libzip surface
 * as std::runtime_error.
 */
#include "tests/support/xlsx_builder.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <zip.h>

namespace testsupport {

namespace {

// Functions, not global texts: workbooks are also built while other files'
// globals are initialised, before any global of this file may be.
QString spreadsheetNs()
{
    return QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
}
QString relationshipNs()
{
    // Serves twice: as the namespace behind the workbook's r: prefix, and as the stem of
    // relationship types, which add "/worksheet", "/styles" and the like.
    return QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
}
QString packageRelationshipNs()
{
    // The default namespace of the .rels documents themselves, as opposed to the types of the
    // relationships listed in them.
    return QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
}
QString xmlDeclaration()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
}

[[noreturn]] void zipFailed(zip_error_t *error)
{
    // The message text belongs to the error object, so it is copied into the exception here.
    throw std::runtime_error(std::string("zip: ") + zip_error_strerror(error));
}

// Wraps content in a root element with ns as its default namespace and encodes it as UTF-8,
// matching the declaration. Both content and extra go in as they are, so callers escape texts
// first; extra must begin with a space because it follows the closing quote of xmlns.
QByteArray document(const QString &root, const QString &ns, const QString &content, const QString &extra = {})
{
    return (xmlDeclaration() + u'<' + root + QStringLiteral(" xmlns=\"") + ns + u'"' + extra + u'>' + content
            + QStringLiteral("</") + root + u'>')
        .toUtf8();
}

}  // namespace

QByteArray zipArchive(const QList<ZipMember> &members, bool stored)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer)
        zipFailed(&error);
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        // zip_open_from_source() takes over the source only when it succeeds, so after a failure
        // it is still ours to free.
        zip_source_free(buffer);
        zipFailed(&error);
    }
    // Closing or discarding the archive drops its reference to the source. The extra reference
    // keeps the written bytes readable after zip_close(), and `result` releases it on return or
    // throw.
    zip_source_keep(buffer);
    const std::unique_ptr<zip_source_t, void (*)(zip_source_t *)> result(buffer, zip_source_free);
    for (const auto &[name, content] : members) {
        // The last argument 0 leaves the bytes with the caller: libzip points at them and reads
        // them during zip_close(), so `members` must stay unchanged until then.
        zip_source_t *source = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        // A name that is already in the archive ends here too, since the add is made without the
        // overwrite flag. The source passes to the archive only on success, hence the free, which
        // accepts null.
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("zip: cannot add " + name.toStdString());
        }
        zip_set_file_compression(archive, zip_uint64_t(index), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // A failed zip_close() leaves the archive open, so it still has to be discarded.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("zip: cannot write the archive");
    }
    zip_stat_t stat;
    // The source now holds the finished archive; it must be opened again before it can be read
    // from the start.
    if (zip_source_stat(buffer, &stat) != 0 || zip_source_open(buffer) != 0)
        zipFailed(zip_source_error(buffer));
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_source_read(buffer, bytes.data(), stat.size);
    zip_source_close(buffer);
    // Catches both a short read and the -1 of an error, either of which would leave uninitialized
    // bytes in the result.
    if (read != zip_int64_t(stat.size))
        throw std::runtime_error("zip: cannot read the archive back");
    return bytes;
}

QList<ZipMember> zipMembers(const QByteArray &zip)
{
    zip_error_t error;
    zip_error_init(&error);
    // The archive reads straight from the caller's bytes, which is enough here because it is gone
    // before the function returns.
    zip_source_t *source = zip_source_buffer_create(zip.constData(), zip_uint64_t(zip.size()), 0, &error);
    zip_t *archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        zip_source_free(source);
        zipFailed(&error);
    }
    // Nothing was changed, so the archive is discarded rather than closed; this also frees the
    // source it took over.
    const std::unique_ptr<zip_t, void (*)(zip_t *)> closer(archive, zip_discard);
    QList<ZipMember> members;
    for (zip_int64_t index = 0; index < zip_get_num_entries(archive, 0); ++index) {
        const char *name = zip_get_name(archive, zip_uint64_t(index), 0);
        zip_file_t *file = name ? zip_fopen_index(archive, zip_uint64_t(index), 0) : nullptr;
        if (!file)
            throw std::runtime_error("zip: cannot open a member");
        // Read to the end rather than trust the declared size.
        QByteArray content;
        char chunk[64 * 1024];
        zip_int64_t read = 0;
        // Ends on 0 at the end of the member and on -1 for an error; the two are told apart after
        // the file is closed, so that neither way leaks it.
        while ((read = zip_fread(file, chunk, sizeof chunk)) > 0)
            content.append(chunk, qsizetype(read));
        zip_fclose(file);
        if (read < 0)
            throw std::runtime_error("zip: cannot read a member");
        members.append({QString::fromUtf8(name), content});
    }
    return members;
}

QString xmlEscaped(const QString &text)
{
    // Escapes &, <, > and the double quote but not the apostrophe, so attributes filled with this
    // text must be double-quoted, as they are here.
    return text.toHtmlEscaped();
}

QString columnLetters(int column)
{
    QString letters;
    // Letters count from 1 with no zero digit, hence the n - 1 in both steps. For column 27, n is
    // 28: 27 % 26 gives B, then n = 27 / 26 = 1 gives A, so the result is AB. Column 25 stops
    // after Z, and a negative column gives an empty text.
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

XlsxBuilder &XlsxBuilder::sheetXml(const QString &sheetData)
{
    // Only the sheetData element is kept; members() puts the worksheet root around it and numbers
    // the sheet by its place in the list.
    m_sheets.append(QStringLiteral("<sheetData>") + sheetData + QStringLiteral("</sheetData>"));
    return *this;
}

XlsxBuilder &XlsxBuilder::sheet(const QList<QStringList> &rows)
{
    QString data;
    for (int r = 0; r < rows.size(); ++r) {
        // Row and cell references count from 1. A row without texts is still written, as an empty
        // row element.
        data += QStringLiteral("<row r=\"%1\">").arg(r + 1);
        for (int c = 0; c < rows[r].size(); ++c) {
            // Later cells keep their own column, since each carries its reference: the row {"a",
            // "", "b"} gives A1 and C1.
            if (rows[r][c].isEmpty())
                continue;
            // The cell's text is filled in last, so a "%1" inside it is not taken for a
            // placeholder. xml:space keeps leading and trailing blanks.
            data += QStringLiteral("<c r=\"%1%2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">%3</t></is></c>")
                        .arg(columnLetters(c))
                        .arg(r + 1)
                        .arg(xmlEscaped(rows[r][c]));
        }
        data += QStringLiteral("</row>");
    }
    return sheetXml(data);
}

XlsxBuilder &XlsxBuilder::sharedStrings(const QStringList &texts)
{
    QString items;
    for (const QString &text : texts)
        items += QStringLiteral("<si><t xml:space=\"preserve\">") + xmlEscaped(text) + QStringLiteral("</t></si>");
    return sharedStringsXml(items);
}

XlsxBuilder &XlsxBuilder::sharedStringsXml(const QString &items)
{
    // Replaces a table set earlier. Even without items the root element makes the bytes non-empty,
    // so members() still writes the part.
    m_sharedStrings = document(QStringLiteral("sst"), spreadsheetNs(), items);
    return *this;
}

XlsxBuilder &XlsxBuilder::styles(const QList<int> &cellFormatIds, const QMap<int, QString> &customFormats)
{
    QString content;
    if (!customFormats.isEmpty()) {
        content += QStringLiteral("<numFmts count=\"%1\">").arg(customFormats.size());
        // Runs in ascending id order. The format code is substituted after the id, so percent
        // signs in it stay as they are.
        for (auto it = customFormats.cbegin(); it != customFormats.cend(); ++it)
            content +=
                QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"%2\"/>").arg(it.key()).arg(xmlEscaped(it.value()));
        content += QStringLiteral("</numFmts>");
    }
    // One font, fill, border and base style, the least that the cell formats below can point to;
    // their xfId 0 is the single cellStyleXfs entry. The sections follow the order the schema
    // prescribes.
    content += QStringLiteral("<fonts count=\"1\"><font/></fonts><fills count=\"1\"><fill/></fills>"
                              "<borders count=\"1\"><border/></borders>"
                              "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\"/></cellStyleXfs>");
    content += QStringLiteral("<cellXfs count=\"%1\">").arg(cellFormatIds.size());
    // A cell refers to a format by its position, not by its id: with {0, 14}, a cell with s="1"
    // gets number format 14.
    for (const int id : cellFormatIds)
        content += QStringLiteral("<xf numFmtId=\"%1\" xfId=\"0\" applyNumberFormat=\"1\"/>").arg(id);
    content += QStringLiteral("</cellXfs>");
    m_styles = document(QStringLiteral("styleSheet"), spreadsheetNs(), content);
    return *this;
}

XlsxBuilder &XlsxBuilder::date1904()
{
    m_date1904 = true;
    return *this;
}

XlsxBuilder &XlsxBuilder::part(const QString &name, const QByteArray &content)
{
    // Applied in members() after the generated parts, so the name is the full path in the archive,
    // such as xl/workbook.xml. Content types and relationships are not adjusted for a part added
    // this way.
    m_replaced.append({name, content});
    return *this;
}

XlsxBuilder &XlsxBuilder::without(const QString &name)
{
    // Removal comes after replacement, so it wins over part() for the same name. The content types
    // and relationships go on naming the part.
    m_removed.append(name);
    return *this;
}

XlsxBuilder &XlsxBuilder::stored()
{
    m_stored = true;
    return *this;
}

QList<ZipMember> XlsxBuilder::members() const
{
    QString types = QStringLiteral(
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>");
    QString sheets;
    QString relationships;
    QList<ZipMember> members;
    // Position i gives the file name, sheet name, sheetId and relationship id alike: the first
    // sheet is sheet1.xml, Sheet1, 1 and rId1. The r:id in the workbook must match the Id in its
    // relationships.
    for (int i = 0; i < m_sheets.size(); ++i) {
        const QString file = QStringLiteral("worksheets/sheet%1.xml").arg(i + 1);
        types += QStringLiteral(
                     "<Override PartName=\"/xl/%1\" "
                     "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>")
                     .arg(file);
        sheets += QStringLiteral("<sheet name=\"Sheet%1\" sheetId=\"%1\" r:id=\"rId%1\"/>").arg(i + 1);
        relationships += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2/worksheet\" Target=\"%3\"/>")
                             .arg(i + 1)
                             .arg(relationshipNs(), file);
        members.append(
            {QStringLiteral("xl/") + file, document(QStringLiteral("worksheet"), spreadsheetNs(), m_sheets[i])});
    }
    // Adds an optional workbook part together with its content type and relationship; empty bytes
    // mean it was never set.
    const auto addPart = [&](const QString &file, const QByteArray &content, const QString &kind) {
        if (content.isEmpty())
            return;
        types += QStringLiteral("<Override PartName=\"/xl/%1\" "
                                "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.%2+xml\"/>")
                     .arg(file, kind);
        // The ids follow those of the sheets: with two sheets, shared strings get rId3 and styles
        // rId4. Styles keep rId4 when there are no shared strings, as ids must be unique but may
        // have gaps.
        relationships += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2/%3\" Target=\"%4\"/>")
                             .arg(m_sheets.size() + 1 + (kind == u"styles"))
                             .arg(relationshipNs(), kind, file);
        members.append({QStringLiteral("xl/") + file, content});
    };
    addPart(QStringLiteral("sharedStrings.xml"), m_sharedStrings, QStringLiteral("sharedStrings"));
    addPart(QStringLiteral("styles.xml"), m_styles, QStringLiteral("styles"));
    const QString workbookPr =
        m_date1904 ? QStringLiteral("<workbookPr date1904=\"1\"/>") : QStringLiteral("<workbookPr/>");
    // Prepending runs backwards, so the archive starts with [Content_Types].xml, _rels/.rels,
    // xl/workbook.xml and the workbook's relationships. These documents come last in the code
    // because they need the lists completed above.
    members.prepend({QStringLiteral("xl/_rels/workbook.xml.rels"),
                     document(QStringLiteral("Relationships"), packageRelationshipNs(), relationships)});
    members.prepend({QStringLiteral("xl/workbook.xml"),
                     document(QStringLiteral("workbook"), spreadsheetNs(),
                              workbookPr + QStringLiteral("<sheets>") + sheets + QStringLiteral("</sheets>"),
                              QStringLiteral(" xmlns:r=\"") + relationshipNs() + u'"')});
    members.prepend(
        {QStringLiteral("_rels/.rels"),
         document(QStringLiteral("Relationships"), packageRelationshipNs(),
                  QStringLiteral("<Relationship Id=\"rId1\" Type=\"%1/officeDocument\" Target=\"xl/workbook.xml\"/>")
                      .arg(relationshipNs()))});
    members.prepend({QStringLiteral("[Content_Types].xml"),
                     document(QStringLiteral("Types"),
                              QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types"), types)});
    // A replaced part keeps its place in the archive and a new name goes to the end. Of two
    // entries with one name the later wins, as it finds the earlier one already in the list.
    for (const ZipMember &replacement : m_replaced) {
        const auto existing = std::find_if(members.begin(), members.end(),
                                           [&](const ZipMember &m) { return m.first == replacement.first; });
        if (existing != members.end())
            existing->second = replacement.second;
        else
            members.append(replacement);
    }
    members.removeIf([&](const ZipMember &m) { return m_removed.contains(m.first); });
    return members;
}

QByteArray XlsxBuilder::build() const
{
    return zipArchive(members(), m_stored);
}

QByteArray xlsxFromRows(const QList<QStringList> &rows)
{
    return XlsxBuilder().sheet(rows).build();
}

}  // namespace testsupport
